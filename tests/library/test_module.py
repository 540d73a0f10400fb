"""The Python module bimix against the programs themselves.

Seeded random sample files (fault cases among them: sizes 0 and 1, no
spread, totals beyond 65535, values near the six-byte range, $ exponents):
bimix.format(bimix.pool_pair(a, b)) is the bytes BimixD writes, or raises
its stop's number; bimix.pool(...) is the bytes bimix-pool writes.  Every
error path raises its bimix.Error subclass with the right number and place,
two threads pooling at once give what one gives, and two writing two
outputs at once each get their own bytes.

BIMIXD, BIMIX_POOL: the programs; the module is imported from sys.path
(PYTHONPATH names the build's python folder).
"""

import os
import random
import subprocess
import threading
from decimal import Decimal
from fractions import Fraction

import pytest

import bimix

BIMIXD = os.environ["BIMIXD"]
BIMIX_POOL = os.environ["BIMIX_POOL"]
SEED = int(os.environ.get("BIMIX_TEST_SEED", "2027"))


def value_text(rng, scale):
    kind = rng.random()
    if kind < 0.03:
        return "0"
    if kind < 0.06:
        return f"{rng.uniform(-9, 9):.6f}E$1{rng.randint(0, 9)}"  # a $ exponent: 10^16 .. 10^25
    if kind < 0.08:
        return f"{rng.uniform(1.0, 1.7):.8f}E38"  # near the six-byte real's largest value
    return f"{rng.uniform(-1, 1) * scale:.{rng.randint(0, 12)}f}"


def sample_text(rng, n, size=None, line_end="\r\n"):
    scale = 10 ** rng.randint(0, 7)
    means = [value_text(rng, scale) for _ in range(n)]
    sds = [f"{abs(rng.gauss(0, 1)) * scale / 10:.10f}" for _ in range(n)]
    if rng.random() < 0.05:
        sds[rng.randrange(n)] = "0"
    corr = [[("1" if i == j else f"{rng.uniform(-1, 1):.10f}") for i in range(n)] for j in range(n)]
    if size is None:
        size = rng.choice([0, 1, 2, 3] + [rng.randint(2, 400)] * 12 + [rng.randint(30000, 65535)])
    lines = [" ".join(means), " ".join(sds)] + [" ".join(line) for line in corr] + [str(size)]
    return (line_end.join(lines) + line_end).encode()


