"""bimix.dask: the statistics of a Dask DataFrame's rows, exactly, on any
cluster.  Each partition is summarised on its worker (bimix.Summary, one
per group), the states travel as bytes and are merged in a tree, and the
statistics are finished once; the result is what bimix-summarize gives for
the same rows on one machine, byte for byte.

    import dask.dataframe as dd
    import distributed
    import bimix.dask

    client = distributed.Client("tcp://scheduler:8786")      # or a LocalCluster
    frame = dd.read_csv("data-*.csv", dtype=str, keep_default_na=False)
    sample = bimix.dask.summarize(frame)                       # a bimix.SampleStats
    by_site = bimix.dask.summarize(frame, by="site")           # a dict of them

Columns of texts (dtype=str) are taken as the decimals they spell, columns
of floats as their exact binary values.  With keep_default_na=False pandas
leaves every text as it is written, so that the missing values are those of
bimix-summarize ("", NA, NaN, nan); pandas' own list of missing texts is
longer.  dd.read_csv cuts a file into blocks at line ends: a file whose
quoted fields hold line breaks needs blocksize=None (a partition a file).
An error names the first failing row of the whole frame, as
bimix.summarize does.
"""

from __future__ import annotations

from typing import Any, Dict, List, Optional, Sequence, Union

from . import _bimix
from ._errors import BadValueError
from ._stats import SampleStats
from ._summaries import Summary, _frame_summaries, chosen_columns


def _partition_states(frame: Any, by: Any, columns: List[Any], drop_missing: bool) -> Dict[str, Any]:
    """A partition's summaries: its rows, the rows left out for a missing
    group value, {group: state bytes}, and its first failing row (its
    position and the row itself) or None."""
    try:
        groups, left_out = _frame_summaries(frame, by, columns, drop_missing)
    except BadValueError as failure:
        position = failure.row - 1
        return {"rows": len(frame), "failure": (position, frame.iloc[[position]]), "left_out": 0, "states": {}}
    return {"rows": len(frame), "failure": None, "left_out": left_out,
            "states": {key: summary.to_bytes() for key, summary in groups.items()}}


def _merge_states(first: Dict[str, Any], second: Dict[str, Any]) -> Dict[str, Any]:
    """Two neighbouring runs of partitions merged, group by group, exactly;
    the first failure of the two, its position counted from the first's
    first row."""
    rows = first["rows"] + second["rows"]
    if first["failure"] is not None:
        return dict(first, rows=rows)
    if second["failure"] is not None:
        position, row = second["failure"]
        return dict(second, rows=rows, failure=(first["rows"] + position, row))
    states = dict(first["states"])
    for key, state in second["states"].items():
        if key in states:
            states[key] = Summary.from_bytes(states[key]).merge(Summary.from_bytes(state)).to_bytes()
        else:
            states[key] = state
    return {"rows": rows, "failure": None, "left_out": first["left_out"] + second["left_out"], "states": states}


def _tree(parts: List[Any], merge: Any) -> Any:
    """The parts merged pairwise, level by level: a tree of depth log2."""
    while len(parts) > 1:
        parts = [merge(parts[k], parts[k + 1]) if k + 1 < len(parts) else parts[k] for k in range(0, len(parts), 2)]
    return parts[0]


def summarize(frame: Any, by: Any = None, columns: Optional[Sequence[Any]] = None, drop_missing: bool = False,
              decimals: int = 10) -> Union[SampleStats, Dict[Any, SampleStats]]:
    """The statistics of a Dask DataFrame's rows as one sample, or with by a
    dict of group to sample, exactly (see bimix.summarize for the arguments).
    The columns chosen by default are those of the first rows, as
    bimix-summarize chooses them from its first file's.  The work runs on the
    scheduler in force (a distributed Client's cluster, or Dask's own)."""
    import dask
    import dask.dataframe

    if not isinstance(frame, dask.dataframe.DataFrame):
        raise TypeError(f"frame must be a dask DataFrame, not {type(frame).__name__}")
    if by is not None and by not in frame.columns:
        raise ValueError(f"the data have no column {by!r}")
    if columns is None:
        taken = chosen_columns(_head(frame), exclude=[by] if by is not None else [])
    else:
        taken = list(columns)
    if not taken:
        raise ValueError("no column holds numbers: name the columns to summarise")
    needed = taken + ([by] if by is not None else [])
    parts = [dask.delayed(_partition_states)(part, by, taken, drop_missing)
             for part in frame[needed].to_delayed()]
    merged = _tree(parts, dask.delayed(_merge_states))
    result = dask.compute(merged)[0]
    if result["failure"] is not None:
        # The failing row again, here, so that its error names its row in the whole frame.
        position, row = result["failure"]
        _frame_summaries(row, by, taken, drop_missing, first_row=position)
        raise RuntimeError(f"row {position + 1} failed on its worker, and not here")
    states = result["states"]
    summaries = {key: Summary.from_bytes(state) for key, state in states.items()}
    dropped = result["left_out"] + sum(summary.dropped for summary in summaries.values())
    if dropped:
        import warnings

        from ._errors import BimixWarning
        warnings.warn(BimixWarning(f"{dropped} row{'s' if dropped != 1 else ''} with a missing value "
                                   f"{'were' if dropped != 1 else 'was'} left out"), stacklevel=2)
    if by is None:
        if None not in summaries:
            summaries[None] = Summary([str(name) for name in taken])
        return summaries[None].result(decimals)
    return {key: summaries[key].result(decimals) for key in sorted(summaries, key=_group_order) if summaries[key].rows}


def _head(frame: Any) -> Any:
    """The first rows that choose the columns, from as few partitions as
    hold them (a partition may be short, or empty)."""
    wanted = _bimix.TABLE_LOOKAHEAD
    count = 1
    while True:
        head = frame.partitions[:count].compute().head(wanted)
        if len(head) >= wanted or count >= frame.npartitions:
            return head
        count = min(2 * count, frame.npartitions)


def _group_order(key: Any) -> Any:
    """Groups in the order of their values (texts by their bytes, as
    bimix-summarize orders them)."""
    return (0, key.encode()) if isinstance(key, str) else (1, key)
