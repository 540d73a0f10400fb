"""Seeded random sample statistics files for the web tests: mostly valid
files of a few variables in the forms the reader accepts (signs, points,
exponents with digits or "$", the three line ends, blanks and tabs), and
among them the cases where a run stops: a malformed number, a file that ends
early, sizes of 0 and 1, a zero variance, totals that wrap, values beyond the
six-byte real."""
import random

LINE_ENDS = [b"\r\n", b"\r\n", b"\r\n", b"\r", b"\n"]


def number_text(rng, value):
    """One text of value in a form the number syntax reads."""
    form = rng.random()
    if form < 0.55:
        text = repr(round(value, rng.randint(0, 12)))
    elif form < 0.75:
        text = "%.*e" % (rng.randint(0, 10), value)
    elif form < 0.85:
        text = "%.*E" % (rng.randint(0, 8), value)
        mantissa, exponent = text.split("E")
        e = int(exponent)
        if e >= 0:
            text = f"{mantissa}E${e:X}"
    else:
        text = "%.9f" % value
    if text.startswith("0.") and rng.random() < 0.3:
        text = text[1:]
    if not text.startswith("-") and rng.random() < 0.1:
        text = "+" + text
    return text.encode()


def sample_file(rng, n, size=None, mean_scale=None):
    """The bytes of one sample statistics file for n variables."""
    scale = mean_scale if mean_scale is not None else 10 ** rng.randint(-2, 6)
    means = [rng.uniform(-scale, scale) for _ in range(n)]
    sds = [abs(rng.gauss(0, scale / 10 + 1e-3)) for _ in range(n)]
    corr = [[1.0 if i == j else rng.uniform(-1, 1) for i in range(n)] for j in range(n)]
    if size is None:
        size = rng.choice([2, 3, 5, 10, 30, 100, 1000, rng.randint(2, 30000)])
    end = rng.choice(LINE_ENDS)
    sep = lambda: rng.choice([b" ", b" ", b"  ", b"\t"])
    lines = [sep() + sep().join(number_text(rng, v) for v in row) for row in [means, sds] + corr]
    lines.append(b" " + str(size).encode())
    return end.join(lines) + (end if rng.random() < 0.9 else b"")


def spoil(rng, data):
    """A file with one fault that a run meets: a malformed number, an early
    end, a value beyond the six-byte real."""
    tokens = data.split(b" ")
    kind = rng.randrange(3)
    if kind == 0 and len(tokens) > 2:
        k = rng.randrange(1, len(tokens))
        tokens[k] = rng.choice([b"1,5", b"1E", b"--1", b"12abc", b"1E4999", b"x"]) + tokens[k]
        return b" ".join(tokens)
    if kind == 1:
        return data[: rng.randrange(len(data))]
    return data.replace(b" ", b" 1E400 ", 1)


def pool_case(rng):
    """n and the files of one pooling (two, sometimes more for a chain)."""
    n = rng.choice([0, 1, 1, 2, 2, 3, 3, 4, 5, 8])
    count = 2 if rng.random() < 0.8 else rng.randint(3, 5)
    scale = 10 ** rng.randint(-2, 7)
    files = []
    for _ in range(count):
        roll = rng.random()
        if roll < 0.05:
            size = rng.choice([0, 1, 65535, 40000])
        else:
            size = None
        data = sample_file(rng, n, size, scale if rng.random() < 0.7 else None)
        if rng.random() < 0.06:
            data = spoil(rng, data)
        files.append(data)
    if n >= 1 and rng.random() < 0.04:
        # The same file twice with size 1: a zero pooled variance.
        files = [sample_file(rng, n, 1, scale)] * 2
    return n, files


def typed_groups(rng):
    """Groups as a person types them into the page's form: k variables, and
    for each group the texts of its size N, its means, its SDs and the
    correlation of each pair (i < j), in the form's column order."""
    k = rng.randint(1, 4)
    scale = 10 ** rng.randint(-2, 5)
    groups = []
    for _ in range(rng.randint(1, 5)):
        texts = [str(rng.choice([2, 3, 10, 48, 150, rng.randint(2, 30000)])).encode()]
        texts += [number_text(rng, rng.uniform(-scale, scale)) for _ in range(k)]
        texts += [number_text(rng, abs(rng.gauss(0, scale / 10 + 1e-3))) for _ in range(k)]
        texts += [number_text(rng, rng.uniform(-0.95, 0.95)) for _ in range(k * (k - 1) // 2)]
        groups.append([t.decode() for t in texts])
    return k, groups


def file_of_group(k, texts):
    """The sample statistics file of one typed group: the same number texts,
    each correlation at both of its places, the diagonal 1."""
    size, means, sds, pairs = texts[0], texts[1:k + 1], texts[k + 1:2 * k + 1], iter(texts[2 * k + 1:])
    corr = [["1"] * k for _ in range(k)]
    for i in range(k):
        for j in range(i + 1, k):
            corr[i][j] = corr[j][i] = next(pairs)
    lines = [means, sds] + corr + [[size]]
    return b"".join(b" " + " ".join(line).encode() + b"\r\n" for line in lines)
