"""The Python module as Python's users expect it: its values, arguments,
errors, signals, pandas, pickling, paths and installs.  The module is
imported from sys.path (PYTHONPATH names the build's python folder)."""

import copy
import errno
import json
import multiprocessing
import os
import pickle
import signal
import subprocess
import sys
import tempfile
import threading
import time
import warnings
from decimal import Decimal
from fractions import Fraction
from pathlib import Path

import numpy as np
import pytest

import bimix

TWO = b" 1.5 2\r\n 0.5 1\r\n 1 0.3\r\n 0.3 1\r\n 10\r\n"
EXAMPLES = Path(__file__).resolve().parents[2] / "examples"


def two(**changes):
    values = dict(means=[1.5, 2], sds=[0.5, 1], corr=[[1, 0.3], [0.3, 1]], size=10)
    values.update(changes)
    return bimix.SampleStats(**values)


def test_a_value_beyond_binary64_reads_and_fails_only_in_the_six_byte_view():
    sample = bimix.read(content=b" 1E400 2\r\n 1 1\r\n 1 .5\r\n .5 1\r\n 10\r\n", n=2)
    assert sample.means[0] == np.inf and sample.exact_means[0] == Decimal("1E400")
    with pytest.raises(bimix.ArithmeticFault) as raised:
        sample.bits_means
    assert (raised.value.number, raised.value.element, raised.value.column) == (205, 1, 2)
    assert bimix.pool([sample, sample]).exact_means[0] == Decimal("1E400")


def test_a_token_that_is_not_utf8_is_a_bad_number_with_its_bytes():
    with pytest.raises(bimix.BadNumberError) as raised:
        bimix.read(content=b"1 \xa0\r\n", n=1)
    assert raised.value.number == 106 and raised.value.token == b"\xa0"
    assert "\\xA0" in str(raised.value)


def signal_soon(signum):
    """Sends signum to this process every 50 ms from 0.2 s on, until stopped."""
    done = threading.Event()

    def keep_sending():
        if not done.wait(0.2):
            while not done.is_set():
                os.kill(os.getpid(), signum)
                done.wait(0.05)
    threading.Thread(target=keep_sending, daemon=True).start()
    return done


class Stop(Exception):
    pass


@pytest.fixture
def stop_on_usr1():
    raised = []

    def handler(signum, frame):
        if not raised:
            raised.append(signum)
            raise Stop()
    previous = signal.signal(signal.SIGUSR1, handler)
    yield raised
    signal.signal(signal.SIGUSR1, previous)


def test_a_call_waiting_for_a_fifo_gives_up_on_a_signal_handlers_exception(tmp_path, stop_on_usr1):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    sample = bimix.SampleStats([1.5], [0.5], [[1]], 10)
    for call in (lambda: bimix.read(fifo), lambda: bimix.pool([fifo]), lambda: bimix.chain([fifo, fifo]),
                 lambda: bimix.write(fifo, sample)):
        stop_on_usr1.clear()
        done = signal_soon(signal.SIGUSR1)
        try:
            with pytest.raises(Stop):
                call()
        finally:
            done.set()


def test_a_rewrite_waiting_for_another_writers_turn_gives_up_on_a_signal_handlers_exception(tmp_path, stop_on_usr1):
    # The file has a second link, so it is rewritten in place, and another
    # process holds its lock.
    out = tmp_path / "out.txt"
    out.write_bytes(b"earlier")
    os.link(out, tmp_path / "other.txt")
    holder = subprocess.Popen([sys.executable, "-c", "import fcntl, sys, time\nf = open(sys.argv[1], 'r+')\n"
                               "fcntl.lockf(f, fcntl.LOCK_EX)\nprint('held', flush=True)\ntime.sleep(30)\n",
                               str(out)], stdout=subprocess.PIPE)
    try:
        assert holder.stdout.readline() == b"held\n"
        done = signal_soon(signal.SIGUSR1)
        try:
            with pytest.raises(Stop):
                bimix.write(out, bimix.SampleStats([1.5], [0.5], [[1]], 10))
        finally:
            done.set()
    finally:
        holder.kill()
        holder.wait()
    assert (tmp_path / "other.txt").read_bytes() == b"earlier"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["other.txt", "out.txt"]


