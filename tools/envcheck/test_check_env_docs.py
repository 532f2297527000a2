#!/usr/bin/env python3
"""Tests of check_env_docs.py: small planted trees, then the real tree.

  test_check_env_docs.py --root DIR
"""
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_env_docs  # noqa: E402

REAL_ROOT = None

PAGE = """# Headless run

| variable | stand-in | meaning |
|---|---|---|
| `ORV_KNOWN` | win32 | a setting |
| `HOME` | win32 | the home folder |
"""


def run(root):
    out = io.StringIO()
    with redirect_stdout(out):
        sys.argv = ["check_env_docs.py", "--root", root]
        rc = check_env_docs.main()
    return rc, out.getvalue()


class Planted(unittest.TestCase):
    def tree(self, files):
        d = tempfile.TemporaryDirectory()
        self.addCleanup(d.cleanup)
        os.makedirs(os.path.join(d.name, "docs"))
        with open(os.path.join(d.name, "docs", "headless.md"), "w") as f:
            f.write(PAGE)
        for rel, text in files.items():
            path = os.path.join(d.name, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return d.name

    def test_documented_settings_pass(self):
        root = self.tree({"platform/a/a.cpp": 'const char* p = std::getenv("ORV_KNOWN");\n'
                                              'const char* h = getenv("HOME");\n'})
        self.assertEqual(run(root)[0], 0)

    def test_an_unlisted_setting_fails_with_its_place(self):
        for rel, text, name in (
                ("src/b/b.cpp", 'x = std::getenv("ORV_NEW");\n', "ORV_NEW"),
                ("platform/c/c.cpp", 'x = secure_getenv("TMPDIR");\n', "TMPDIR"),
                ("tools/d/d.cpp", 'Read("ORV_HELPER_ONLY");\n', "ORV_HELPER_ONLY")):
            rc, out = run(self.tree({rel: text}))
            self.assertEqual(rc, 1, rel)
            self.assertIn("%s:1: %s is read" % (rel, name), out)

    def test_a_name_that_is_not_a_literal_fails(self):
        rc, out = run(self.tree({"src/e/e.cpp": "x = std::getenv(pszName);\n"}))
        self.assertEqual(rc, 1)
        self.assertIn("src/e/e.cpp:1: getenv of a name that is not a literal", out)

    def test_a_call_over_two_lines_is_a_read(self):
        for text, needle in (('x = std::getenv(\n    "ORV_SPLIT");\n', "src/g/g.cpp:1: ORV_SPLIT is read"),
                             ("x = 1;\ny = std::getenv(\n    pszName);\n", "src/g/g.cpp:2: getenv of a name")):
            rc, out = run(self.tree({"src/g/g.cpp": text}))
            self.assertEqual(rc, 1, text)
            self.assertEqual(out.splitlines(), [needle + out.split(needle, 1)[1].splitlines()[0]], out)

    def test_comments_are_not_reads(self):
        root = self.tree({"src/f/f.cpp": '// std::getenv("ORV_OLD") was read here\n'})
        self.assertEqual(run(root)[0], 0)


class RealTree(unittest.TestCase):
    def test_every_setting_is_documented(self):
        if REAL_ROOT is None:
            self.skipTest("no --root")
        rc, out = run(REAL_ROOT)
        self.assertEqual(rc, 0, out)


if __name__ == "__main__":
    if "--root" in sys.argv:
        i = sys.argv.index("--root")
        REAL_ROOT = sys.argv[i + 1]
        del sys.argv[i:i + 2]
    unittest.main()
