"""Running a program on files in a fresh folder, without a terminal, and
collecting what it did: exit code, standard output, standard error and every
file left in the folder."""

import os
import shlex
import shutil
import subprocess
import tempfile


class Outcome:
    def __init__(self, code, stdout, stderr, files):
        self.code = code
        self.stdout = stdout
        self.stderr = stderr
        self.files = files  # name -> bytes, every regular file in the folder

    def __repr__(self):
        return "exit %d, stdout %r, stderr %r" % (self.code, self.stdout[:300], self.stderr[:300])


def runner_words(text):
    """The words of a runner command; a first word that names a file here
    (build-windows/wine-run) is made absolute, as the runs happen elsewhere."""
    words = shlex.split(text) if text else []
    if words and os.sep in words[0] and os.path.exists(words[0]):
        words[0] = os.path.abspath(words[0])
    return words


def run_in_folder(command, files, stdin=None, timeout=120, folder=None):
    """Runs command (a list) in a fresh folder holding files (name -> bytes),
    in a new session, with standard input from stdin (bytes) or /dev/null."""
    own = folder is None
    folder = folder or tempfile.mkdtemp(prefix="bimix-pool-test-")
    try:
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        proc = subprocess.run(command, cwd=folder, input=stdin,
                              stdin=None if stdin is not None else subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              start_new_session=True, timeout=timeout)
        left = {}
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    left[name] = f.read()
        return Outcome(proc.returncode, proc.stdout, proc.stderr, left)
    finally:
        if own:
            shutil.rmtree(folder, ignore_errors=True)


def file_names(count):
    return ["s%03d.txt" % (f + 1) for f in range(count)]
