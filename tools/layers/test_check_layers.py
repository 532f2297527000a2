#!/usr/bin/env python3
"""Tests of check_layers.py: small planted trees, and the real tree with a planted fault.

  test_check_layers.py [--root DIR] [--graph FILE.dot]

With --root (and --graph) the real tree's table and target graph are used as well.
"""
import io
import os
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402
import cut_report  # noqa: E402

REAL_ROOT = None
REAL_GRAPH = None

TABLE = """# Layers

| layer | library | folder | may use |
|---|---|---|---|
| 0 | `orv_low` | `platform/low` | — |
| 1 | `orv_core` | `src/core` | `orv_low` |
| 2 | `orv_mid` | `src/mid` | `orv_core` |
| 2 | `orv_mid_ext` | `src/mid/ext` | `orv_mid` |
| 3 | `orv_top` | `src/top` | `orv_mid_ext` |
"""

FILES = {
    "platform/low/low.h": "#pragma once\n",
    "src/core/Core.h": '#pragma once\n#include "low/low.h"\n',
    "src/core/Core.cpp": '#include "core/Core.h"\n#include <vector>\n',
    "src/mid/Mid.h": '#pragma once\n#include "core/Core.h"\n',
    "src/mid/ext/Ext.cpp": '#include "mid/Mid.h"\n#include "Ext.h"\n',
    "src/mid/ext/Ext.h": "#pragma once\n",
    "src/top/Top.cpp": '#include "mid/ext/Ext.h"\n#include "core/Core.h"\n',
}


def dot(nodes, edges):
    """A graph in the form `cmake --graphviz` writes, with its legend."""
    out = ["digraph \"GG\" {", "subgraph clusterLegend {", "  label = \"Legend\";",
           "  legendNode0 [ label = \"Executable\", shape = egg ];",
           "  legendNode1 [ label = \"Static Library\", shape = octagon ];",
           "  legendNode0 -> legendNode1 [ style = solid ];", "}"]
    ids = {}
    for i, (name, shape) in enumerate(nodes):
        ids[name] = f"node{i}"
        out.append(f'    "node{i}" [ label = "{name}", shape = {shape} ];')
    for a, b in edges:
        out.append(f'    "{ids[a]}" -> "{ids[b]}" [ style = dotted ] // {a} -> {b}')
    out.append("}")
    return "\n".join(out) + "\n"


GOOD_NODES = [("orv_low", "octagon"), ("orv_core", "octagon"), ("orv_mid", "octagon"),
              ("orv_mid_ext", "octagon"), ("orv_top", "octagon"), ("orv_mid_tests", "egg"),
              ("Threads::Threads", "pentagon")]
GOOD_EDGES = [("orv_core", "orv_low"), ("orv_mid", "orv_core"), ("orv_mid_ext", "orv_mid"),
              ("orv_top", "orv_mid_ext"), ("orv_mid_tests", "orv_mid"), ("orv_core", "Threads::Threads")]


def run(root, graph=None, table=None):
    argv = ["--root", root]
    if graph:
        argv += ["--graph", graph]
    if table:
        argv += ["--table", table]
    buf = io.StringIO()
    with redirect_stdout(buf):
        rc = check_layers.main(argv)
    return rc, buf.getvalue()