@pytest.mark.parametrize("call", ["bimix.pool([sys.argv[1]])",
                                  "bimix.write(sys.argv[1], bimix.SampleStats([1.5], [0.5], [[1]], 10))"])
def test_ctrl_c_ends_a_call_waiting_for_a_fifo_with_keyboard_interrupt(tmp_path, call):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    # The first Ctrl-C once the child is past its imports and, most likely,
    # waiting in the call.
    script = (f"import bimix, sys\ntry:\n    print('ready', flush=True)\n    {call}\nexcept KeyboardInterrupt:\n"
              f"    print('interrupted')\n")
    child = subprocess.Popen([sys.executable, "-c", script, str(fifo)], stdout=subprocess.PIPE)
    out = None
    try:
        assert child.stdout.readline() == b"ready\n"
        time.sleep(0.2)
        for _ in range(100):
            child.send_signal(signal.SIGINT)
            try:
                out, _ = child.communicate(timeout=0.1)
                break
            except subprocess.TimeoutExpired:
                pass
    finally:
        child.kill()
        child.wait()
    assert out == b"interrupted\n"


@pytest.mark.parametrize("make, path, error, number", [
    (lambda d: None, "missing.txt", FileNotFoundError, errno.ENOENT),
    (lambda d: (d / "folder").mkdir(), "folder", IsADirectoryError, errno.EISDIR),
    (lambda d: (d / "plain").write_bytes(b"x"), "plain/below.txt", NotADirectoryError, errno.ENOTDIR),
])
def test_file_errors_are_the_oserror_subclass_of_their_errno(tmp_path, make, path, error, number):
    make(tmp_path)
    target = tmp_path / path
    for call in (lambda: bimix.read(target), lambda: bimix.pool([TWO_FILE(tmp_path), target])):
        with pytest.raises(error) as raised:
            call()
        e = raised.value
        assert isinstance(e, bimix.FileError)
        assert (e.errno, e.strerror, e.filename, e.number) == (number, os.strerror(number), target, number)
        assert e.operation in ("open", "read")


def TWO_FILE(folder):
    path = folder / "two.txt"
    path.write_bytes(TWO)
    return path


@pytest.mark.skipif(os.geteuid() == 0, reason="root may read anything")
def test_a_refused_file_is_a_permission_error(tmp_path):
    path = TWO_FILE(tmp_path)
    path.chmod(0)
    with pytest.raises(PermissionError):
        bimix.read(path)


def test_a_full_disk_is_enospc_with_the_programs_number_101():
    if not os.path.exists("/dev/full"):
        pytest.skip("no /dev/full")
    with pytest.raises(OSError) as raised:
        bimix.write("/dev/full", two())
    assert (raised.value.errno, raised.value.number) == (errno.ENOSPC, 101)


def test_arrays_and_attributes_are_read_only():
    sample = bimix.read(content=TWO)
    for array in (sample.means, sample.sds, sample.corr):
        with pytest.raises(ValueError):
            array[0] = 1e6
        with pytest.raises(ValueError):
            array.flags.writeable = True
    for name in ("n", "means", "size", "exact_means", "anything"):
        with pytest.raises(AttributeError):
            setattr(sample, name, 2)
    assert sample.n == 2 and sample.means[0] == 1.5


