"""An exact model of the x87 extended arithmetic that the number tables of the
unit tests were computed with: every value is an exact fraction, and every
operation is rounded to a 64-bit significand, to nearest with ties to even,
with the gradual underflow and the overflow of the 80-bit format.

    python3 tests/tools/extended_model.py read 1.5e2 0.1 ...   # reader values
    python3 tests/tools/extended_model.py format 81000000004C ... # formatter texts

It follows the written rules step by step (digits accumulated as value * 10 +
digit, the powers of ten formed from the exact small power and the rounded big
constants, the 18-digit expansion), independently of the C++ code.
"""
import sys
from fractions import Fraction as F

MAX_EXP = 16383          # largest unbiased exponent
MIN_EXP = -16382         # smallest normal exponent
INF = "inf"


def binary_exponent(a):
    """e with 2^e <= a < 2^(e + 1), for a fraction a > 0."""
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if F(2) ** e > a:
        e -= 1
    while F(2) ** (e + 1) <= a:
        e += 1
    return e


def round_ext(x):
    """x rounded to the 80-bit format (nearest, ties to even)."""
    if x == INF or x == -INF if isinstance(x, str) else False:
        return x
    if x == 0:
        return F(0)
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = binary_exponent(a)
    q = max(e, MIN_EXP) - 63          # the quantum of the result
    scaled = a / (F(2) ** q)
    n = scaled.numerator // scaled.denominator
    rest = scaled - n
    if rest > F(1, 2) or (rest == F(1, 2) and n % 2 == 1):
        n += 1
    r = F(n) * F(2) ** q
    if r >= F(2) ** (MAX_EXP + 1):
        return INF if sign > 0 else "-" + INF
    return sign * r


def mul(a, b):
    return round_ext(F(a) * F(b))


def div(a, b):
    return round_ext(F(a) / F(b))


def add(a, b):
    return round_ext(F(a) + F(b))


BIG = [round_ext(F(10) ** (8 * 2 ** k)) for k in range(10)]


def scale(value, p):
    if p > 4096:
        value = mul(value, BIG[9]); p -= 4096
    elif p < -4096:
        value = div(value, BIG[9]); p += 4096
    m = abs(p)
    factor = F(10) ** (m % 8)
    bits, k = m // 8, 0
    while bits:
        if bits & 1:
            factor = mul(factor, BIG[k])
        bits >>= 1; k += 1
    if isinstance(value, str) or isinstance(factor, str):
        return INF
    if p > 0:
        return mul(value, factor)
    if p < 0:
        return div(value, factor)
    return value


def bits_of(x):
    """(sign-exponent, significand) of an extended value, as the unit stores it."""
    if x == 0:
        return 0, 0
    sign = 0x8000 if x < 0 else 0
    a = abs(x)
    e = binary_exponent(a)
    if e < MIN_EXP:   # denormal
        return sign, int(a / F(2) ** (MIN_EXP - 63))
    return sign | (e + 16383), int(a / F(2) ** (e - 63))


def read_token(tok):
    """The value of a well-formed token (no syntax check here)."""
    neg = tok.startswith("-")
    t = tok.lstrip("+-")
    mant, _, exp = t.replace("e", "E").partition("E")
    ip, _, fp = mant.partition(".")
    if exp:
        es = -1 if exp.startswith("-") else 1
        exp = exp.lstrip("+-")
        ev = es * (int(exp[1:], 16) if exp.startswith("$") else int(exp))
    else:
        ev = 0
    v = F(0)
    for d in ip + fp:
        v = mul(v, 10)
        v = add(v, int(d))
    r = scale(v, ev - len(fp))
    if isinstance(r, str):
        return r
    return -r if neg else r


def real6_of(x):
    """ExtendedToReal6 of x: the six bytes, or 'stop 205'."""
    if isinstance(x, str):
        return "stop 205"
    se, sig = bits_of(x)
    e = (se & 0x7FFF) - 16254
    if e <= 0 or x == 0:
        return "000000000000"
    if e >= 256:
        return "stop 205"
    kept = (sig >> 24) + ((sig >> 23) & 1)
    if kept >> 40:
        kept = 0; e += 1
        if e >= 256:
            return "stop 205"
    field = (kept & ((1 << 39) - 1)) | ((se >> 15) << 39)
    return "%02X" % e + "".join("%02X" % ((field >> (8 * i)) & 0xFF) for i in range(5))


def widen(hexbytes):
    b = bytes.fromhex(hexbytes)
    if b[0] == 0:
        return F(0)
    field = int.from_bytes(b[1:6], "little")
    frac = field & ((1 << 39) - 1)
    v = (1 + F(frac, 1 << 39)) * F(2) ** (b[0] - 129)
    return -v if field >> 39 else v


def format_value(x):
    """The ten-decimal text of an extended value."""
    neg = x < 0
    if x == 0:
        digits, E = "", 0
    else:
        a = abs(x)
        b = (bits_of(a)[0] & 0x7FFF) - 16383
        E = (b * 19728) // 65536          # floor, also below zero
        s = scale(a, 17 - E)
        n = s.numerator // s.denominator
        rest = s - n
        if rest > F(1, 2) or (rest == F(1, 2) and n % 2):
            n += 1
        if n >= 10 ** 18:
            q = div(n, 10)
            n = q.numerator // q.denominator
            rest = q - n
            if rest > F(1, 2) or (rest == F(1, 2) and n % 2):
                n += 1
            E += 1
        digits = "%018d" % n
    if E >= 36:
        return ("-" if neg else " ") + digits[0] + "." + digits[1:] + "E+%04d" % E
    k = E + 11
    if digits and k < 18:
        if k < 0:
            digits = ""
        else:
            up = digits[k] >= "5"
            digits = digits[:k]
            if up:
                n = int(digits or "0") + 1
                if len(str(n)) > len(digits):
                    digits, E = "1", E + 1
                else:
                    digits = str(n).rjust(len(digits), "0")
    at = lambda p: digits[p] if 0 <= p < len(digits) else "0"
    text = "-" if neg else ""
    text += "".join(at(p) for p in range(E + 1)) if E >= 0 else "0"
    return text + "." + "".join(at(E + q) for q in range(1, 11))


if __name__ == "__main__":
    mode, args = sys.argv[1], sys.argv[2:]
    for a in args:
        if mode == "read":
            v = read_token(a)
            if isinstance(v, str):
                print(a, "overflow")
            else:
                se, sig = bits_of(v)
                print("%s  %04X:%016X  real6 %s" % (a, se, sig, real6_of(v)))
        else:
            print(a, repr(format_value(widen(a))))