class PlantedTree(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="layers-")
        self.addCleanup(shutil.rmtree, self.root)
        self.write("docs/layers.md", TABLE)
        for path, text in FILES.items():
            self.write(path, text)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def graph(self, edges, nodes=GOOD_NODES):
        path = os.path.join(self.root, "targets.dot")
        with open(path, "w", encoding="utf-8") as f:
            f.write(dot(nodes, edges))
        return path

    def test_clean_tree_passes(self):
        rc, out = run(self.root, self.graph(GOOD_EDGES))
        self.assertEqual(rc, 0, out)
        self.assertIn("5 libraries, no offence", out)

    def test_offences_are_found_and_named(self):
        # (what is planted, the words the offence line must hold)
        cases = [
            ("src/core/Core.cpp", '#include "core/Core.h"\n#include "mid/Mid.h"\n',
             'src/core/Core.cpp:2: #include "mid/Mid.h": orv_core (layer 1) may not use orv_mid (layer 2)'),
            ("src/mid/Mid.cpp", '#include "../top/Top.h"\n',
             'src/mid/Mid.cpp:1: #include "../top/Top.h": orv_mid (layer 2) may not use orv_top'),
            ("src/mid/Up.h", '#pragma once\n#  include "mid/ext/Ext.h"\n',
             "orv_mid (layer 2) may not use orv_mid_ext"),
            ("src/other/Other.cpp", "int x;\n", "src/other: no library of the table owns this folder"),
        ]
        self.write("src/top/Top.h", "#pragma once\n")
        for path, text, expected in cases:
            with self.subTest(path=path):
                self.write(path, text)
                rc, out = run(self.root)
                self.assertEqual(rc, 1, out)
                self.assertIn(expected, out)
                os.remove(os.path.join(self.root, path))
        rc, out = run(self.root)
        self.assertEqual(rc, 0, out)

    def test_a_planned_cut_lists_the_includes_across_it(self):
        # orv_mid cut in two: Mid.h below, the ext folder above; a planted include of ext from Mid.h.
        self.write("plan.txt", "low: core/*\nmidbase: mid/*\nmidtop: mid/ext/*\nassign low: mid/Low.h\n")
        self.write("src/mid/Low.h", "#pragma once\n")
        self.write("src/mid/Mid.cpp", '#include "mid/Low.h"\n#include "mid/Mid.h"\n')
        plan = os.path.join(self.root, "plan.txt")
        buf = io.StringIO()
        with redirect_stdout(buf):
            rc = cut_report.main(["--root", self.root, "--plan", plan])
        self.assertEqual(rc, 0, buf.getvalue())
        self.write("src/mid/Mid.h", '#pragma once\n#include "core/Core.h"\n#include "mid/ext/Ext.h"\n')
        self.write("src/mid/Low.h", '#pragma once\n#include "mid/Mid.h"\n')
        buf = io.StringIO()
        with redirect_stdout(buf):
            rc = cut_report.main(["--root", self.root, "--plan", plan])
        out = buf.getvalue()
        self.assertEqual(rc, 1, out)
        self.assertIn("src/mid/Mid.h:3: midbase includes src/mid/ext/Ext.h (midtop)", out)
        self.assertIn("src/mid/Low.h:2: low includes src/mid/Mid.h (midbase)", out)
        self.assertIn("cut: 2 upward use(s)", out)

    def test_unresolved_and_system_includes_are_not_offences(self):
        self.write("src/core/Gen.cpp", '#include "generated/Thing.h"\n#include <top/Top.h>\n')
        rc, out = run(self.root)
        self.assertEqual(rc, 0, out)

    def test_table_faults(self):
        cases = [
            ("| 1 | `orv_core` | `src/core` | `orv_low` |", "| 1 | `orv_core` | `src/core` | `orv_mid` |",
             "orv_core (layer 1) may use orv_mid of the higher layer 2"),
            ("| 2 | `orv_mid` | `src/mid` | `orv_core` |", "| 2 | `orv_mid` | `src/mid` | `orv_mid_ext` |",
             "circle in the table: orv_mid -> orv_mid_ext -> orv_mid"),
            ("| 0 | `orv_low` | `platform/low` | — |", "| 0 | `orv_low` | `platform/low` | `orv_gone` |",
             "orv_low may use orv_gone, which has no row"),
            ("| 0 | `orv_low` | `platform/low` | — |", "| x | `orv_low` | `platform/low` | — |",
             "row without a layer number"),
        ]
        for old, new, expected in cases:
            with self.subTest(expected=expected):
                self.write("docs/layers.md", TABLE.replace(old, new))
                rc, out = run(self.root)
                self.assertEqual(rc, 1, out)
                self.assertIn(expected, out)

    def test_graph_faults(self):
        cases = [
            (GOOD_EDGES + [("orv_core", "orv_top")], "circle in the target graph: orv_core -> orv_top"),
            (GOOD_EDGES + [("orv_mid", "orv_top")], "orv_mid links orv_top, which its row does not allow"),
            (GOOD_EDGES + [("orv_mid_tests", "orv_top")], "orv_mid_tests links orv_top, above what orv_mid may use"),
            (GOOD_EDGES, "orv_gone has a row but no target"),
        ]
        table = TABLE + "| 3 | `orv_gone` | `src/gone` | — |\n"
        for edges, expected in cases:
            with self.subTest(expected=expected):
                self.write("docs/layers.md", table if "gone" in expected else TABLE)
                rc, out = run(self.root, self.graph(edges))
                self.assertEqual(rc, 1, out)
                self.assertIn(expected, out)

    def test_a_test_program_may_link_lower_layers_its_library_does_not_use(self):
        rc, out = run(self.root, self.graph(GOOD_EDGES + [("orv_mid_tests", "orv_low")]))
        self.assertEqual(rc, 0, out)
        rc, out = run(self.root, self.graph(GOOD_EDGES + [("orv_mid_tests", "orv_mid_ext")]))
        self.assertEqual(rc, 1, out)
        self.assertIn("orv_mid_tests links orv_mid_ext, above what orv_mid may use", out)

    def test_a_test_program_reaching_above_through_a_tool_library_fails(self):
        nodes = GOOD_NODES + [("orv_tool_writer", "octagon")]
        edges = GOOD_EDGES + [("orv_mid_tests", "orv_tool_writer"), ("orv_tool_writer", "orv_top")]
        rc, out = run(self.root, self.graph(edges, nodes))
        self.assertEqual(rc, 1, out)
        self.assertIn("orv_mid_tests links orv_top", out)


