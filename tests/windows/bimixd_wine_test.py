#!/usr/bin/env python3
"""End to end: BimixD.exe under wine, without a console and in a terminal.

Without a console (a new session, no terminal: the program's console is then
standard error, and standard input answers its questions), each run is made
twice on the same files, once by the Windows program under wine and once by
the Linux program, and the two must agree byte for byte: every file left in
the run folder, the console text (the program's own path apart), standard
output (the stop report's location apart) and the exit code.  Where the
systems differ by design (their error numbers), the Windows outcome is given
here explicitly.

In a terminal (tmux), the dialogue is typed on wine's console: the count and
the names with Backspace and Esc, the overwrite question answered by one key,
and Ctrl-C, which shows ^C and ends the run with 255.

Environment: BIMIX_WINE_RUN (the build's wine wrapper), BIMIX_EXE (BimixD.exe),
BIMIX_HOLDER (file_holder.exe, a second program that holds a file or serves a
named pipe meanwhile), BIMIX_HOST_BIMIXD (the Linux BimixD; without it the
comparisons are skipped), BIMIX_SOURCE (the source tree, for the fixtures).
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

WINE_RUN = os.environ.get("BIMIX_WINE_RUN", "")
EXE = os.environ.get("BIMIX_EXE", "")
HOLDER = os.environ.get("BIMIX_HOLDER", "")
HOST = os.environ.get("BIMIX_HOST_BIMIXD", "")
# Under CI a missing tool or build fails its test group instead of skipping it,
# so that a clean machine cannot quietly drop the group.
IN_CI = bool(os.environ.get("CI"))


def skip_or_fail(test, reason):
    if IN_CI:
        test.fail(reason + " (CI is set, so this is a failure)")
    test.skipTest(reason)
SOURCE = os.environ.get("BIMIX_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))

REPORT = re.compile(rb"^Runtime error (\d\d\d) at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")


def fixture(name):
    folders = [os.path.join(SOURCE, "tests", "fixtures", "e2e"), os.path.join(SOURCE, "examples")]
    for folder in folders:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                return f.read()
    raise FileNotFoundError(name)


def wine_path(path):
    """The name wine gives a file of the host: drive Z: is the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


PAIR = {"a.txt": fixture("pair_first.txt"), "b.txt": fixture("pair_second.txt")}
OLD = b"the earlier totals, which must survive\r\n"


def setUpModule():
    """Wine's server is started once, in a session of its own, and kept for a
    while after its last program: a run then does not wait for a new server
    (about a second each), and the end of one terminal's session in tmux does
    not take the server down under the next run."""
    if not (WINE_RUN and EXE):
        return
    subprocess.run([WINE_RUN, "cmd", "/c", "exit"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, start_new_session=True, timeout=120)
    prefix = os.path.join(os.path.dirname(WINE_RUN), "wineprefix")
    subprocess.run(["wineserver", "-p30"], env=dict(os.environ, WINEPREFIX=prefix), start_new_session=True)


class Run:
    def __init__(self, exit_code, stdout, console, files):
        self.exit = exit_code
        self.stdout = stdout
        self.console = console
        self.files = files

    def __repr__(self):
        return "exit %d, stdout %r, console %r, files %r" % (
            self.exit, self.stdout[:200], self.console[:400], sorted(self.files))


def lay(folder, files):
    for name, content in files.items():
        path = os.path.join(folder, name)
        if content is None:
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)


def gather(folder):
    found = {}
    for root, dirs, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
        for name in dirs:
            found[os.path.relpath(os.path.join(root, name), folder) + "/"] = None
    return found


def run(command, program_text, args, files, stdin=b""):
    """One run in a fresh folder, in a new session without a terminal."""
    folder = tempfile.mkdtemp(prefix="bimix-wine-")
    try:
        lay(folder, files)
        done = subprocess.run(command + args, cwd=folder, input=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True, timeout=60)
        console = done.stderr.replace(b"\r\n", b"\n").replace(program_text.encode(), b"{PROG}")
        return Run(done.returncode, done.stdout, console, gather(folder))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_windows(args, files, stdin=b""):
    return run([WINE_RUN, EXE], wine_path(EXE), args, files, stdin)


