"""An exact model of bimix-pool: the reading of a statistics file into exact
numbers, the pooling of k files, and the bytes of the written totals.

It is written from the pooling rules alone, apart from the C++ code, so that
the two can be compared byte for byte:

  - a number text is the exact value it denotes (fractions.Fraction), with the
    reader's byte rules (separators, the CR line end and the empty line that
    ends the data, Ctrl-Z, tokens of at most 64 bytes) and its syntax (sign,
    digits, point, an E/e exponent in decimal or as "$" and hexadecimal
    digits, within -4998..4998);
  - every pooled value is kept as sign * sqrt(a / b) with whole a and b, so
    that each written text comes from one integer square root (math.isqrt)
    and an exact test of the half-way point: the fixed form rounds the exact
    value once to D decimals, ties to even, and the scientific form from
    10^36 on rounds it once to 18 significant digits, ties to even.

Errors are raised as PoolError with a kind: "usage" (exit 2) or "input"
(exit 1); the model does not predict the message text.
"""

import math
import re
import sys
from fractions import Fraction

sys.set_int_max_str_digits(0)  # exponents reach 4998: long integers are texts too

SCIENTIFIC_FROM = 10 ** 36
TOKEN_LIMIT = 64
EXPONENT_LIMIT = 4998
# The reader computes each value in the 80-bit format on the way, and a value
# beyond its range is malformed.  The model takes the exact value against the
# range's end (2^16384); within a rounding of it the 80-bit steps decide, and
# the generator keeps away from there.
EXTENDED_END = 2 ** 16384

CR, LF, CTRL_Z = 13, 10, 26


class PoolError(Exception):
    """A run that writes nothing: kind is "input" (exit 1) or "usage" (exit 2)."""

    def __init__(self, kind, what):
        super().__init__(what)
        self.kind = kind
        self.what = what


class MissingElement(Exception):
    """The data of a file ended before the element asked for."""


# ---------------------------------------------------------------- numbers

NUMBER = re.compile(r"([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?)(?:(\d+)|\$([0-9A-Fa-f]+)))?\Z")


def parse_number(token):
    """The exact value of a token (str) as (mantissa, power), the value being
    mantissa * 10^power, or None when the token breaks the syntax."""
    m = NUMBER.match(token)
    if not m:
        return None
    sign, whole, fraction, exp_sign, exp_dec, exp_hex = m.groups()
    point = fraction is not None
    fraction = fraction or ""
    if not whole and not fraction and not point:
        return None  # an empty mantissa (a lone sign, or "E5")
    exponent = 0
    if exp_dec is not None:
        exponent = int(exp_dec)
    elif exp_hex is not None:
        exponent = int(exp_hex, 16)
    if exp_sign == "-":
        exponent = -exponent
    if not -EXPONENT_LIMIT <= exponent <= EXPONENT_LIMIT:
        return None
    digits = int(whole + fraction) if whole + fraction else 0
    power = exponent - len(fraction)
    if digits and power > 0 and len(str(digits)) + power > 4900:
        if digits * 10 ** power >= EXTENDED_END:
            return None
    return (-digits if sign == "-" else digits), power


def exact(number):
    """A parsed number (mantissa, power) as a Fraction."""
    mantissa, power = number
    return Fraction(mantissa * 10 ** power) if power >= 0 else Fraction(mantissa, 10 ** -power)


TOKEN = re.compile(rb"[\x21-\xff]{1,%d}" % TOKEN_LIMIT)


def elements(data):
    """The elements of a file up to the end of its data, as (offset, token)
    pairs.  Before each element a line end (CR, and one LF after it) is
    passed; an empty line (a CR right after it), Ctrl-Z or the end of the
    file ends the data.  A token is a run of bytes above 32, at most 64 long;
    the bytes after the 64th begin the next token."""
    end = data.find(b"\x1a")
    if end >= 0:
        data = data[:end]
    at = 0
    for m in TOKEN.finditer(data):
        gap = data[at:m.start()]
        if gap[:1] == b"\r":
            gap = gap[2:] if gap[1:2] == b"\n" else gap[1:]
            if gap[:1] == b"\r":
                return
        yield m.start(), m.group()
        at = m.end()


