"""bimix.Summary and bimix.summarize against an exact model and against
bimix-summarize itself.

Random tables of decimal texts (up to 20 digits, negative values, constant
columns, groups of one and two rows) and random doubles: the layout of a
summary is the exact model's, byte for byte; the merge of random pieces
(pieces of size 0 and 1 among them, each through a pickle) is the whole;
summarize of a DataFrame per group is bimix-summarize --by's files.  Every
error kind carries its row and variable, and a state of another version or
of other variables is refused.

BIMIX_SUMMARIZE: the program; summary_model comes from tests/summarize.
"""

import os
import pickle
import random
import struct
import subprocess
import sys
import warnings
import zlib
from decimal import Decimal
from fractions import Fraction

import numpy as np
import pandas as pd
import pytest

import bimix

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "summarize"))

import summary_model  # noqa: E402

BIMIX_SUMMARIZE = os.environ["BIMIX_SUMMARIZE"]
SEED = int(os.environ.get("BIMIX_TEST_SEED", "2027"))


def random_pieces(rng, count):
    """Cut points of 0..count into pieces, empty ones and single rows among them."""
    cuts = sorted(rng.randint(0, count) for _ in range(rng.randint(0, 6)))
    if count:
        cuts += [cuts[-1] if cuts else 0, min(count, (cuts[-1] if cuts else 0) + 1)]  # a piece of 0 and one of 1
    bounds = [0] + sorted(cuts) + [count]
    return [(a, b) for a, b in zip(bounds, bounds[1:])]


@pytest.mark.parametrize("case", range(40))
def test_texts_exact_and_merged_from_pieces(case):
    table = summary_model.Table(SEED * 1000 + case)
    whole = bimix.Summary(table.names).update(table.texts)
    expected = summary_model.layout(table.values, 10)
    assert whole.text(10).encode() == expected

    rng = random.Random(case)
    order = list(range(len(table.texts)))
    rng.shuffle(order)
    merged = bimix.Summary(table.names)
    for a, b in random_pieces(rng, len(order)):
        piece = bimix.Summary(table.names).update([table.texts[r] for r in order[a:b]])
        merged.merge(pickle.loads(pickle.dumps(piece)))
    assert merged.rows == len(table.texts)
    assert merged.to_bytes() == whole.to_bytes()
    assert merged.text(10).encode() == expected


@pytest.mark.parametrize("case", range(10))
def test_doubles_are_their_binary_values(case):
    rng = np.random.default_rng(case)
    rows = rng.normal(rng.uniform(-1e6, 1e6), 10 ** rng.uniform(-3, 6), size=(int(rng.integers(2, 60)), 3))
    rows[:, 2] = rows[0, 2] if case % 3 == 0 else rows[:, 2]  # a constant column now and then
    exact = [[Fraction(float(v)) for v in row] for row in rows]
    expected = summary_model.layout(exact, 16)
    assert bimix.Summary(3).update(rows).text(16).encode() == expected
    # The same values as a DataFrame, one column as the decimal texts that spell them exactly.
    frame = pd.DataFrame({"a": rows[:, 0], "b": rows[:, 1], "c": [str(Decimal(float(v))) for v in rows[:, 2]]})
    assert bimix.format(bimix.summarize(frame, decimals=16), 16) == expected


def test_frame_by_group_is_bimix_summarize_by(tmp_path):
    table = summary_model.Table(SEED, rows=60, groups=3)
    path = tmp_path / "rows.csv"
    path.write_bytes(table.csv(grouped=True))
    out = tmp_path / "out"
    out.mkdir()
    subprocess.run([BIMIX_SUMMARIZE, "-q", "--by", "group", "--out-dir", str(out), str(path)], check=True)
    frame = pd.read_csv(path, dtype=str, keep_default_na=False)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", bimix.BimixWarning)  # the groups of one row
        for groups in (bimix.summarize(frame, by="group"), bimix.summarize(frame.groupby("group"))):
            assert list(groups) == sorted(set(table.groups))
            for key, sample in groups.items():
                assert bimix.format(sample, 10) == (out / f"{key}.txt").read_bytes(), key
    # The columns chosen by default are the program's: the note is no number.
    whole = subprocess.run([BIMIX_SUMMARIZE, "-q", "-c", ",".join(table.names), str(path)], check=True,
                           capture_output=True).stdout
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", bimix.BimixWarning)
        assert bimix.format(bimix.summarize(frame.drop(columns="group")), 10) == whole


