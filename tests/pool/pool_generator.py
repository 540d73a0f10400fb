"""A seeded random generator of pools: k statistics files of n variables.

Each pool is drawn from its own seed, so a failing case is one number.  Most
pools are small (k up to 20, n up to 8), some are at full size (k up to 200,
n up to 50).  Means lie between 0 and 10^12 in magnitude with standard
deviations down to 10^-6 of them (now and then a negative one), written with
6 to 45 significant digits; now and then a variable lives near 10^36
(both sides of the switch to the scientific form, and values that round up
across it).  Correlations lie in [-1, 1] (no symmetry; a few beyond), or form
a valid positive semidefinite matrix.  Sizes go from 1 to 10^9.  Every number is
written in one of the forms of the number syntax (exponents in decimal and as
"$" hexadecimal, leading and trailing points, signs, leading zeros), and the
files use CR LF, lone CR or LF line ends, the written layout or a ragged one.
"""

import math
import random


def digits_of(value, significant):
    """A float as (mantissa, power) with the given significant digits."""
    if value == 0:
        return 0, 0
    text = "%.*e" % (significant - 1, value)
    mantissa, exponent = text.split("e")
    sign = -1 if mantissa.startswith("-") else 1
    digits = mantissa.lstrip("-").replace(".", "")
    return sign * int(digits), int(exponent) - (significant - 1)


def number_text(rng, mantissa, power, plain=False):
    """A text of mantissa * 10^power in one of the syntax's forms (at most
    64 bytes)."""
    sign = "-" if mantissa < 0 else rng.choice(["", "", "", "", "+"])
    digits = str(abs(mantissa))
    form = 0 if plain else rng.randrange(8)
    if form <= 3:  # plain decimal: the point where the power puts it
        if power >= 0:
            body = digits + "0" * power + rng.choice(["", "", "."])
        else:
            places = -power
            padded = digits.rjust(places + 1, "0")
            whole = padded[:-places]
            if whole == "0" and rng.random() < 0.3:
                whole = ""  # a leading point
            body = whole + "." + padded[-places:]
        if rng.random() < 0.05 and len(body) < 40:
            body = "000" + body
        elif rng.random() < 0.01:
            body = body.rjust(64 - len(sign), "0") if "." in body else body  # exactly 64 bytes
        return sign + body
    # an exponent: the point after some digit, the rest in the exponent
    point = rng.randint(0, len(digits))
    exponent = power + (len(digits) - point)
    body = digits[:point] + ("." + digits[point:] if point < len(digits) or rng.random() < 0.3 else "")
    if body.startswith(".") and rng.random() < 0.5:
        body = "0" + body
    if form == 7:
        marker = rng.choice("eE") + ("-" if exponent < 0 else rng.choice(["", "+"])) + "$" + \
            rng.choice(["%x", "%X"]) % abs(exponent)
    else:
        marker = rng.choice("eE") + ("-" if exponent < 0 else rng.choice(["", "+"])) + \
            rng.choice(["", "0"]) + str(abs(exponent))
    return sign + (body or "0") + marker


def float_text(rng, value, significant=None):
    significant = significant or rng.randint(4, 17)
    return number_text(rng, *digits_of(value, significant))


