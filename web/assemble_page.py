#!/usr/bin/env python3
"""Puts the page together as one file that works from a local folder:
index.html with its style, the core module (bimix-core.js and its code
bimix-core.wasm, embedded in base64 as BimixCoreWasm) and its script inlined,
and a Content-Security-Policy that allows exactly these (by their hashes) and
nothing from anywhere else.

    assemble_page.py WEB_SOURCE_DIR CORE_JS CORE_WASM OUTPUT_HTML
"""
import base64
import hashlib
import sys


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def main():
    source, core_path, wasm_path, output = sys.argv[1:5]
    page = open(f"{source}/index.html", encoding="utf-8").read()
    style = open(f"{source}/bimix.css", encoding="utf-8").read()
    script = open(f"{source}/bimix.js", encoding="utf-8").read()
    wasm = base64.b64encode(open(wasm_path, "rb").read()).decode("ascii")
    core = f'globalThis.BimixCoreWasm = "{wasm}";\n' + open(core_path, encoding="utf-8").read()
    for text in (style, script, core):
        if "</script" in text or "</style" in text:
            sys.exit("assemble_page: a closing tag inside an inlined text")
    # No request of any kind; scripts and the style only as inlined here;
    # 'wasm-unsafe-eval' lets the module be compiled; blob: for the download.
    policy = "; ".join([
        "default-src 'none'",
        f"script-src {digest(core)} {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "img-src 'none'",
        "connect-src 'none'",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    for mark, text in (("@CSP@", policy), ("@STYLE@", style), ("@CORE@", core), ("@SCRIPT@", script)):
        if page.count(mark) != 1:
            sys.exit(f"assemble_page: {mark} must appear once in index.html")
        page = page.replace(mark, text)
    with open(output, "w", encoding="utf-8") as out:
        out.write(page)


if __name__ == "__main__":
    main()
