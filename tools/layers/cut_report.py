#!/usr/bin/env python3
"""Lists what stands in the way of a planned cut of a library into layers.

The plan is a text file of lines "name: pattern ..." from the lowest planned library to the
highest, and "assign name: pattern ..." lines that take files out of those (assign lines win over
the others; of the others the last matching line wins). Patterns are shell patterns over paths
relative to src/ (game/hud/*, game/object/ObjBase.*). Files matching no line are left out.

Reported, from a lower planned library to a higher one: every #include, and, given a configured
and built build folder, every reference of a compiled object to a symbol another object defines
(strong definitions read with nm; inline and template code is where it is used, so it is not a
link reference). Exit status 1 when anything is reported.

  tools/layers/cut_report.py --root . --plan plan.txt [--build build]
"""

import argparse
import collections
import fnmatch
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import INCLUDE, resolve, source_files  # noqa: E402

OBJECT = re.compile(r"src/(.*?)CMakeFiles/[^/]+\.dir/(.*)\.o$")


def read_plan(path):
    order, lines, assigns = [], [], []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            text = raw.split("#", 1)[0].strip()
            if not text:
                continue
            assign = text.startswith("assign ")
            name, _, pats = (text[len("assign "):] if assign else text).partition(":")
            name = name.strip()
            (assigns if assign else lines).append((name, pats.split()))
            if not assign and name not in order:
                order.append(name)
    for name, _ in assigns:
        if name not in order:
            sys.exit(f"{path}: assign to {name}, which has no line of its own")
    return {n: i for i, n in enumerate(order)}, lines, assigns


def planner(lines, assigns):
    def owner(rel):
        for name, pats in assigns:
            if any(fnmatch.fnmatch(rel, p) for p in pats):
                return name
        found = None
        for name, pats in lines:
            if any(fnmatch.fnmatch(rel, p) for p in pats):
                found = name
        return found
    return owner


def include_edges(root, owner, rank):
    out = []
    for path in source_files(root):
        if not path.startswith("src/"):
            continue
        lib = owner(path[4:])
        if lib is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for n, text in enumerate(f, 1):
                m = INCLUDE.match(text)
                target = resolve(root, path, m.group(1)) if m else None
                if not target or not target.startswith("src/"):
                    continue
                other = owner(target[4:])
                if other is not None and rank[other] > rank[lib]:
                    out.append(f"{path}:{n}: {lib} includes {target} ({other})")
    return out


def symbol_edges(build, owner, rank):
    defined, wanted = {}, {}
    for d, _, files in os.walk(build):
        for f in files:
            m = OBJECT.search(os.path.join(d, f)) if f.endswith(".o") else None
            if not m:
                continue
            rel = os.path.normpath(m.group(1) + m.group(2))
            if owner(rel) is None:
                continue
            text = subprocess.run(["nm", "-P", os.path.join(d, f)], capture_output=True, text=True).stdout
            for line in text.splitlines():
                parts = line.split()
                if len(parts) < 2:
                    continue
                if parts[1] == "U":
                    wanted.setdefault(rel, set()).add(parts[0])
                elif parts[1] in "TDBR":
                    defined[parts[0]] = rel
    pairs = collections.defaultdict(set)
    for rel, names in wanted.items():
        for s in names:
            home = defined.get(s)
            if home and rank[owner(home)] > rank[owner(rel)]:
                pairs[(rel, home)].add(s)
    if not pairs:
        return []
    names = sorted({s for v in pairs.values() for s in v})
    plain = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    readable = dict(zip(names, plain.splitlines()))
    return [f"src/{a} ({owner(a)}) uses src/{b} ({owner(b)}): " + " | ".join(readable.get(s, s) for s in sorted(v))
            for (a, b), v in sorted(pairs.items())]


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True, help="the source tree")
    ap.add_argument("--plan", required=True, help="the planned libraries, lowest first")
    ap.add_argument("--build", help="a built build folder (its objects are read; run `ninja -t cleandead` first)")
    args = ap.parse_args(argv)
    rank, lines, assigns = read_plan(args.plan)
    owner = planner(lines, assigns)
    found = include_edges(args.root, owner, rank)
    if args.build:
        found += symbol_edges(args.build, owner, rank)
    for line in found:
        print(line)
    print(f"cut: {len(found)} upward use(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