def size_text(rng, size):
    form = rng.randrange(12)
    if form == 0:
        return str(size) + "."
    if form == 1:
        return str(size) + ".000"
    if form == 2:
        return "+" + str(size)
    if form == 3:
        return number_text(rng, size, 0)  # may move digits into an exponent
    if form == 4 and size % 100 == 0:
        return str(size // 100) + rng.choice(["E2", "e$2", "E+02"])
    return str(size)


def random_size(rng, big):
    kind = rng.random()
    if kind < 0.03:
        return 1
    if big or kind < 0.12:
        return int(10 ** rng.uniform(0, 9))
    if kind < 0.15:
        return rng.choice([65535, 65536, 40000, 10 ** 9, 999999999])
    return rng.randint(2, 60)


def psd_correlations(rng, n):
    """A symmetric correlation matrix with ten decimals that stays positive
    definite: cosines of random vectors in n + 2 dimensions, shrunk a little
    towards the identity."""
    vectors = []
    for _ in range(n):
        v = [rng.gauss(0, 1) for _ in range(n + 2)]
        length = math.sqrt(sum(x * x for x in v))
        vectors.append([x / length for x in v])
    r = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(i + 1, n):
            c = 0.9 * sum(a * b for a, b in zip(vectors[i], vectors[j]))
            r[i][j] = r[j][i] = round(c, 10)
    return r


def layout(rng, lines, trailing_ok):
    """The texts of each line (lists of str) as file bytes."""
    lines = [line for line in lines if line]  # n = 0: an empty line would end the data
    style = rng.randrange(9)
    if style <= 2:  # as the programs write it
        text = "".join("".join(" " + v.rjust(13) for v in line) + "\r\n" for line in lines)
    elif style == 3:  # lone CR
        text = "\r".join(" ".join(line) for line in lines) + rng.choice(["", "\r"])
    elif style == 4:  # LF: one long line for the reader
        text = "\n".join(" ".join(line) for line in lines) + rng.choice(["", "\n"])
    elif style == 5:  # blanks and tabs around, CR LF, empty lines after blanks
        text = "".join("\t" + "  ".join(line) + " \r\n" + ("\r\n" if rng.random() < 0.3 else "")
                       for line in lines)
    elif style == 6:  # one element a line
        text = "".join(v + "\r\n" for line in lines for v in line)
    elif style == 7:  # the size without a line end, one empty line first
        text = "\r\n" + "\r\n".join(" ".join(line) for line in lines)
    else:  # control bytes as separators; lines ending in a blank, empty lines after them
        text = "".join("\x01".join(line) + rng.choice([" \r\r", "\t\r\n\r\n", " \r", "\x1f\n"])
                       for line in lines)
    if rng.random() < 0.1:
        text += "\x1a" + "anything after the end of the data 1,5"
    elif trailing_ok and rng.random() < 0.1:
        text += " 3 4 5 text after the size"
    return text.encode("latin-1")


class Pool:
    """A generated pool: the files' bytes and how to run it."""

    def __init__(self, seed, n, files, decimals, give_n, check_clean):
        self.seed = seed
        self.n = n
        self.files = files
        self.decimals = decimals
        self.give_n = give_n
        self.check_clean = check_clean  # statistics that --check accepts
        self.variables = n  # the n given with -n (another n reads the elements otherwise)

    def args(self, names):
        """The options (all but the decimals) and the names."""
        args = []
        if self.give_n:
            args += ["-n", str(self.variables)] if self.seed % 2 else ["--variables=%d" % self.variables]
        return args + names


def variable_plan(rng, near_switch):
    """The centre and spread of one variable over the files."""
    if near_switch:
        kind = rng.randrange(4)
        if kind == 0:  # around 10^36, both sides
            return 10.0 ** 36 * rng.uniform(0.99, 1.01), 10.0 ** 36 * 10 ** -rng.uniform(3, 8), None
        if kind == 1:  # exactly at the switch, or a hair below it
            return None, None, rng.choice([(10 ** 36, 0), (10 ** 47 - 1, -11), (10 ** 46 - 1, -10),
                                           (999999999999999999999999999999999999, 0)])
        if kind == 2:  # spread near 10^36
            return rng.uniform(-1, 1) * 10.0 ** 30, 10.0 ** 36 * rng.uniform(0.5, 2), None
        return -10.0 ** 36 * rng.uniform(0.9, 1.1), 10.0 ** 35, None
    if rng.random() < 0.05:
        centre = 0.0
        spread = 10.0 ** rng.uniform(-3, 3)
    else:
        centre = rng.choice([1, 1, 1, -1]) * 10.0 ** rng.uniform(-1, 12)
        spread = abs(centre) * 10.0 ** -rng.uniform(0, 6)
    return centre, spread, None


def make_pool(seed, full_size=False):
    rng = random.Random(seed)
    if full_size:
        k = rng.randint(100, 200)
        n = rng.randint(30, 50)
    else:
        k = rng.choice([1, 2, 2, 2, 3, 3, 4, 5, 6, 8, 10, rng.randint(2, 20)])
        n = rng.choice([0, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 8])
    near = n > 0 and rng.random() < 0.1
    plans = [variable_plan(rng, near and rng.random() < 0.5) for _ in range(n)]
    psd = rng.random() < 0.2
    big_sizes = rng.random() < 0.15
    sizes = [random_size(rng, big_sizes) for _ in range(k)]
    if sum(sizes) == 1:
        sizes[0] = 2
    significant = rng.choice([None, None, 17, 12, 6, 30, 45])  # 30, 45: beyond any fixed width
    give_n = full_size or rng.random() < 0.8
    files = []
    shared_r = psd_correlations(rng, n) if psd else None
    for f in range(k):
        means, sds = [], []
        for centre, spread, fixed in plans:
            if fixed is not None:
                means.append(number_text(rng, *fixed))
                sds.append(float_text(rng, 10.0 ** rng.uniform(-3, 3)))
                continue
            means.append(float_text(rng, centre + spread * rng.gauss(0, 1), significant))
            sd = spread * rng.uniform(0.5, 1.5) * (-1 if not psd and rng.random() < 0.02 else 1)  # now and then < 0
            sds.append(float_text(rng, sd, significant).lstrip("+"))
        lines = [means, sds]
        r = shared_r if psd else None
        for j in range(n):
            line = []
            for i in range(n):
                if i == j:
                    line.append(rng.choice(["1.0000000000", "1", "1.", "1.0000000000", "0.99999", ".5"])
                                if not psd else "1.0000000000")
                elif psd:
                    line.append(number_text(rng, *digits_of(r[i][j], 10), plain=True)
                                if r[i][j] != 0 else "0")
                else:
                    kind = rng.random()
                    line.append(number_text(rng, rng.randint(-10 ** 10, 10 ** 10), -10) if kind < 0.8 else
                                number_text(rng, rng.randint(-999, 999), -3) if kind < 0.98 else
                                number_text(rng, rng.randint(-5 * 10 ** 6, 5 * 10 ** 6), -6))  # beyond 1
            lines.append(line)
        size = sizes[f]
        lines.append([size_text(rng, size)])
        files.append(layout(rng, lines, give_n))
    decimals = 10 if rng.random() < 0.8 else rng.randint(1, 26)
    check_clean = psd and all(s >= 2 for s in sizes)
    return Pool(seed, n, files, decimals, give_n, check_clean)
