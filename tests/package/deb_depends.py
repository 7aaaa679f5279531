"""The .deb that `cpack -G DEB` makes from BUILD_DIR installs everything the
program needs: every library that ldd finds for the program and its modules
belongs to a package its Depends brings (directly or through their own
dependencies), and the plugins Qt loads by name are listed.
Run as `python3 deb_depends.py BUILD_DIR`."""

import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = None


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, timeout=600, **kw)


def package_of(path):
    """The installed package that holds `path` (the real file, links followed)."""
    for p in (path, os.path.realpath(path)):
        r = run(["dpkg-query", "-S", p])
        if r.returncode == 0:
            return r.stdout.split(":", 1)[0].split(",")[0].strip()
    return None


def closure(names):
    """`names` and every package they depend on, recursively (installed versions)."""
    r = run(["apt-cache", "depends", "--recurse", "--installed", "--no-recommends", "--no-suggests",
             "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances"] + sorted(names))
    found = set(names)
    for line in r.stdout.splitlines():
        m = re.match(r"^\s*(?:\|)?(?:Pre)?Depends:\s*<?([^\s>]+)>?", line) or re.match(r"^([^\s<]+)$", line)
        if m:
            found.add(m.group(1).split(":")[0])
    return found


class DebDepends(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="plinkett-deb-")
        r = run(["cpack", "-G", "DEB", "-B", cls.tmp.name], cwd=BUILD_DIR)
        if r.returncode != 0:
            raise AssertionError("cpack failed:\n" + r.stdout[-3000:] + r.stderr[-3000:])
        debs = glob.glob(os.path.join(cls.tmp.name, "*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = os.path.join(cls.tmp.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True, timeout=300)
        depends = run(["dpkg-deb", "-f", cls.deb, "Depends"]).stdout
        # "a (>= 1), b | c": every name, alternatives too.
        cls.depends = {re.split(r"[\s(:]", d.strip())[0] for d in re.split(r"[,|]", depends) if d.strip()}

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_the_file_name_is_the_one_the_readme_names(self):
        self.assertEqual(os.path.basename(self.deb), "plinkett_4.0_amd64.deb")
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")) as f:
            self.assertTrue(os.path.basename(self.deb) in f.read(), "README.md names another file")

    def test_every_library_ldd_finds_comes_with_the_depends(self):
        elves = [os.path.join(self.root, "usr", "bin", "plinkett")]
        elves += glob.glob(os.path.join(self.root, "usr", "lib", "plinkett", "*.so"))
        self.assertEqual(len(elves), 4, elves)
        covered = closure(self.depends)
        for elf in elves:
            out = run(["ldd", elf]).stdout
            self.assertNotIn("not found", out, elf)
            for lib in re.findall(r"=>\s*(/\S+)", out):
                with self.subTest(program=os.path.basename(elf), library=lib):
                    pkg = package_of(lib)
                    self.assertIsNotNone(pkg, "no package holds %s" % lib)
                    self.assertIn(pkg, covered, "%s (%s) is not brought by Depends: %s"
                                  % (lib, pkg, ", ".join(sorted(self.depends))))

    def test_the_plugins_qt_loads_by_name_are_listed(self):
        for pkg in ("qt6-qpa-plugins", "libqt6svg6", "fonts-liberation"):
            self.assertIn(pkg, self.depends)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: %s BUILD_DIR" % sys.argv[0])
    BUILD_DIR = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