@unittest.skipUnless(REAL_ROOT or "--root" in sys.argv, "needs --root")
class RealTree(unittest.TestCase):
    """The tree as it is passes; one planted upward include or graph edge makes it fail."""

    @classmethod
    def setUpClass(cls):
        cls.copy = tempfile.mkdtemp(prefix="layers-real-")
        for top in ("src", "platform"):
            shutil.copytree(os.path.join(REAL_ROOT, top), os.path.join(cls.copy, top),
                            ignore=shutil.ignore_patterns("*.o", "*.a"))
        os.makedirs(os.path.join(cls.copy, "docs"))
        shutil.copy(os.path.join(REAL_ROOT, "docs", "layers.md"), os.path.join(cls.copy, "docs"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.copy)

    def test_the_tree_passes(self):
        rc, out = run(REAL_ROOT, REAL_GRAPH)
        self.assertEqual(rc, 0, out)

    def test_a_planted_upward_include_fails(self):
        path = os.path.join(self.copy, "src", "core", "Clock.cpp")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "a", encoding="utf-8") as f:
            f.write('\n#include "app/ModeManager.h"\n')
        try:
            rc, out = run(self.copy)
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        self.assertEqual(rc, 1, out)
        self.assertIn('src/core/Clock.cpp', out)
        self.assertIn('#include "app/ModeManager.h": orv_core (layer 1) may not use orv_app', out)

    def test_a_planted_circle_in_the_target_graph_fails(self):
        if not REAL_GRAPH:
            self.skipTest("needs --graph")
        with open(REAL_GRAPH, encoding="utf-8") as f:
            text = f.read()
        nodes, _ = check_layers.read_graph(REAL_GRAPH)
        ids = {name: node for node, (name, _) in nodes.items()}
        planted = text.rstrip().rstrip("}") + f'    "{ids["orv_core"]}" -> "{ids["orv_app"]}"\n}}\n'
        path = os.path.join(self.copy, "planted.dot")
        with open(path, "w", encoding="utf-8") as f:
            f.write(planted)
        rc, out = run(self.copy, path)
        self.assertEqual(rc, 1, out)
        self.assertIn("circle in the target graph: orv_", out)
        self.assertIn("orv_core links orv_app, which its row does not allow", out)


if __name__ == "__main__":
    args = sys.argv[1:]
    rest = []
    while args:
        a = args.pop(0)
        if a == "--root":
            REAL_ROOT = args.pop(0)
        elif a == "--graph":
            REAL_GRAPH = args.pop(0)
        else:
            rest.append(a)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