@pytest.mark.parametrize("rows, row, variable, problem", [
    ([["1", "2"], ["3", "x"]], 2, 2, "not a number"),
    ([["1", "2"], ["", "4"]], 2, 1, "missing"),
    ([["1", "NA"]], 1, 2, "missing"),
    ([["1", "2"], ["3", "4"], ["inf", "5"]], 3, 1, "infinite"),
    ([[1.0, 2.0], [float("nan"), 3.0]], 2, 1, "missing"),
    ([[1.0, float("-inf")]], 1, 2, "infinite"),
])
def test_value_errors_name_row_and_variable(rows, row, variable, problem):
    summary = bimix.Summary(["x", "y"])
    with pytest.raises(bimix.BadValueError) as caught:
        summary.update(rows)
    error = caught.value
    assert isinstance(error, ValueError)
    assert (error.row, error.problem, error.name) == (row, problem, ["x", "y"][variable - 1])
    assert f"row {row}" in str(error)
    assert summary.rows == row - 1  # the rows before the failing one are kept


def test_drop_missing_counts_and_warns():
    frame = pd.DataFrame({"g": ["a", None, "a", "b"], "x": [1.0, 2.0, np.nan, 4.0], "y": ["1", "2", "3", "NA"]})
    # The first failing row of the frame, whatever its group: a missing group value, or a value.
    with pytest.raises(bimix.BadValueError, match=r"^row 2, column 'g': a missing group value"):
        bimix.summarize(frame, by="g")
    mixed = pd.DataFrame({"g": ["b", "a", "b", "a"], "x": [1.0, 2.0, 3.0, np.nan], "y": ["1", "2", "x", "4"]})
    with pytest.raises(bimix.BadValueError, match=r"^row 3, variable 2 'y': not a number: 'x'") as caught:
        bimix.summarize(mixed, by="g")
    assert caught.value.row == 3
    with pytest.warns(bimix.BimixWarning, match="3 rows with a missing value were left out"):
        groups = bimix.summarize(frame, by="g", drop_missing=True)
    assert {key: sample.size for key, sample in groups.items()} == {"a": 1}


def test_states_of_another_version_or_variables_are_refused():
    state = bimix.Summary(["x", "y"]).update([["1", "2"], ["3", "5"]]).to_bytes()
    assert bimix.Summary.from_bytes(state).text(4) == bimix.Summary(2).update([[1, 2], [3, 5]]).text(4)
    body = bytearray(state[:-4])
    body[8:12] = struct.pack("<I", 2)
    other_version = bytes(body) + struct.pack("<I", zlib.crc32(bytes(body)))
    with pytest.raises(bimix.BadStateError, match="version"):
        bimix.Summary.from_bytes(other_version)
    damaged = bytearray(state)
    damaged[-10] ^= 1
    with pytest.raises(bimix.BadStateError):
        bimix.Summary.from_bytes(bytes(damaged))
    with pytest.raises(bimix.MismatchError):
        bimix.Summary.from_bytes(state, n=3)
    with pytest.raises(bimix.MismatchError):
        bimix.Summary(3).merge(bimix.Summary.from_bytes(state))


def test_a_column_of_mixed_values_is_taken_exactly():
    frame = pd.DataFrame({"a": ["0.1", 0.1, Decimal("0.3"), 7, np.float32(0.5)], "b": [1.0, 2.0, 3.0, 4.0, 6.0]})
    values = [Fraction("0.1"), Fraction(0.1), Fraction("0.3"), Fraction(7), Fraction(0.5)]
    expected = summary_model.layout([[a, Fraction(b)] for a, b in zip(values, frame["b"])], 20)
    assert bimix.format(bimix.summarize(frame, decimals=20), 20) == expected
    with pytest.raises(TypeError, match="a value of the data is a dict"):
        bimix.Summary(1).update(pd.DataFrame({"a": ["1", {}]}))