def run_bimixd(folder, n, first, second):
    """BimixD's total bytes, or its exit code (a stop's number)."""
    with open(os.path.join(folder, "a.txt"), "wb") as f:
        f.write(first)
    with open(os.path.join(folder, "b.txt"), "wb") as f:
        f.write(second)
    total = os.path.join(folder, "t.txt")
    if os.path.exists(total):
        os.unlink(total)
    done = subprocess.run([BIMIXD, str(n), "a.txt", "b.txt", "t.txt"], cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    if done.returncode != 0:
        return done.returncode
    with open(total, "rb") as f:
        return f.read()


def run_pool(folder, texts, decimals=10, within=False):
    names = []
    for k, text in enumerate(texts):
        names.append(os.path.join(folder, f"s{k}.txt"))
        with open(names[-1], "wb") as f:
            f.write(text)
    done = subprocess.run([BIMIX_POOL, "-d", str(decimals)] + (["--within"] if within else []) + names,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return done.returncode, done.stdout, names


def library_pair(n, first, second):
    try:
        return bimix.format(bimix.pool_pair(bimix.read(content=first, n=n), bimix.read(content=second, n=n)))
    except bimix.ArithmeticFault as fault:
        return fault.number


def test_pool_pair_writes_the_bytes_of_bimixd(tmp_path):
    rng = random.Random(SEED)
    stops = 0
    for case in range(2000):
        n = rng.randint(1, 4)
        first, second = sample_text(rng, n), sample_text(rng, n)
        want = run_bimixd(str(tmp_path), n, first, second)
        got = library_pair(n, first, second)
        stops += isinstance(want, int)
        assert got == want, f"case {case}: n={n}\n{first!r}\n{second!r}"
    assert stops > 100  # the fault cases were met


def test_pool_writes_the_bytes_of_bimix_pool(tmp_path):
    rng = random.Random(SEED + 1)
    for case in range(600):
        n = rng.randint(1, 4)
        k = rng.randint(1, 6)
        decimals = rng.choice([10, 10, 1, 26, rng.randint(1, 26)])
        texts = [sample_text(rng, n, size=rng.randint(1, 10**rng.randint(1, 12))) for _ in range(k)]
        # A quarter of the cases: the pooled within-group statistics.
        statistics = "within" if case % 4 == 3 else "joined"
        code, want, names = run_pool(str(tmp_path), texts, decimals, within=statistics == "within")
        if code != 0:
            with pytest.raises((bimix.NoSpreadError, bimix.BadSizeError)):
                bimix.pool(names, decimals, statistics=statistics)
            continue
        # Paths, bytes and samples read first give the same bytes.
        source = [names, map(memoryview, texts), [bimix.read(content=t) for t in texts]][case % 3]
        got = bimix.pool(iter(source), decimals, statistics=statistics)
        assert bimix.format(got) == want, f"case {case}: k={k} n={n} decimals={decimals} {statistics}"
        assert got.size == sum(int(t.split()[-1]) for t in texts)


def test_values_are_exact():
    sample = bimix.read(content=b" 0.1 1E$10\r\n 2.50 -3\r\n 1 -0.25\r\n -.25 1\r\n 7\r\n")
    assert sample.exact_means == (Fraction(1, 10), Fraction(10**16))
    assert sample.exact_sds == (Fraction(5, 2), Fraction(-3))
    assert sample.exact_corr == ((1, Fraction(-1, 4)), (Fraction(-1, 4), 1))
    assert sample.size == 7 and sample.size16 == 7
    assert sample.means.tolist() == [0.1, 1e16] and sample.corr.shape == (2, 2)
    assert sample.bits_means[0] == bytes.fromhex("7dcdcccccc4c")
    pooled = bimix.pool([sample, sample], decimals=3)
    assert pooled.exact_means == (Decimal("0.100"), Decimal("10000000000000000.000"))
    assert pooled.size == 14


def test_a_value_beyond_the_six_byte_range_fails_only_in_its_six_byte_view():
    sample = bimix.read(content=b" 1E39\r\n 1\r\n 1\r\n 5\r\n", n=1)
    assert sample.exact_means == (Fraction(10**39),)
    with pytest.raises(bimix.ArithmeticFault) as fault:
        sample.bits_means
    assert fault.value.number == 205
    with pytest.raises(bimix.ArithmeticFault) as fault:
        bimix.pool_pair(sample, sample)
    assert fault.value.number == 205
    assert bimix.pool([sample, sample]).size == 10


@pytest.mark.parametrize("text, n, error, number, line, column", [
    (b" 1.5\r\n 2.5x\r\n 1\r\n 3\r\n", 1, bimix.BadNumberError, 106, 2, 2),
    (b" 1\n 2 1\r\r 3", 1, bimix.NotEnoughElementsError, 0, 3, 1),  # an empty line ends the data (on line 3: an LF ends a line)
    (b" 1 2\x1a 1 3", 1, bimix.NotEnoughElementsError, 0, 1, 5),     # so does Ctrl-Z
    (b" 1 2 1 3", 501, bimix.ArgumentError, 0, 0, 0),
    (b" 1E5000 2 1 3", 1, bimix.BadNumberError, 106, 1, 2),          # beyond the 80-bit range
])
def test_reading_errors_raise_with_their_number_and_place(text, n, error, number, line, column):
    with pytest.raises(error) as raised:
        bimix.read(content=text, n=n)
    assert (raised.value.number, raised.value.line, raised.value.column) == (number, line, column)


def test_file_errors_carry_the_systems_number(tmp_path):
    with pytest.raises(bimix.FileError) as raised:
        bimix.read(tmp_path / "missing.txt", 1)
    assert raised.value.number == 2
    with pytest.raises(bimix.FileError) as raised:
        bimix.pool([str(tmp_path / "missing.txt")])
    assert raised.value.number == 2 and raised.value.file.endswith("missing.txt")
    sample = bimix.read(content=b" 1 2 1 3", n=1)
    with pytest.raises(bimix.FileError) as raised:
        bimix.write(tmp_path / "no" / "folder" / "t.txt", bimix.pool_pair(sample, sample))
    assert raised.value.number == 2


def test_pooling_errors_raise_with_their_numbers():
    one = bimix.read(content=b" 1 0 1 1", n=1)
    with pytest.raises(bimix.BadSizeError):
        bimix.pool([one])  # a total of 1
    with pytest.raises(bimix.BadSizeError) as raised:
        bimix.pool([memoryview(b" 1 0 1 2.5")])
    assert raised.value.element == 4
    flat = b" 1 1 1 0 1 0 0 1 4"
    with pytest.raises(bimix.NoSpreadError) as raised:
        bimix.pool([memoryview(flat), memoryview(flat)])
    assert raised.value.variable == 2
    with pytest.raises(bimix.ArgumentError):
        bimix.pool([memoryview(flat)], decimals=27)
    zero = bimix.read(content=b" 1 2 1 0", n=1)
    with pytest.raises(bimix.ArithmeticFault) as raised:
        bimix.pool_pair(zero, zero)
    assert raised.value.number == 207
    with pytest.raises(bimix.ArithmeticFault) as raised:
        bimix.pool_pair(zero, bimix.read(content=b" 3 1 1 5", n=1))  # x / 0 in the first sample's deviation
    assert raised.value.number == 200
    big = bimix.read(content=b" 1 2 1 40000", n=1)
    with pytest.raises(bimix.ArithmeticFault) as raised:
        bimix.pool_pair(big, big)
    assert raised.value.number == 215


def test_write_replaces_a_file_with_the_programs_bytes(tmp_path):
    a = bimix.read(content=sample_text(random.Random(5), 3, size=20))
    target = tmp_path / "total.txt"
    target.write_bytes(b"the earlier totals")
    bimix.write(target, bimix.pool_pair(a, a))
    assert target.read_bytes() == bimix.format(bimix.pool_pair(a, a))
    assert sorted(os.listdir(tmp_path)) == ["total.txt"]


def test_two_threads_writing_two_outputs_at_once_each_get_their_bytes(tmp_path):
    rng = random.Random(SEED + 3)
    rounds = [[bimix.pool_pair(*(bimix.read(content=sample_text(rng, 40, size=rng.randint(2, 400))) for _ in range(2)))
               for _ in range(30)] for _ in range(2)]
    expected = [[bimix.format(totals) for totals in slot] for slot in rounds]
    failures = [[], []]

    def work(slot):
        target = tmp_path / f"total{slot}.txt"
        for k, totals in enumerate(rounds[slot]):
            bimix.write(target, totals)
            if target.read_bytes() != expected[slot][k]:
                failures[slot].append(k)

    threads = [threading.Thread(target=work, args=(slot,)) for slot in (0, 1)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == [[], []]
    assert sorted(os.listdir(tmp_path)) == ["total0.txt", "total1.txt"]


def test_two_threads_pooling_at_once_give_what_one_gives():
    rng = random.Random(SEED + 2)
    cases = []
    for _ in range(150):
        n = rng.randint(1, 8)
        cases.append((n, sample_text(rng, n), sample_text(rng, n)))
    exact = [[sample_text(rng, 5, size=rng.randint(2, 10**9)) for _ in range(5)] for _ in range(40)]
    alone = ([library_pair(*c) for c in cases], [bimix.format(bimix.pool(map(memoryview, texts))) for texts in exact])
    results = [None, None]

    def work(slot):
        results[slot] = ([library_pair(*c) for c in cases], [bimix.format(bimix.pool(map(memoryview, texts)))
                                                             for texts in exact])

    threads = [threading.Thread(target=work, args=(slot,)) for slot in (0, 1)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results[0] == alone and results[1] == alone
