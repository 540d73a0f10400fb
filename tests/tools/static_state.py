#!/usr/bin/env python3
"""No mutable static state in src/ beyond the allowed entries.

    static_state.py --nm NM --objects LIST --allowed src/allowed_statics.txt --root SOURCE_DIR

Reads the object files of every target of src/ (LIST: one line per object,
"SOURCE_DIR<TAB>OBJECT", written by the build) and the symbols each defines
in writable storage, as the linker will place them: the sections .data,
.bss, .tdata and .tbss (ELF; .data.rel.ro is read-only once relocated) and
.data, .bss and .tls (PE).  Such a symbol is a variable that can change
while the program runs: at namespace scope, a class's static member, a
function's local static, thread_local or not, and a const object whose
value is computed at run time.  The compiler decides where each object
goes, so nothing that a comment or a macro says changes the verdict.

Symbols that the compiler or the libraries' headers make (guard variables,
the personality references, std::, boost:: and pybind11::) are not the
project's and are left out.  Every other one must be in the allowed list:
an entry is a line "SOURCE -- reason" and below it, indented, one line for
each symbol of that source that the reason covers.  A listed symbol that a
source compiled here defines no more fails as well, so the list holds only
what is there.  Exits 1 with the list of differences.
"""

import argparse
import os
import re
import subprocess
import sys

ELF_WRITABLE = re.compile(r"^\.(data|bss|tdata|tbss)(\.|$)")
ELF_READ_ONLY = re.compile(r"^\.data\.rel\.ro(\.|$)")
PE_WRITABLE = re.compile(r"^\.(data|bss|tls)(\$|$)")

# What the compiler and the libraries' headers define in writable storage.
NOT_OURS = (
    "std::", "__gnu_cxx::", "__cxxabiv1::", "boost::", "pybind11::",
    "guard variable for ", "typeinfo for ", "typeinfo name for ", "vtable for ", "VTT for ",
    "construction vtable for ", "DW.ref.", "__tls_guard", "__dso_handle", "_GLOBAL__", ".L",
    "__emutls_t.", ".refptr.",
)

# The control variable of a thread_local object where the compiler emulates
# thread-local storage (mingw-w64): the object is the one named after it.
EMULATED_TLS = "__emutls_v."


def demangled(name):
    return subprocess.run(["c++filt", name], capture_output=True, text=True).stdout.strip() or name


def writable(section):
    if ELF_READ_ONLY.match(section):
        return False
    return bool(ELF_WRITABLE.match(section) or PE_WRITABLE.match(section))


def source_of(source_dir, obj):
    """The source file an object of a target in source_dir was compiled from."""
    marker = ".dir" + os.sep
    at = obj.find(marker)
    if at < 0:
        return None
    relative = obj[at + len(marker):]
    if relative.endswith(".obj"):
        relative = relative[:-4]
    elif relative.endswith(".o"):
        relative = relative[:-2]
    # CMake writes ".." of a source outside the target's folder as "__".
    relative = "/".join(".." if part == "__" else part for part in relative.split("/"))
    return os.path.abspath(os.path.join(source_dir, relative))


def symbols(nm, obj):
    """The defined symbols of obj in writable storage."""
    listing = subprocess.run([nm, "-C", "-f", "sysv", "--defined-only", obj], capture_output=True, text=True)
    if listing.returncode != 0:
        sys.exit("static_state: %s could not read %s: %s" % (nm, obj, listing.stderr.strip()))
    found = set()
    for line in listing.stdout.splitlines():
        fields = line.split("|")
        if len(fields) < 7:
            continue
        name, section = fields[0].strip(), fields[6].strip()
        if name.startswith(EMULATED_TLS):
            name = demangled(name[len(EMULATED_TLS):])
        # A name that begins with "." is a section's own symbol (PE) or a
        # compiler's local label.
        if not name or name.startswith(".") or not writable(section) or name.startswith(NOT_OURS):
            continue
        found.add(name)
    return found


def read_allowed(path, root):
    allowed = {}
    source = None
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if line[0] in " \t":
            if source is None:
                sys.exit("static_state: %s:%d: a symbol before its source: %r" % (path, number, line))
            allowed[source].add(line.strip())
            continue
        match = re.match(r"^(\S+)\s+--\s+(\S.*)$", line)
        if not match:
            sys.exit("static_state: %s:%d: not 'SOURCE -- reason': %r" % (path, number, line))
        source = os.path.abspath(os.path.join(root, match.group(1)))
        if source in allowed:
            sys.exit("static_state: %s:%d: %s listed twice" % (path, number, match.group(1)))
        allowed[source] = set()
    return allowed


def self_test(nm, compiler, fixture):
    """The check on a fixture of every kind of static object, compiled as the
    build compiles the sources: exactly those named Mutable* are found."""
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        obj = os.path.join(folder, "fixture.o")
        built = subprocess.run([compiler, "-std=c++20", "-O2", "-fPIC", "-c", fixture, "-o", obj],
                               capture_output=True, text=True)
        if built.returncode != 0:
            sys.exit("static_state: the fixture did not compile: " + built.stderr)
        found = {name.split("::")[-1].split("(")[0] for name in symbols(nm, obj)}
    expected = {"MutableInNamespace", "MutableHidden", "MutableMember", "MutablePerThread", "MutableCalls",
                "MutableComputed"}
    if found != expected:
        print("static_state: the fixture gives %s, not %s" % (sorted(found), sorted(expected)))
        return 1
    print("static_state: the fixture's %d mutable objects found, nothing else" % len(expected))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--nm", required=True)
    parser.add_argument("--objects")
    parser.add_argument("--allowed")
    parser.add_argument("--root", help="the project's source folder")
    parser.add_argument("--self-test", nargs=2, metavar=("COMPILER", "FIXTURE"),
                        help="check the check on a fixture instead")
    args = parser.parse_args()
    if args.self_test:
        return self_test(args.nm, *args.self_test)
    if not (args.objects and args.allowed and args.root):
        parser.error("--objects, --allowed and --root are needed")

    allowed = read_allowed(args.allowed, args.root)
    found = {}
    for line in open(args.objects, encoding="utf-8"):
        line = line.strip()
        if not line:
            continue
        source_dir, _, obj = line.partition("\t")
        if not obj:
            continue
        source = source_of(source_dir, obj)
        if source is None:
            sys.exit("static_state: cannot tell the source of %s" % obj)
        found.setdefault(source, set()).update(symbols(args.nm, obj))

    problems = []
    for source in sorted(found):
        shown = os.path.relpath(source, args.root)
        for name in sorted(found[source] - allowed.get(source, set())):
            problems.append("%s: mutable static state not in %s: %s" % (shown, os.path.basename(args.allowed), name))
        for name in sorted(allowed.get(source, set()) - found[source]):
            problems.append("%s: allowed, but no longer there: %s" % (shown, name))
    for line in problems:
        print(line)
    print("static_state: %d objects of %d sources, %d problems" %
          (sum(1 for _ in open(args.objects)), len(found), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