def warnings(data, n):
    """The warnings bimix-pool gives for one file read for n variables (None:
    all its elements): ("split", element) for a token that 64 number bytes
    in a row ended, the number bytes after it read as the next element, and
    ("after", element) where numbers follow the sample size."""
    end = data.find(b"\x1a")
    data = data if end < 0 else data[:end]
    total = None if n is None else 2 * n + n * n + 1
    found = []
    for element, (offset, token) in enumerate(elements(data), 1):
        if total is not None and element > total:
            found.append(("after", element))
            break
        if len(token) == TOKEN_LIMIT and offset + TOKEN_LIMIT < len(data) and data[offset + TOKEN_LIMIT] > 32:
            found.append(("split", element))
    return found


def count_elements(data):
    """How many elements a file holds up to the end of its data, or None when
    a malformed token comes first."""
    count = 0
    for _, token in elements(data):
        if parse_number(token.decode("latin-1")) is None:
            return None
        count += 1
    return count


class Sample:
    """One file's statistics as exact values."""

    def __init__(self, means, sds, corr, size):
        self.means = means  # [i]
        self.sds = sds  # [i]
        self.corr = corr  # [i][j]: position i of correlation line j
        self.size = size  # int >= 1
        # each value is (mantissa, power): mantissa * 10^power