def test_samples_compare_hash_copy_and_pickle_by_value():
    first, again = bimix.read(content=TWO), bimix.read(content=TWO.replace(b"1.5", b"1.50"))
    assert first == again and hash(first) == hash(again) and len({first, again}) == 1
    assert first != two(size=11) and first != "x"
    tiny = bimix.read(content=b" -4E-11 1\r\n 1 1\r\n 1 .5\r\n .5 1\r\n 3\r\n")
    results = [first, bimix.pool_pair(tiny, tiny), bimix.pool([first, first]), bimix.chain([first, first]),
               bimix.read(content=b" 1E39\r\n 1\r\n 1\r\n 5\r\n", n=1), two(means=[0.1, Fraction(1, 8)])]
    for sample in results:
        for made in (pickle.loads(pickle.dumps(sample)), copy.copy(sample), copy.deepcopy(sample)):
            assert made == sample and hash(made) == hash(sample)
            if sample.n == 2 and sample.exact_means[0] != Decimal("1E39"):
                assert bimix.format(made) == bimix.format(sample)
    assert bimix.format(pickle.loads(pickle.dumps(results[1])))[:15] == b" -0.0000000000 "


def read_in_a_process(path):
    return bimix.read(path)


def test_samples_cross_processes():
    paths = [EXAMPLES / "sample1.txt", EXAMPLES / "sample2.txt"]
    with multiprocessing.get_context("spawn").Pool(2) as workers:
        got = workers.map(read_in_a_process, paths)
    assert got == [bimix.read(p) for p in paths]


def test_the_repr_shows_the_statistics_as_numpy_does():
    text = repr(two())
    assert text.startswith("SampleStats(\n    means=array([1.5, 2. ]),")
    assert "corr=array([[1. , 0.3],\n" in text and text.endswith("size=10)")


def test_every_result_is_a_valid_input_of_every_call():
    a = bimix.read(content=TWO)
    results = [bimix.pool([bimix.pool([a, a]), a]), bimix.pool_pair(bimix.pool([a, a]), a),
               bimix.chain([a, bimix.pool_pair(a, a)]), bimix.pool_pair(bimix.chain([a, a]), a)]
    for result in results:
        for call in (lambda r: bimix.pool([r, a]), lambda r: bimix.pool_pair(r, a), lambda r: bimix.chain([r, a]),
                     bimix.format, lambda r: bimix.check([r])):
            call(result)
    assert results[0].size == 30


@pytest.mark.parametrize("call, error, words", [
    (lambda: bimix.read(content=TWO, n="3"), TypeError, "n must be an int or None"),
    (lambda: bimix.read(content=TWO, n=501), ValueError, "from 0 to 500"),
    (lambda: bimix.read(content=TWO, n=True), TypeError, "not bool"),
    (lambda: bimix.read(3.5), TypeError, "source must be a path"),
    (lambda: bimix.read(), TypeError, "exactly one"),
    (lambda: bimix.format("x"), TypeError, "sample must be a SampleStats, not str"),
    (lambda: bimix.pool_pair(two(), "x"), TypeError, "second must be a SampleStats"),
    (lambda: bimix.pool("a.txt"), TypeError, "give [sample] for one"),
    (lambda: bimix.pool([two()], decimals=27), ValueError, "not 1 to 26"),
    (lambda: bimix.pool([two()], decimals="3"), TypeError, "decimals must be an int"),
    (lambda: bimix.chain([two(), two()], n=51), ValueError, "from 0 to 50"),
    (lambda: bimix.pool([two(), 7]), TypeError, "samples[1] must be a path"),
])
def test_wrong_arguments_name_the_parameter_and_what_it_takes(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)
    assert len(str(raised.value)) < 300


def test_a_sample_is_built_from_numbers_exactly():
    sample = bimix.SampleStats(means=[1, 0.1, Fraction(1, 8), Decimal("2.50")], sds=np.array([1.0, 2, 3, 4]),
                               corr=np.eye(4), size=np.int64(12))
    assert sample.exact_means == (1, Decimal(0.1), Decimal("0.125"), Decimal("2.5"))
    assert sample.exact_means[1] == Decimal("0.1000000000000000055511151231257827021181583404541015625")
    assert sample.size == 12 and sample.n == 4
    # A text's six-byte view is the read stage's; a float's, the float narrowed.
    assert bimix.SampleStats([Decimal("0.1")], [1], [[1]], 2).bits_means == \
        bimix.read(content=b" 0.1\r\n 1\r\n 1\r\n 2\r\n").bits_means
    empty = bimix.SampleStats([], [], [], 5)
    assert empty.n == 0 and empty.corr.shape == (0, 0)


