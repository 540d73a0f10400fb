"""Samples to and from pandas: a DataFrame with a row per variable, the
columns "mean" and "sd" and then the correlation matrix, rows and matrix
columns labelled by the variables' names; the sample size in
frame.attrs["size"].  pandas is imported only here, when it is asked for."""

from __future__ import annotations

from typing import Any, Optional, Sequence, Tuple

import numpy as np


def _names(sample: Any, names: Optional[Sequence[Any]]) -> list:
    if names is None:
        return list(range(1, sample.n + 1))
    names = list(names)
    if len(names) != sample.n:
        raise ValueError(f"names has {len(names)} names; the sample has {sample.n} variables")
    if len(set(names)) != len(names):
        raise ValueError("names has a name twice")
    if "mean" in names or "sd" in names:
        raise ValueError('names may not be "mean" or "sd", the columns of the means and standard deviations')
    return names


def frame_of(sample: Any, names: Optional[Sequence[Any]], exact: bool) -> Any:
    import pandas as pd
    labels = _names(sample, names)
    if exact:
        columns = {"mean": list(sample.exact_means), "sd": list(sample.exact_sds)}
        matrix = [list(line) for line in sample.exact_corr]
        dtype = object
    else:
        columns = {"mean": sample.means, "sd": sample.sds}
        matrix = sample.corr
        dtype = np.float64
    frame = pd.DataFrame(columns, index=labels, dtype=dtype)
    frame = pd.concat([frame, pd.DataFrame(matrix, index=labels, columns=labels, dtype=dtype)], axis=1)
    frame.attrs["size"] = sample.exact_size if exact else sample.size
    return frame


def sample_of(cls: Any, frame: Any, size: Any) -> Any:
    import pandas as pd
    if not isinstance(frame, pd.DataFrame):
        raise TypeError(f"frame must be a pandas DataFrame, not {type(frame).__name__}")
    for column in ("mean", "sd"):
        if column not in frame.columns:
            raise ValueError(f'frame has no column "{column}"')
    labels = list(frame.index)
    missing = [label for label in labels if label not in frame.columns]
    if missing:
        raise ValueError(f"frame has no correlation column for the variables {missing}")
    if size is None:
        if "size" not in frame.attrs:
            raise ValueError('give size=..., or set frame.attrs["size"]')
        size = frame.attrs["size"]
    return cls(frame["mean"], frame["sd"], frame.loc[labels, labels], size)


def aligned(means: Any, sds: Any, corr: Any) -> Tuple[Any, Any, Any]:
    """The standard deviations and the matrix in the order of the means'
    labels, where they are pandas objects with labels of their own."""
    import pandas as pd
    if not isinstance(means, pd.Series):
        return means, sds, corr
    labels = list(means.index)
    if isinstance(sds, pd.Series):
        if set(sds.index) != set(labels) or len(sds.index) != len(labels):
            raise ValueError(f"sds is labelled {list(sds.index)}, the means {labels}")
        sds = sds.loc[labels]
    if isinstance(corr, pd.DataFrame):
        for axis, found in (("rows", corr.index), ("columns", corr.columns)):
            if set(found) != set(labels) or len(found) != len(labels):
                raise ValueError(f"corr's {axis} are labelled {list(found)}, the means {labels}")
        corr = corr.loc[labels, labels]
    return means, sds, corr