def read_sample(data, n, name="file"):
    """The n-variable statistics of one file's bytes (PoolError on a fault)."""
    total = 2 * n + n * n + 1
    values = []
    for offset, token in elements(data):
        value = parse_number(token.decode("latin-1"))
        if value is None:
            raise PoolError("input", "%s: bad number %r at byte %d" % (name, token, offset))
        values.append(value)
        if len(values) == total:
            break
    if len(values) < total:
        raise PoolError("input", "%s: ends at element %d of %d" % (name, len(values) + 1, total))
    means, sds = values[:n], values[n:2 * n]
    corr = [[values[2 * n + j * n + i] for j in range(n)] for i in range(n)]
    mantissa, power = values[-1]
    size = mantissa * 10 ** power if power >= 0 else \
        (mantissa // 10 ** -power if mantissa % 10 ** -power == 0 else None)
    if size is None or size < 1:
        raise PoolError("input", "%s: size %r is not a whole number >= 1" % (name, exact(values[-1])))
    return Sample(means, sds, corr, size)


def infer_variables(data):
    """n from the first file: its element count must be (n + 1)^2."""
    count = count_elements(data)
    if count is None:
        return None
    root = math.isqrt(count)
    return root - 1 if count > 0 and root * root == count else None


# ---------------------------------------------------------------- pooling

class Pooled:
    """The pooled statistics, each value as (sign, a, b): sign * sqrt(a / b)."""

    def __init__(self, n, size, means, sds, corr):
        self.n = n
        self.size = size
        self.means = means
        self.sds = sds
        self.corr = corr  # [i][j], i != j; the diagonal is written as 1


def rational(value):
    """A Fraction as (sign, a, b) with sqrt(a / b) = |value|."""
    sign = -1 if value < 0 else 1
    return sign, value.numerator ** 2, value.denominator ** 2


def pool(samples):
    """The exact pooling of the samples (at least one).

    C_ij = sum_f (N_f - 1) r_fij s_fi s_fj + N_f (m_fi - M_i)(m_fj - M_j), the
    within-file term of a variance being (N_f - 1) s_fi^2.  Since
    sum_f N_f m_fi = N M_i, the between-file part is
    sum_f N_f m_fi m_fj - S_i S_j / N with S_i = sum_f N_f m_fi: the model works
    on integers scaled by one common power of ten, K_ij = N 10^(3e) C_ij, and
    then SD_i = sqrt(K_ii / (N 10^(3e) (N - 1))), R_ij = K_ij / sqrt(K_ii K_jj).
    """
    n = len(samples[0].means)
    size = sum(s.size for s in samples)
    if size == 1:
        raise PoolError("input", "total size 1: no sample standard deviation")
    # The common scale: every input value times 10^e is an integer.
    scale = 0
    for s in samples:
        for v in s.means + s.sds + [c for row in s.corr for c in row]:
            scale = max(scale, -v[1])
    unit = 10 ** scale

    sizes = [s.size for s in samples]
    powers = {}

    def scaled(v):
        p = v[1] + scale
        if p not in powers:
            powers[p] = 10 ** p
        return v[0] * powers[p]

    m = [[scaled(v) for v in s.means] for s in samples]
    sd = [[scaled(v) for v in s.sds] for s in samples]
    sums = [sum(nf * mf[i] for nf, mf in zip(sizes, m)) for i in range(n)]
    # Per variable, over the files: N_f m_fi, and (N_f - 1) s_fi.
    weighted_m = [[nf * mf[i] for nf, mf in zip(sizes, m)] for i in range(n)]
    m_of = [[mf[i] for mf in m] for i in range(n)]
    weighted_sd = [[(nf - 1) * sf[i] for nf, sf in zip(sizes, sd)] for i in range(n)]
    sd_of = [[sf[i] for sf in sd] for i in range(n)]

    def co_moment(i, j):
        if i == j:
            within = sum(w * x for w, x in zip(weighted_sd[i], sd_of[i])) * unit
        else:
            r = [scaled(s.corr[i][j]) for s in samples]
            within = sum(w * c * x for w, c, x in zip(weighted_sd[i], r, sd_of[j]))
        between = sum(w * x for w, x in zip(weighted_m[i], m_of[j]))
        return size * within + size * between * unit - sums[i] * sums[j] * unit

    variance = [co_moment(i, i) for i in range(n)]
    if n >= 2:
        for i in range(n):
            if variance[i] == 0:
                raise PoolError("input", "variable %d has no spread" % (i + 1))
    means = [rational(Fraction(sums[i], size * unit)) for i in range(n)]
    denominator = size * unit ** 3 * (size - 1)
    sds = [(1, variance[i], denominator) for i in range(n)]
    corr = [[None] * n for _ in range(n)]
    for i in range(n):
        for j in range(n):
            if i != j:
                k = co_moment(i, j)
                corr[i][j] = (-1 if k < 0 else 1, k * k, variance[i] * variance[j])
    return Pooled(n, size, means, sds, corr)


# ---------------------------------------------------------------- texts

def round_root(a, b):
    """sqrt(a / b) rounded to an integer, ties to even (a >= 0, b > 0)."""
    low = math.isqrt(a // b)  # floor(sqrt(a / b))
    twice = 4 * a - b * (2 * low + 1) ** 2  # compares sqrt(a / b) with low + 1/2
    if twice > 0 or (twice == 0 and low % 2 == 1):
        return low + 1
    return low


def value_text(value, decimals):
    """The text of sign * sqrt(a / b), before the padding to its field."""
    sign, a, b = value
    if a == 0:
        return "0." + "0" * decimals
    minus = sign < 0
    # The form is chosen on the rounded value: the fixed form only when |x|
    # rounded to the decimals stays below 10^36.
    units = None if a >= b * SCIENTIFIC_FROM ** 2 else round_root(a * 10 ** (2 * decimals), b)
    if units is None or units >= SCIENTIFIC_FROM * 10 ** decimals:
        # The decimal exponent: 10^e <= |x| < 10^(e + 1).
        e = (len(str(a // b)) - 1) // 2
        while a < b * 10 ** (2 * e):
            e -= 1
        while a >= b * 10 ** (2 * e + 2):
            e += 1
        digits = round_root(a, b * 10 ** (2 * (e - 17)))
        if digits == 10 ** 18:
            digits //= 10
            e += 1
        d = str(digits)
        return ("-" if minus else " ") + d[0] + "." + d[1:] + "E+" + "%04d" % e
    text = str(units).rjust(decimals + 1, "0")
    return ("-" if minus else "") + text[:-decimals] + "." + text[-decimals:]


def field(text, decimals):
    return " " + text.rjust(decimals + 3)


def totals_bytes(pooled, decimals=10):
    """The written totals: n + 3 lines, CR LF."""
    n = pooled.n
    one = "1." + "0" * decimals
    lines = ["".join(field(value_text(v, decimals), decimals) for v in pooled.means),
             "".join(field(value_text(v, decimals), decimals) for v in pooled.sds)]
    for j in range(n):
        lines.append("".join(field(one if i == j else value_text(pooled.corr[i][j], decimals), decimals)
                             for i in range(n)))
    lines.append(" %d" % pooled.size)
    # A line without values (the means and SDs of n = 0) holds one blank, so
    # that it is no empty line: the result is an input again.
    return "".join((line or " ") + "\r\n" for line in lines).encode("ascii")


def expected_output(files, n=None, decimals=10):
    """The bytes bimix-pool writes for the files' bytes (a list), or PoolError."""
    if n is None:
        n = infer_variables(files[0])
        if n is None:
            raise PoolError("input", "the variables cannot be inferred: give -n")
    samples = [read_sample(data, n, "file %d" % (f + 1)) for f, data in enumerate(files)]
    return totals_bytes(pool(samples), decimals)
