"""An exact model of a summary of raw data, written from the statistics'
definitions alone, apart from the C++ code: the rows' values as
fractions.Fraction, the mean sum x / N, the standard deviation
sqrt(sum (x - m)^2 / (N - 1)), the correlation
sum dx dy / sqrt(sum dx^2 sum dy^2), each written value rounded once (the
rounding and the layout of tests/pool/exact_model.py).  Where raw data leave
a statistic undefined it is written as 0: every standard deviation and
correlation of one row, the correlations of a variable whose values are all
equal.

It also makes the random tables the tests feed bimix-summarize: texts of
decimals of up to 20 digits, negative ones, constant columns, exponents,
quoted fields, groups of one and two rows.
"""

import csv
import io
import os
import random
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pool"))

import exact_model  # noqa: E402


def layout(rows, decimals=10):
    """The sample file of rows (lists of Fractions, one per variable)."""
    n = len(rows[0])
    size = len(rows)
    means = [sum(r[i] for r in rows) / size for i in range(n)]
    dev = [[r[i] - means[i] for r in rows] for i in range(n)]
    squares = [sum(d * d for d in dev[i]) for i in range(n)]
    spread = [size >= 2 and squares[i] != 0 for i in range(n)]
    one = "1." + "0" * decimals
    zero = (1, 0, 1)

    def text(value):
        return exact_model.field(exact_model.value_text(value, decimals), decimals)

    def sd(i):
        if size < 2:
            return zero
        v = squares[i] / (size - 1)
        return (1, v.numerator, v.denominator)

    def corr(i, j):
        if not spread[i] or not spread[j]:
            return zero
        c = sum(a * b for a, b in zip(dev[i], dev[j]))
        ratio = c * c / (squares[i] * squares[j])
        return (-1 if c < 0 else 1, ratio.numerator, ratio.denominator)

    lines = ["".join(text(exact_model.rational(m)) for m in means), "".join(text(sd(i)) for i in range(n))]
    for j in range(n):
        lines.append("".join(" " + one.rjust(decimals + 3) if i == j else text(corr(i, j)) for i in range(n)))
    lines.append(" %d" % size)
    return "".join(line + "\r\n" for line in lines).encode("ascii")


# ---------------------------------------------------------------- tables

def number_text(rng, digits):
    """A decimal text of up to `digits` digits and its exact value."""
    count = rng.randint(1, digits)
    body = "".join(rng.choice("0123456789") for _ in range(count))
    point = rng.randint(0, count)
    negative = rng.random() < 0.35
    whole, fraction = body[:point], body[point:]
    text = ("-" if negative else "") + (whole or "0") + ("." + fraction if fraction else "")
    value = Fraction(int(body), 10 ** len(fraction))
    if rng.random() < 0.1:
        exponent = rng.randint(-12, 12)
        text += "e%d" % exponent
        value *= Fraction(10) ** exponent
    return text, -value if negative else value


class Table:
    """A random table: its header, its rows of texts, and their values."""

    def __init__(self, seed, rows=None, groups=0):
        rng = random.Random(seed)
        self.n = rng.randint(1, 5)
        self.names = ["v%d" % (i + 1) for i in range(self.n)]
        count = rows if rows is not None else rng.choice([1, 2, 3, 10, 40, 200])
        constant = [rng.random() < 0.15 for _ in range(self.n)]
        digits = [rng.choice([3, 8, 15, 20]) for _ in range(self.n)]
        fixed = [number_text(rng, digits[i]) for i in range(self.n)]
        self.texts, self.values, self.groups = [], [], []
        for r in range(count):
            texts, values = [], []
            for i in range(self.n):
                t, v = fixed[i] if constant[i] else number_text(rng, digits[i])
                texts.append(t)
                values.append(v)
            self.texts.append(texts)
            self.values.append(values)
            # Groups of one and two rows among larger ones.
            self.groups.append("g%d" % (r % groups) if groups and r >= 3 else "single" if r == 0 else "pair")
        self.quote_all = rng.random() < 0.2
        self.line_end = rng.choice(["\n", "\r\n", "\r"])

    def csv(self, rows=None, grouped=False):
        """The CSV text of some rows (all by default)."""
        out = io.StringIO()
        writer = csv.writer(out, lineterminator=self.line_end,
                            quoting=csv.QUOTE_ALL if self.quote_all else csv.QUOTE_MINIMAL)
        writer.writerow(self.names + (["group"] if grouped else []) + ["note"])
        for r in range(len(self.texts)) if rows is None else rows:
            writer.writerow(self.texts[r] + ([self.groups[r]] if grouped else []) + ["a, \"quoted\"\nnote"])
        return out.getvalue().encode("ascii")