def run_windows_in(folder, args, stdin=b""):
    """One run of the Windows program in folder as it is: exit code, standard
    output and console text."""
    done = subprocess.run([WINE_RUN, EXE] + args, cwd=folder, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, start_new_session=True, timeout=60)
    return done.returncode, done.stdout, done.stderr.replace(b"\r\n", b"\n")


class Holder:
    """file_holder.exe, running beside the program until it is closed."""

    def __init__(self, folder, *args):
        self.process = subprocess.Popen([WINE_RUN, HOLDER] + list(args), cwd=folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        line = self.process.stdout.readline()
        if line.strip() != b"ready":
            self.process.kill()
            raise AssertionError("file_holder %r: %r %r" % (args, line, self.process.stderr.read()))

    def close(self, seconds=30):
        self.process.stdin.close()
        code = self.process.wait(timeout=seconds)
        errors = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return code, errors


def run_linux(args, files, stdin=b""):
    return run([HOST], os.path.realpath(HOST), args, files, stdin)


def same_outcome(test, args, files, stdin=b""):
    """Runs both programs; they must agree on everything."""
    win = run_windows(args, files, stdin)
    lin = run_linux(args, files, stdin)
    what = "%r with stdin %r" % (args, stdin[:60])
    test.assertEqual(win.exit, lin.exit, what + "\n" + repr(win))
    test.assertEqual(win.console, lin.console, what)
    test.assertEqual(win.files, lin.files, what)
    win_report, lin_report = REPORT.match(win.stdout), REPORT.match(lin.stdout)
    if lin_report:
        test.assertTrue(win_report, what + ": " + repr(win.stdout))
        test.assertEqual(win_report.group(1), lin_report.group(1), what)
    else:
        test.assertEqual(win.stdout, lin.stdout, what)
    return win


@unittest.skipUnless(WINE_RUN and EXE, "no Windows build given")
class SameAsLinux(unittest.TestCase):
    """The same runs by both programs, which must agree byte for byte."""

    def setUp(self):
        if not HOST:
            skip_or_fail(self, "no Linux build given (BIMIX_HOST_BIMIXD)")

    def test_totals_of_the_fixtures(self):
        cases = [
            (["2", "a.txt", "b.txt", "t.txt"], PAIR),
            (["3", "sample1.txt", "sample2.txt", "t.txt"],
             {"sample1.txt": fixture("sample1.txt"), "sample2.txt": fixture("sample2.txt")}),
            # Fifty variables, the second input replaced by the totals.
            (["50", "a.txt", "b.txt", "b.txt", "y"],
             {"a.txt": fixture("wide_first.txt"), "b.txt": fixture("wide_second.txt")}),
            (["0", "a.txt", "b.txt", "t.txt"], {"a.txt": b"5\r\n", "b.txt": b"7"}),
            # Names with blanks and beyond ASCII are one parameter each, as given.
            (["2", "a b.txt", "\u00e4.txt", "t \u00f6.txt"],
             {"a b.txt": PAIR["a.txt"], "\u00e4.txt": PAIR["b.txt"]}),
        ]
        for args, files in cases:
            win = same_outcome(self, args, files)
            self.assertEqual(win.exit, 0, args)
        self.assertEqual(run_windows(*cases[0][:2]).files["t.txt"], fixture("pair_total.txt"))

    def test_the_count_parameter(self):
        for count in ["+2", "$2", "12x", "abc", "+", "$", "-$", "51", "-1", "70000", "99999999999", "2147483648"]:
            same_outcome(self, [count, "a.txt", "b.txt", "t.txt"], dict(PAIR, **{"t.txt": OLD}))

    def test_every_stop_of_its_own_leaves_the_output_as_it_was(self):
        short = {"a.txt": b"1 2\r\n3 4\r\n1 0.5\r\n0.5 1\r\n10\r\n", "b.txt": PAIR["b.txt"], "t.txt": OLD}
        cases = [
            (["2", "missing.txt", "b.txt", "t.txt", "y"], dict(PAIR, **{"t.txt": OLD})),
            (["2", "a.txt", "missing/b.txt", "t.txt", "y"], dict(PAIR, **{"t.txt": OLD})),
            (["2", "a.txt", "b.txt", "t.txt", "n"], dict(PAIR, **{"t.txt": OLD})),
            (["2", "a.txt", "b.txt", "t.txt", "N"], dict(PAIR, **{"t.txt": OLD})),
            (["3", "a.txt", "b.txt", "t.txt", "y"], short),
            (["2", "a.txt", "b.txt", "t.txt", "y"], dict(PAIR, **{"a.txt": b"1 2 3,5", "t.txt": OLD})),
            (["1", "a.txt", "b.txt", "t.txt", "y"], {"a.txt": b"1E39 1 1 5", "b.txt": b"1 1 1 5", "t.txt": OLD}),
            # An input that is a folder does not exist as a file.
            (["2", "folder", "b.txt", "t.txt", "y"], dict(PAIR, **{"folder": None, "t.txt": OLD})),
        ]
        for args, files in cases:
            win = same_outcome(self, args, files)
            self.assertEqual(win.files["t.txt"], OLD, args)

    def test_the_dialogue_on_standard_input(self):
        typed = b"2\r\na.txt\r\nb.txt\r\nt.txt\r\n"
        cases = [
            ([], PAIR, typed),
            ([], dict(PAIR, **{"t.txt": OLD}), typed + b"y"),
            ([], dict(PAIR, **{"t.txt": OLD}), typed + b"n"),
            # Six parameters: the answer comes from the console all the same.
            (["2", "a.txt", "b.txt", "t.txt", "y", "more"], dict(PAIR, **{"t.txt": OLD}), b"n"),
            ([], PAIR, b"   \r\n\r\n  2 and more\r\na.txt\r\nb.txt\r\nt.txt\r\n"),
            ([], PAIR, b"12x\r\n"),
            ([], PAIR, b"2\r\na.txt\r\n"),  # the input ends before the second name
            # The first sample from standard input itself, after the dialogue.
            ([], {"b.txt": PAIR["b.txt"]}, b"2\r\n\r\nb.txt\r\nt.txt\r\n" + PAIR["a.txt"]),
        ]
        for args, files, stdin in cases:
            same_outcome(self, args, files, stdin)

    def test_totals_to_standard_output_byte_for_byte(self):
        win = same_outcome(self, ["2", "a.txt", "b.txt"], PAIR, b"\r\ny")
        self.assertEqual(win.stdout, fixture("pair_total.txt"))


@unittest.skipUnless(WINE_RUN and EXE, "no Windows build given")
class WindowsOwn(unittest.TestCase):
    """What differs by design: the system's own error numbers."""

    def test_a_failed_create_gives_the_systems_code_and_keeps_everything(self):
        cases = [
            (["2", "a.txt", "b.txt", "folder", "y"], dict(PAIR, **{"folder": None}), 5),
            (["2", "a.txt", "b.txt", "missing\\t.txt"], PAIR, 3),
            (["2", "a.txt", "b.txt", "bad\x01name.txt"], PAIR, 123),
        ]
        for args, files, number in cases:
            win = run_windows(args, files)
            self.assertEqual(win.exit, number, repr(win))
            match = REPORT.match(win.stdout)
            self.assertTrue(match and int(match.group(1)) == number, repr(win))
            self.assertEqual(win.console, b"", repr(win))
            expected = {name: content for name, content in files.items() if content is not None}
            expected.update({name + "/": None for name, content in files.items() if content is None})
            self.assertEqual(win.files, expected, args)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="bimix-wine-own-")
        lay(self.folder, PAIR)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def content(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def names(self):
        return sorted(os.path.relpath(os.path.join(root, name), self.folder)
                      for root, dirs, names in os.walk(self.folder) for name in names)

    def test_a_symbolic_link_stays_and_the_file_it_leads_to_is_written(self):
        lay(self.folder, {"keep/real.txt": b"precious\r\n"})
        os.symlink("keep/real.txt", self.path("o.txt"))
        code, stdout, console = run_windows_in(self.folder, ["2", "a.txt", "b.txt", "o.txt", "y"])
        self.assertEqual((code, stdout), (0, b""), console)
        self.assertTrue(os.path.islink(self.path("o.txt")))
        self.assertEqual(os.readlink(self.path("o.txt")), "keep/real.txt")
        self.assertEqual(self.content("keep/real.txt"), fixture("pair_total.txt"))
        self.assertEqual(self.names(), ["a.txt", "b.txt", "keep/real.txt", "o.txt"])

    def test_a_file_held_open_for_reading_and_writing_is_rewritten_in_place(self):
        lay(self.folder, {"t.txt": OLD})
        holder = Holder(self.folder, "hold", "t.txt")
        try:
            code, stdout, console = run_windows_in(self.folder, ["2", "a.txt", "b.txt", "t.txt", "y"])
        finally:
            self.assertEqual(holder.close(), (0, b""))
        self.assertEqual((code, stdout), (0, b""), console)
        self.assertEqual(self.content("t.txt"), fixture("pair_total.txt"))
        self.assertEqual(self.names(), ["a.txt", "b.txt", "t.txt"])

    def test_named_pipes_of_one_instance_as_input_and_as_output(self):
        pipe = "\\\\.\\pipe\\bimix-test-%d" % os.getpid()
        holder = Holder(self.folder, "give", pipe, "a.txt")
        try:
            code, stdout, console = run_windows_in(self.folder, ["2", pipe, "b.txt", "t.txt"])
        finally:
            self.assertEqual(holder.close(), (0, b""))
        self.assertEqual((code, stdout), (0, b""), console)
        self.assertEqual(self.content("t.txt"), fixture("pair_total.txt"))
        holder = Holder(self.folder, "take", pipe, "got.txt")
        try:
            code, stdout, console = run_windows_in(self.folder, ["2", "a.txt", "b.txt", pipe, "y"])
        finally:
            self.assertEqual(holder.close(), (0, b""))
        self.assertEqual((code, stdout), (0, b""), console)
        self.assertEqual(self.content("got.txt"), fixture("pair_total.txt"))

    def test_a_name_too_long_is_reported_as_a_path_not_found(self):
        # A full name beyond the system's 32,767 units: the system's code for
        # it, 206, would read as the arithmetic underflow.
        deep = self.folder
        while len(deep) < 250:
            deep = os.path.join(deep, "d" * min(60, 250 - len(deep)))
        lay(deep, PAIR)
        code, stdout, console = run_windows_in(deep, ["2", "a.txt", "b.txt", "x" * 32600])
        self.assertEqual(code, 3, console)
        self.assertTrue(REPORT.match(stdout) and REPORT.match(stdout).group(1) == b"003", stdout)

    def test_the_programs_declare_that_they_take_long_names(self):
        with open(EXE, "rb") as f:
            self.assertTrue(b"<ws2:longPathAware>true</ws2:longPathAware>" in f.read(), "no manifest")

    def test_the_messages_name_the_program_as_windows_shows_it(self):
        win = run_windows(["2", "a.txt", "missing.txt"], PAIR)
        self.assertEqual(win.exit, 0)
        self.assertEqual(win.console, b"\ninput-file\n{PROG}\\missing.txt\ndoes not exist!\n(program stopped)\n")


class Tmux:
    """A program on a terminal of its own, in a tmux session."""

    def __init__(self, folder, args, feed=None):
        self.name = "bimix-wine-%d" % os.getpid()
        self.folder = folder
        script = os.path.join(folder, ".run.sh")
        with open(script, "w") as f:
            # The shell keeps a handler of its own for SIGINT, so that Ctrl-C
            # reaches the program and not the script (an ignored SIGINT would
            # be inherited).
            # feed: a command whose output is the program's standard input,
            # through a FIFO, so that the shell waits for the program alone.
            f.write("#!/bin/sh\ntrap 'true' INT\n")
            if feed:
                f.write("mkfifo .feed\n%s > .feed &\nfeeder=$!\n" % feed)
            f.write("%s %s %s %s > .stdout\necho $? > .exit\n" % (
                WINE_RUN, EXE, " ".join("'%s'" % a for a in args), "< .feed" if feed else ""))
            if feed:
                f.write("kill $feeder\n")
            f.write("sleep 60\n")
        os.chmod(script, 0o755)
        subprocess.run(["tmux", "kill-session", "-t", self.name], stderr=subprocess.DEVNULL)
        subprocess.run(["tmux", "new-session", "-d", "-s", self.name, "-x", "100", "-y", "40", "-c", folder, script],
                       check=True)

    def screen(self, joined=False):
        # joined: a line that the terminal wrapped is one line.
        return subprocess.run(["tmux", "capture-pane", "-p"] + (["-J"] if joined else []) + ["-t", self.name],
                              stdout=subprocess.PIPE, check=True).stdout.decode("utf-8", "replace")

    def wait_for(self, text, seconds=20):
        text = text.rstrip()  # the screen has no trailing blanks
        end = time.time() + seconds
        while time.time() < end:
            if text in self.screen():
                # The read that follows the text begins a moment later; keys
                # typed before it would meet wine's console in its ordinary
                # mode, which edits them as a line of its own and keeps them
                # from the program's read (Windows keeps them for the read).
                time.sleep(0.4)
                return
            time.sleep(0.1)
        raise AssertionError("%r never appeared on the screen:\n%s" % (text, self.screen()))

    def keys(self, *keys):
        subprocess.run(["tmux", "send-keys", "-t", self.name] + list(keys), check=True)

    def exit_code(self, seconds=20):
        path = os.path.join(self.folder, ".exit")
        end = time.time() + seconds
        while time.time() < end:
            if os.path.exists(path) and os.path.getsize(path) > 0:
                with open(path) as f:
                    return int(f.read())
            time.sleep(0.1)
        raise AssertionError("the program did not end:\n" + self.screen())

    def close(self):
        subprocess.run(["tmux", "kill-session", "-t", self.name], stderr=subprocess.DEVNULL)


@unittest.skipUnless(WINE_RUN and EXE, "no Windows build given")
class ConsoleDialogue(unittest.TestCase):
    """The dialogue typed on the console.  Wine's console in a terminal differs
    from Windows' in ways the program allows for: Ctrl-C reaches it as the
    control event, not as the character 3 of a read, and Esc as a key without
    a character; both are the same to the dialogue.  The tests allow for one
    more: keys typed before a read has begun are taken by wine's console as a
    line of its own, so each key is typed once its prompt is shown and the read
    has begun."""

    def setUp(self):
        if not shutil.which("tmux"):
            skip_or_fail(self, "no tmux, the terminal these tests type on")
        self.folder = tempfile.mkdtemp(prefix="bimix-wine-console-")
        lay(self.folder, dict(PAIR, **{"t.txt": OLD}))
        self.session = None

    def tearDown(self):
        if self.session:
            self.session.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, *args, feed=None):
        self.session = Tmux(self.folder, list(args), feed)
        return self.session

    def test_a_long_line_shows_every_character_whole(self):
        # 3,000 bytes of two-byte characters: the console's blocks of 2,048
        # bytes end inside one of them.
        # The name is written as one piece: the "x" in front puts its byte
        # 2,048 in the middle of a character.
        name = "x" + "\u03b1" * 1500
        s = self.start("2", name, "b.txt", "t.txt")
        self.assertEqual(s.exit_code(), 0)
        # Wine's console breaks the long line itself.
        screen = s.screen(joined=True).replace("\n", "")
        self.assertIn("\\" + name + "does not exist!", screen)
        self.assertNotIn("\u00ce", screen)

    def test_typed_count_and_names_with_backspace_esc_and_the_overwrite_key(self):
        s = self.start()
        s.wait_for("Number of variables             = ")
        s.keys("3", "BSpace", "2", "Enter")
        s.wait_for("input file correlation matrix 1 = ")
        s.keys("wrong name", "Escape")
        # A terminal sends Esc as the byte ESC: only with a pause after it is it
        # told from the start of the next key's sequence (Alt and a letter).
        time.sleep(0.4)
        s.keys("a.txtx", "BSpace", "Enter")
        s.wait_for("input file correlation matrix 2 = ")
        s.keys("b.txt", "Enter")
        s.wait_for("output correlation matrix total = ")
        s.keys("t.txt", "Enter")
        s.wait_for("exists already. Overwrite? (Y/N) ")
        s.keys("y")  # one key, no Enter
        self.assertEqual(s.exit_code(), 0)
        screen = s.screen()
        self.assertIn("Number of variables             = 2\n", screen)
        self.assertIn("input file correlation matrix 1 = a.txt\n", screen)
        self.assertIn("{}\\t.txt\n".format(wine_path(EXE)), screen)
        self.assertIn("BimixD finished.", screen)
        self.assertNotIn("wrong name", screen)
        with open(os.path.join(self.folder, "t.txt"), "rb") as f:
            self.assertEqual(f.read(), fixture("pair_total.txt"))

    def test_n_at_the_question_stops_and_keeps_the_file(self):
        s = self.start("2", "a.txt", "b.txt", "t.txt")
        s.wait_for("exists already. Overwrite? (Y/N) ")
        s.keys("n")
        self.assertEqual(s.exit_code(), 0)
        self.assertIn("(program stopped)", s.screen())
        with open(os.path.join(self.folder, "t.txt"), "rb") as f:
            self.assertEqual(f.read(), OLD)

    def test_ctrl_c_shows_the_break_and_ends_with_255(self):
        # At a prompt with a half-typed line, and at the overwrite question.
        for args, prompt, typed in [((), "Number of variables             = ", ["1"]),
                                    (("2", "a.txt", "b.txt", "t.txt"), "Overwrite? (Y/N) ", [])]:
            s = self.start(*args)
            s.wait_for(prompt)
            if typed:
                s.keys(*typed)
            s.keys("C-c")
            self.assertEqual(s.exit_code(), 255, args)
            self.assertIn("^C", s.screen())
            with open(os.path.join(self.folder, "t.txt"), "rb") as f:
                self.assertEqual(f.read(), OLD)
            with open(os.path.join(self.folder, ".stdout"), "rb") as f:
                self.assertEqual(f.read(), b"")
            s.close()
            os.remove(os.path.join(self.folder, ".exit"))

    def test_ctrl_c_ends_a_write_that_waits_for_a_pipe_nobody_reads(self):
        # Fifty variables, more than the server's buffer takes: the write
        # waits for a reader that never reads, and only the break ends it.
        lay(self.folder, {"w1.txt": fixture("wide_first.txt"), "w2.txt": fixture("wide_second.txt")})
        pipe = "\\\\.\\pipe\\bimix-stall-%d" % os.getpid()
        holder = Holder(self.folder, "stall", pipe)
        try:
            s = self.start("50", "w1.txt", "w2.txt", pipe, "y")
            time.sleep(3)
            s.keys("C-c")
            self.assertEqual(s.exit_code(), 255, s.screen())
            self.assertIn("^C", s.screen())
        finally:
            self.assertEqual(holder.close(), (0, b""))

    def test_ctrl_c_ends_a_read_that_waits_for_a_pipe(self):
        # The first sample comes from standard input, a pipe whose writer
        # ignores Ctrl-C and never writes: only the break can end the read.
        s = self.start("2", "", "b.txt", "new.txt", feed="sh -c \"trap '' INT; exec sleep 100\"")
        time.sleep(2)
        s.keys("C-c")
        self.assertEqual(s.exit_code(), 255)
        self.assertIn("^C", s.screen())
        self.assertFalse(os.path.exists(os.path.join(self.folder, "new.txt")))
        self.assertEqual(sorted(n for n in os.listdir(self.folder) if not n.startswith(".")),
                         ["a.txt", "b.txt", "t.txt"])


if __name__ == "__main__":
    unittest.main()
