#!/usr/bin/env python3
"""Checks that docs/headless.md names every environment setting the code reads.

  check_env_docs.py --root DIR

A setting is read where a source file under src/, platform/ or tools/ calls getenv or
secure_getenv with a string literal, or names an "ORV_..." literal (read through a helper). A
getenv call with anything but a literal must sit in a function listed in HELPERS, whose callers
pass "ORV_..." literals. The names of the page's table are its rows' first cells in backticks.
Prints each unlisted setting (file and line) and exits 1 when there is any.
"""
import argparse
import os
import re
import sys

ROOTS = ("src", "platform", "tools")
SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inc")
LITERAL_CALL = re.compile(r'\b(?:secure_)?getenv\s*\(\s*"([^"]+)"')
ANY_CALL = re.compile(r'\b(?:secure_)?getenv\s*\((?!\s*")\s*([^)\s][^)]*)\)')
ORV_LITERAL = re.compile(r'"(ORV_[A-Z0-9_]+)"')
ROW = re.compile(r"^\|\s*`([A-Za-z_][A-Za-z0-9_]*)`\s*\|")
# Files whose getenv call takes a name its callers give (as "ORV_..." literals).
HELPERS = {"platform/xinput/xinput.cpp"}


def documented(page):
    names = set()
    with open(page, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line)
            if m:
                names.add(m.group(1))
    return names


def reads(root):
    """Yields (name or None, file, line): None for a getenv call without a literal."""
    for top in ROOTS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    # Comment lines blanked, so a call may run over several lines.
                    text = "".join("\n" if l.lstrip().startswith("//") else l for l in f)
                for regex, literal in ((LITERAL_CALL, True), (ORV_LITERAL, True), (ANY_CALL, False)):
                    for m in regex.finditer(text):
                        n = text.count("\n", 0, m.start()) + 1
                        if literal:
                            yield m.group(1), rel, n
                        elif rel not in HELPERS:
                            yield None, rel, n

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    args = ap.parse_args()
    names = documented(os.path.join(args.root, "docs", "headless.md"))
    bad = 0
    seen = set()
    for name, rel, n in sorted(reads(args.root), key=lambda r: (r[1], r[2])):
        # A literal call names its setting twice (as a call and as an "ORV_" literal): once is told.
        if name is not None and (name, rel) in seen:
            continue
        seen.add((name, rel))
        if name is None:
            print("%s:%d: getenv of a name that is not a literal" % (rel, n))
            bad += 1
        elif name not in names:
            print("%s:%d: %s is read but docs/headless.md does not name it" % (rel, n, name))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
