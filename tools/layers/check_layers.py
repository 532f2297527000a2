#!/usr/bin/env python3
"""Checks the library layering of the tree against the table in docs/layers.md.

  check_layers.py --root DIR [--graph FILE.dot]

The table's rows give each library its layer, its folder and the libraries it may use directly; a library may
use everything those reach in turn. Checked:
  - the table: every named library has a row, a library uses only its own or lower layers, no circle;
  - every `#include "..."` of a file under src/ and platform/: the included file's library must be the file's
    own or one it may use (a file belongs to the library whose folder is the longest prefix of its path);
  - with --graph (the output of `cmake --graphviz`): no circle between the project's libraries, every library's
    links allowed by its row, and a test program named after a library (orv_<x>_tests for orv_<x>) reaching no
    library that orv_<x> may not use.
Prints each offence on its own line and exits 1 when there is any.
"""
import argparse
import os
import re
import sys

SOURCE_ROOTS = ("src", "platform")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROW = re.compile(r"^\|(.*)\|\s*$")
NAME = re.compile(r"`([^`]+)`")


class Table:
    def __init__(self):
        self.layer = {}    # library -> layer number
        self.folder = {}   # library -> folder (relative, '/'-separated)
        self.uses = {}     # library -> direct dependencies
        self.line = {}     # library -> line in the table file

    def owner(self, path):
        """The library whose folder is the longest prefix of path, or None."""
        best, best_len = None, -1
        for lib, folder in self.folder.items():
            if (path == folder or path.startswith(folder + "/")) and len(folder) > best_len:
                best, best_len = lib, len(folder)
        return best

    def closure(self, lib):
        seen, todo = set(), list(self.uses.get(lib, ()))
        while todo:
            d = todo.pop()
            if d not in seen:
                seen.add(d)
                todo.extend(self.uses.get(d, ()))
        return seen


def read_table(path, errors):
    """Reads the rows `| layer | library | folder | may use |` of the table file."""
    table = Table()
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    header = None
    for n, text in enumerate(lines, 1):
        m = ROW.match(text.strip())
        if not m:
            header = None
            continue
        cells = [c.strip() for c in m.group(1).split("|")]
        low = [c.lower() for c in cells]
        if "library" in low and "folder" in low and "may use" in low:
            header = {name: i for i, name in enumerate(low)}
            continue
        if header is None or set("".join(cells)) <= set("-: "):
            continue
        try:
            layer = int(cells[header["layer"]].split()[0])
        except (ValueError, IndexError):
            errors.append(f"{path}:{n}: row without a layer number")
            continue
        names = NAME.findall(cells[header["library"]])
        folders = NAME.findall(cells[header["folder"]])
        if len(names) != 1 or len(folders) != 1:
            errors.append(f"{path}:{n}: a row names one library and one folder")
            continue
        lib = names[0]
        if lib in table.layer:
            errors.append(f"{path}:{n}: {lib} has two rows")
            continue
        table.layer[lib] = layer
        table.folder[lib] = folders[0].rstrip("/")
        table.uses[lib] = NAME.findall(cells[header["may use"]])
        table.line[lib] = n
    if not table.layer:
        errors.append(f"{path}: no layer table found")
    return table


def check_table(table, path, errors):
    for lib, deps in table.uses.items():
        for d in deps:
            if d not in table.layer:
                errors.append(f"{path}:{table.line[lib]}: {lib} may use {d}, which has no row")
            elif table.layer[d] > table.layer[lib]:
                errors.append(f"{path}:{table.line[lib]}: {lib} (layer {table.layer[lib]}) may use {d} "
                              f"of the higher layer {table.layer[d]}")
    for cycle in find_cycles({lib: [d for d in deps if d in table.layer] for lib, deps in table.uses.items()}):
        errors.append(f"{path}: circle in the table: {' -> '.join(cycle)}")