@pytest.mark.parametrize("values, error, words", [
    (dict(sds=[1]), ValueError, "sds has the shape (1,)"),
    (dict(corr=[[1, 0], [0]]), ValueError, "corr"),
    (dict(corr=[1, 0]), ValueError, "corr must have 2 dimensions"),
    (dict(means=[Fraction(1, 3), 1]), ValueError, "means[0] is 1/3, which has no finite decimal expansion"),
    (dict(means=[float("nan"), 1]), ValueError, "means[0] is nan"),
    (dict(means=["1", 2]), TypeError, "means[0] must be a number"),
    (dict(size=[1, 2]), ValueError, "size must be one number"),
    (dict(size=True), TypeError, "size must be a number"),
    (dict(means=[Decimal("1E+5000"), 1]), ValueError, "means[0]: "),
])
def test_a_sample_of_the_wrong_shape_or_values_is_refused_by_name(values, error, words):
    with pytest.raises(error) as raised:
        two(**values)
    assert words in str(raised.value)


def test_samples_to_and_from_pandas():
    pd = pytest.importorskip("pandas")
    sample = bimix.read(EXAMPLES / "sample1.txt")
    frame = sample.to_frame(["height", "weight", "age"])
    assert list(frame.columns) == ["mean", "sd", "height", "weight", "age"]
    assert frame.dtypes.unique().tolist() == [np.float64]
    assert frame.loc["weight", "height"] == sample.corr[1, 0] and frame.attrs["size"] == sample.size
    assert bimix.SampleStats.from_frame(frame) == bimix.SampleStats(sample.means, sample.sds, sample.corr, 40)
    exact = sample.to_frame(["height", "weight", "age"], exact=True)
    assert bimix.SampleStats.from_frame(exact) == sample
    # Series and a DataFrame lined up by their labels, whatever their order.
    means = pd.Series([1.5, 2.0], index=["b", "a"])
    sds = pd.Series([1.0, 0.5], index=["a", "b"])
    corr = pd.DataFrame([[1, 0.3], [0.3, 1]], index=["a", "b"], columns=["a", "b"])
    assert bimix.SampleStats(means, sds, corr, 10) == two(means=[1.5, 2], sds=[0.5, 1])
    with pytest.raises(ValueError, match="labelled"):
        bimix.SampleStats(means, pd.Series([1.0, 2.0], index=["a", "c"]), corr, 10)
    pooled = bimix.pool([EXAMPLES / "sample1.txt", EXAMPLES / "sample2.txt"]).to_frame()
    assert pooled.dtypes.unique().tolist() == [np.float64] and list(pooled.index) == [1, 2, 3]


def test_paths_are_taken_as_open_takes_them(tmp_path):
    path = TWO_FILE(tmp_path)
    want = bimix.read(content=TWO)
    for given in (path, str(path), os.fsencode(path)):
        assert bimix.read(given) == want
    with open(path, "rb") as f:
        assert bimix.read(f) == want
    assert bimix.read(memoryview(TWO)) == bimix.read(bytearray(TWO)) == want
    with pytest.raises(FileNotFoundError):
        bimix.read(b" 1.5 2\r\n")  # bytes are a path, as for open
    with open(path, "r") as f:
        with pytest.raises(TypeError, match="binary mode"):
            bimix.read(f)
    assert bimix.pool([path, memoryview(TWO), want]).size == 30


