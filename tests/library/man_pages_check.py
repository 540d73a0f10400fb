"""The library's manual pages against its header: every function that the
library exports is named by one page of section 3, which gives the header's
own prototype in its SYNOPSIS, the link of every other name of a page leads
to that page, and every page renders without a warning.

    python3 man_pages_check.py BUILT_MAN_FOLDER bimix.h exported_symbols.txt
"""

import gzip
import re
import subprocess
import sys
from pathlib import Path


def prototypes(header_text):
    text = re.sub(r"/\*.*?\*/", " ", header_text, flags=re.S)
    found = {}
    for match in re.finditer(r"^BIMIX_EXPORT\s+([^;]*;)", text, flags=re.M):
        prototype = " ".join(match.group(1).split())
        found[re.search(r"(\w+)\s*\(", prototype).group(1)] = prototype
    return found


def page_names(source):
    line = next(line for line in source.splitlines() if " \\- " in line)
    return line.split(" \\- ")[0].split(", ")


def synopsis_text(source):
    block = source.split(".SH SYNOPSIS\n", 1)[1].split("\n.fi\n", 1)[0]
    lines = []
    for line in block.splitlines():
        if line.startswith(".BI "):
            line = "".join(word.strip('"') for word in re.findall(r'"[^"]*"|\S+', line)[1:])
        elif line.startswith(".B "):
            line = line[3:].strip().strip('"')
        elif line.startswith("."):
            line = ""
        lines.append(re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-"))
    return " ".join(" ".join(lines).split())


def main():
    built, header, exported = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    declared = prototypes(header.read_text())
    symbols = [line.strip() for line in exported.read_text().splitlines() if line.strip() and not line.startswith("#")]
    failures = []
    named = {}
    for page in sorted(built.glob("*.3")):
        source = page.read_text()
        names = page_names(source)
        if names[0] != page.stem:
            failures.append(f"{page.name}: its NAME line begins with {names[0]}")
        synopsis = synopsis_text(source)
        for name in names:
            if name in named:
                failures.append(f"{name} is named by {named[name]} and by {page.name}")
            named[name] = page.name
            if name in declared and declared[name].replace("BIMIX_EXPORT ", "") not in synopsis:
                failures.append(f"{page.name}: the SYNOPSIS does not give bimix.h's [{declared[name]}]")
            if name != page.stem:
                link = built / "links" / f"{name}.3.gz"
                target = gzip.decompress(link.read_bytes()).decode() if link.exists() else None
                if target != f".so man3/{page.name}\n":
                    failures.append(f"{name}: the link {link.name} is [{target}], not a .so to man3/{page.name}")
        warnings = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", str(page)], capture_output=True, text=True)
        if warnings.returncode != 0 or warnings.stderr:
            failures.append(f"{page.name}: groff warns: {warnings.stderr.strip()}")
    for symbol in symbols:
        if symbol not in named:
            failures.append(f"{symbol}: no manual page names it")
    for name in declared:
        if name not in symbols:
            failures.append(f"{name}: declared in bimix.h but not in exported_symbols.txt")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(symbols) - sum(1 for f in failures if 'no manual page' in f)} of {len(symbols)} functions on "
          f"{len(list(built.glob('*.3')))} pages")
    return 1 if failures else 0


sys.exit(main())