def find_cycles(graph):
    """One circle for each strongly connected part of more than one node (or a node using itself)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        # Iterative Tarjan: the library graphs are small, but headers can nest deeply elsewhere.
        work = [(v, iter(graph.get(v, ())))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on.add(w)
                    work.append((w, iter(graph.get(w, ()))))
                    advanced = True
                    break
                if w in on:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                if len(comp) > 1 or node in graph.get(node, ()):
                    out.append(cycle_in(graph, set(comp)))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def cycle_in(graph, comp):
    """A path through the part that comes back to its start."""
    start = min(comp)
    prev, todo = {start: None}, [start]
    while todo:
        v = todo.pop(0)
        for w in sorted(graph.get(v, ())):
            if w == start:
                path = [v]
                while prev[path[-1]] is not None:
                    path.append(prev[path[-1]])
                return list(reversed(path)) + [start]
            if w in comp and w not in prev:
                prev[w] = v
                todo.append(w)
    return [start, start]


def source_files(root):
    for top in SOURCE_ROOTS:
        base = os.path.join(root, top)
        for d, dirs, files in os.walk(base):
            dirs.sort()
            for f in sorted(files):
                if f.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(d, f), root).replace(os.sep, "/")


def resolve(root, frm, name):
    here = os.path.normpath(os.path.join(os.path.dirname(frm), name)).replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, here)):
        return here
    for top in SOURCE_ROOTS:
        cand = os.path.normpath(os.path.join(top, name)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(root, cand)):
            return cand
    return None


def check_includes(root, table, errors):
    closures = {lib: table.closure(lib) for lib in table.layer}
    unowned = set()
    for path in source_files(root):
        lib = table.owner(path)
        if lib is None:
            unowned.add(os.path.dirname(path))
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for n, text in enumerate(f, 1):
                m = INCLUDE.match(text)
                if not m:
                    continue
                target = resolve(root, path, m.group(1))
                if target is None:
                    continue
                other = table.owner(target)
                if other is None or other == lib or other in closures[lib]:
                    continue
                errors.append(f"{path}:{n}: #include \"{m.group(1)}\": {lib} (layer {table.layer[lib]}) "
                              f"may not use {other} (layer {table.layer[other]})")
    for d in sorted(unowned):
        errors.append(f"{d}: no library of the table owns this folder")


DOT_NODE = re.compile(r'^\s*"?(\w+)"?\s*\[\s*label\s*=\s*"([^"]*)"\s*,\s*shape\s*=\s*(\w+)')
DOT_EDGE = re.compile(r'^\s*"?(\w+)"?\s*->\s*"?(\w+)"?')


def read_graph(path):
    """Nodes (id -> (name, shape)) and edges (id -> [id]) of a `cmake --graphviz` file."""
    nodes, edges = {}, {}
    with open(path, encoding="utf-8") as f:
        for text in f:
            if text.lstrip().startswith("legend") or "subgraph" in text:
                continue
            m = DOT_EDGE.match(text)
            if m:
                edges.setdefault(m.group(1), []).append(m.group(2))
                continue
            m = DOT_NODE.match(text)
            if m:
                nodes[m.group(1)] = (m.group(2), m.group(3))
    return nodes, edges


def check_graph(path, table, errors):
    nodes, edges = read_graph(path)
    links = {}
    for a, outs in edges.items():
        if a in nodes:
            links.setdefault(nodes[a][0], set()).update(nodes[b][0] for b in outs if b in nodes)
    project = {name for name, _ in nodes.values() if name.startswith("orv_")}
    libs = {n for n in project if n in table.layer}
    for cycle in find_cycles({a: sorted(b for b in links.get(a, ()) if b in project) for a in project}):
        errors.append(f"{path}: circle in the target graph: {' -> '.join(cycle)}")
    for a in sorted(libs):
        allowed = table.closure(a)
        for b in sorted(links.get(a, ())):
            if b in libs and b != a and b not in allowed:
                errors.append(f"{path}: {a} links {b}, which its row does not allow")
    for exe in sorted(project):
        m = re.fullmatch(r"(orv_\w+?)_tests", exe)
        if not m or m.group(1) not in table.layer:
            continue
        lib = m.group(1)
        allowed = table.closure(lib) | {lib} | {b for b in libs if table.layer[b] < table.layer[lib]}
        seen, todo = set(), list(links.get(exe, ()))
        while todo:
            b = todo.pop()
            if b not in seen:
                seen.add(b)
                todo.extend(links.get(b, ()))
        for b in sorted(seen & libs - allowed):
            errors.append(f"{path}: {exe} links {b}, above what {lib} may use")
    for lib in sorted(table.layer):
        if lib not in project:
            errors.append(f"{path}: {lib} has a row but no target")


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True, help="the source tree")
    ap.add_argument("--table", help="the layer table (default ROOT/docs/layers.md)")
    ap.add_argument("--graph", help="a `cmake --graphviz` file of a configured tree")
    args = ap.parse_args(argv)
    table_path = args.table or os.path.join(args.root, "docs", "layers.md")
    errors = []
    table = read_table(table_path, errors)
    if table.layer:
        check_table(table, table_path, errors)
        check_includes(args.root, table, errors)
        if args.graph:
            check_graph(args.graph, table, errors)
    for e in errors:
        print(e)
    if errors:
        print(f"layers: {len(errors)} offence(s)")
        return 1
    print(f"layers: {len(table.layer)} libraries, no offence")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