def test_names_with_a_nul_or_not_utf8(tmp_path):
    target = tmp_path / "out.txt"
    target.write_bytes(b"earlier")
    for call in (lambda: bimix.write(str(target) + "\0.new", two()), lambda: bimix.read(str(target) + "\0x"),
                 lambda: bimix.pool([str(target) + "\0x"]), lambda: bimix.chain([two(), str(target) + "\0"])):
        with pytest.raises(ValueError, match="embedded null byte"):
            call()
    assert target.read_bytes() == b"earlier"
    name = os.fsdecode(os.path.join(os.fsencode(tmp_path), b"caf\xe9.txt"))
    bimix.write(name, two())
    assert bimix.read(name) == bimix.pool([name]) == bimix.read(os.fsencode(name))
    with pytest.raises(FileNotFoundError) as raised:
        bimix.read(name + "x")
    assert raised.value.filename == name + "x" and raised.value.file == name + "x"


def test_pool_honours_a_samples_own_n_and_errors_name_the_sample():
    a2 = bimix.read(content=b" 1 2\r\n 1 1\r\n 1 0\r\n 0 1\r\n 5\r\n 9 9", n=2)
    assert bimix.pool([a2, a2]).n == 2
    with pytest.raises(bimix.BadNumberError) as raised:
        bimix.pool([a2, memoryview(TWO), memoryview(TWO.replace(b"0.5", b"0,5"))])
    assert (raised.value.sample, raised.value.index, raised.value.file) == (3, 2, "")
    assert str(raised.value).startswith("sample 3: line 2, column 2 (byte 10)")


def test_the_count_of_a_file_decides_its_n():
    sixty = b" ".join([b"1"] * 3721) + b"\r\n"
    assert bimix.read(content=sixty).n == 60
    with pytest.raises(bimix.ArgumentError):
        bimix.pool_pair(bimix.read(content=sixty), bimix.read(content=sixty))
    with pytest.raises(bimix.BadCountError) as raised:
        bimix.chain([memoryview(sixty), memoryview(sixty)])
    assert "(n + 1)^2 for a number of variables n from 0 to 50" in str(raised.value)
    with pytest.raises(bimix.BadCountError, match="more than"):
        bimix.read(content=b"1 " * (501 * 501 + 5))


def test_a_total_beyond_65535_warns():
    big = bimix.SampleStats([1], [1], [[1]], 40000)
    with pytest.warns(bimix.BimixWarning, match="exceeds 65535") as caught:
        bimix.pool([big, big])
    assert caught[0].message.code == 1
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(bimix.BimixWarning):
            bimix.pool([big, big])
        bimix.pool([big])


def test_the_check_speaks_the_library_s_lines_and_knows_rounding():
    # x3 = x1 + x2: the true correlation is 0.70710678...; 0.7072 at four
    # decimals is beyond any rounding, 0.70711 only not PSD as written.
    def text(r):
        zero = "0." + "0" * (len(r) - 2)
        rows = [["1", zero, r], [zero, "1", r], [r, r, "1"]]
        return (" 1 2 3\r\n 1 1 1.41421\r\n" + "".join(" " + " ".join(row) + "\r\n" for row in rows)
                + " 20\r\n").encode()
    found = bimix.check([memoryview(text("0.7072"))])
    assert [f.code for f in found] == ["not_psd"]
    assert str(found[0]).startswith("sample 1: ") and found[0].message == str(found[0])
    with pytest.warns(bimix.BimixWarning, match="^sample 1: warning: .*not positive semidefinite"):
        assert bimix.check([memoryview(text("0.70711"))]) == []


def test_pool_takes_only_the_statistics_it_knows():
    with pytest.raises(ValueError, match="'joined' or 'within'"):
        bimix.pool([memoryview(TWO)], statistics="pooled")


def test_import_star_keeps_the_builtin_format():
    space = {}
    exec("from bimix import *", space)
    assert "format" not in space and "read" in space and "SampleStats" in space


def test_help_has_an_example_for_every_call():
    for call in (bimix.read, bimix.pool_pair, bimix.chain, bimix.pool, bimix.check, bimix.format, bimix.write,
                 bimix.SampleStats, bimix.SampleStats.to_frame, bimix.SampleStats.from_frame):
        assert ">>> " in call.__doc__, call.__name__
    assert "N - 1" in bimix.SampleStats.__doc__ and "N - 1" in bimix.__doc__


