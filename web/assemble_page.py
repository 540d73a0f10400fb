#!/usr/bin/env python3
"""Puts the page together as one file that works from a local folder:
index.html with its style, the module's code (bimix-core.wasm, in base64 in
a data block), the example files (a data block), and two scripts made of the
small modules of web/js:

  the engine  the module's loader (bimix-core.js) and the modules that run
              the library's calls; the page also makes its worker from this
              script's own text
  the page    the modules of what the page shows and does

and a Content-Security-Policy that allows exactly these scripts (by their
hashes), the style, the module's compilation and the worker made from the
engine's text (blob:), and nothing from anywhere else.

    assemble_page.py WEB_SOURCE_DIR CORE_JS CORE_WASM EXAMPLES_DIR OUTPUT_HTML
"""
import base64
import hashlib
import json
import re
import sys
from pathlib import Path

ENGINE = ["core.js", "engine.js", "runner.js"]
PAGE = ["views.js", "forms.js", "samples.js", "tables.js", "pooling.js", "page.js"]
EXAMPLES = ["sample1.txt", "sample2.txt"]


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def joined(folder, names):
    return "\n".join((folder / name).read_text(encoding="utf-8") for name in names)


def main():
    source, core_path, wasm_path, examples_dir, output = sys.argv[1:6]
    source = Path(source)
    page = (source / "index.html").read_text(encoding="utf-8")
    style = (source / "bimix.css").read_text(encoding="utf-8")
    engine = Path(core_path).read_text(encoding="utf-8") + "\n" + joined(source / "js", ENGINE)
    script = joined(source / "js", PAGE)
    wasm = base64.b64encode(Path(wasm_path).read_bytes()).decode("ascii")
    examples = json.dumps([{"name": name, "base64": base64.b64encode((Path(examples_dir) / name).read_bytes()).decode()}
                           for name in EXAMPLES])
    for text in (style, engine, script, examples):
        if "</script" in text or "</style" in text:
            sys.exit("assemble_page: a closing tag inside an inlined text")
    # No request of any kind; scripts and the style only as inlined here;
    # 'wasm-unsafe-eval' lets the module be compiled; blob: for the worker
    # made from the engine's own text and for the download.
    policy = "; ".join([
        "default-src 'none'",
        f"script-src {digest(engine)} {digest(script)} 'wasm-unsafe-eval'",
        "worker-src blob:",
        f"style-src {digest(style)}",
        "img-src 'none'",
        "connect-src 'none'",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    marks = (("@CSP@", policy), ("@STYLE@", style), ("@WASM@", wasm), ("@EXAMPLES@", examples),
             ("@ENGINE@", engine), ("@SCRIPT@", script))
    for mark, _ in marks:
        if page.count(mark) != 1:
            sys.exit(f"assemble_page: {mark} must appear once in index.html")
    # One pass over the template, so that no inlined text is searched for the marks.
    table = dict((mark.strip("@"), text) for mark, text in marks)
    page = re.sub(r"@(CSP|STYLE|WASM|EXAMPLES|ENGINE|SCRIPT)@", lambda m: table[m.group(1)], page)
    Path(output).write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