def test_the_command_line(tmp_path):
    first, second = EXAMPLES / "sample1.txt", EXAMPLES / "sample2.txt"

    def run(*args, stdin=None):
        return subprocess.run([sys.executable, "-m", "bimix", *map(str, args)], input=stdin, capture_output=True)
    pooled = run("pool", first, second, "-d", "4")
    assert pooled.returncode == 0 and pooled.stdout == bimix.format(bimix.pool([first, second], decimals=4))
    shown = run("read", "-", stdin=first.read_bytes())
    assert shown.returncode == 0 and b"n = 3 variables, size 40" in shown.stdout
    assert run("check", first).returncode == 0
    odd = tmp_path / "odd.txt"
    odd.write_bytes(b" 1\r\n -2\r\n 1\r\n 5\r\n")
    checked = run("check", odd)
    assert checked.returncode == 1 and b"a standard deviation below 0" in checked.stdout
    missing = run("read", tmp_path / "missing.txt")
    assert missing.returncode == 1 and missing.stderr.startswith(b"bimix: '") and b"(error 2)" in missing.stderr


LOCATIONS = Path(__file__).resolve().parents[1] / "fixtures" / "locations" / "cases.json"


@pytest.mark.parametrize("case", json.loads(LOCATIONS.read_text()), ids=lambda case: case["name"])
def test_errors_are_placed_as_every_face_places_them(case):
    errors = {"bad_number": bimix.BadNumberError, "not_enough": bimix.NotEnoughElementsError}
    with pytest.raises(errors[case["kind"]]) as raised:
        bimix.read(content=case["content"].encode("latin-1"), n=case["n"])
    e = raised.value
    assert (e.element, e.offset, e.line, e.column, e.ending) == (case["element"], case["offset"], case["line"],
                                                                 case["column"], case.get("ending"))


def test_the_stubs_are_those_of_the_module(tmp_path):
    pytest.importorskip("mypy.stubtest")
    stubs = tmp_path / "stubs" / "bimix"
    stubs.mkdir(parents=True)
    package = Path(bimix.__file__).parent
    for stub in package.glob("*.pyi"):
        (stubs / stub.name).write_bytes(stub.read_bytes())
    env = dict(os.environ, MYPYPATH=str(tmp_path / "stubs"))
    done = subprocess.run([sys.executable, "-m", "mypy.stubtest", "bimix"], capture_output=True, cwd=tmp_path,
                          env=env)
    assert done.returncode == 0, done.stdout.decode() + done.stderr.decode()


def test_pip_says_first_what_the_interpreter_lacks():
    backend = Path(__file__).resolve().parents[2] / "python" / "build"
    script = ("import sys; sys.modules['mesonpy'] = None; sys.path.insert(0, sys.argv[1]); import pip_backend\n"
              "pip_backend.prepare_metadata_for_build_wheel('out')\n")
    done = subprocess.run([sys.executable, "-c", script, str(backend)], capture_output=True)
    assert done.returncode == 1
    assert done.stderr.startswith(f"bimix: {sys.executable} (Python ".encode()) and b"has no mesonpy" in done.stderr


def test_an_install_goes_where_the_interpreter_looks(tmp_path):
    helper = Path(__file__).resolve().parents[2] / "python" / "build" / "site_folder.py"

    def folder(prefix):
        return subprocess.run([sys.executable, str(helper), str(prefix)], capture_output=True, check=True,
                              text=True).stdout.strip()
    import site
    assert folder(site.getuserbase()) == site.getusersitepackages()
    for searched in site.getsitepackages():
        prefix = searched.split("/lib/")[0]
        assert folder(prefix) in site.getsitepackages()
    assert folder(tmp_path).startswith(str(tmp_path) + "/lib/python3")
