#!/usr/bin/env python3
"""Tests of tools/list_unused.py on a tiny tree linked by lld through cmake/link_listing.sh."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SCRIPT = os.path.join(HERE, "list_unused.py")
LAUNCHER = os.path.join(ROOT, "cmake", "link_listing.sh")
CXX = os.environ.get("CXX", "c++")

SOURCES = {
    # A library of the tree: its archive holds used.cpp, never.cpp and testing/support.cpp.
    "lib/used.cpp": """
        inline int Inline() { return 5; }
        static int Helper() { return 7; }
        int Used() { return 1; }
        int KeptInOne() { return 2; }
        int Uncalled() { return Inline() + Helper(); }
        int AllowedOne() { return 3; }
        struct Shape { virtual ~Shape(); virtual int Corners() const; };
        Shape::~Shape() = default;
        int Shape::Corners() const { return 0; }
        Shape* MakeShape() { return new Shape; }
        // An abstract class's deleting destructor: some compilers leave it out of the vtable,
        // and its section goes while the other destructors stay.
        struct Piece { virtual ~Piece(); virtual int Moves() const = 0; };
        Piece::~Piece() = default;
        struct Pawn : Piece { int Moves() const override; };
        int Pawn::Moves() const { return 1; }
        Piece* MakePawn() { return new Pawn; }
    """,
    "lib/never.cpp": "int NeverLoaded() { return 4; }\n",
    "lib/testing/support.cpp": "int Support() { return 6; }\nint SupportUncalled() { return 8; }\n",
    # The app, and a test program (a test target) that calls what the app does not.
    "app/main.cpp": """
        struct Shape { virtual ~Shape(); virtual int Corners() const; };
        struct Piece { virtual ~Piece(); virtual int Moves() const = 0; };
        int Used(); Shape* MakeShape(); Piece* MakePawn();
        int main() {
            Shape* s = MakeShape(); Piece* p = MakePawn();
            int r = s->Corners() + p->Moves() + Used();
            delete s; delete p;
            return r == 0;
        }
    """,
    "app/two_test.cpp": """
        int Used(); int KeptInOne(); int Support();
        int TestHelperUncalled() { return 9; }
        int main() { return Used() + KeptInOne() + Support() == 0; }
    """,
}
# object target -> (sources, folder of the target in the build)
TARGETS = {
    "tw_lib": (["lib/used.cpp", "lib/never.cpp", "lib/testing/support.cpp"], "lib"),
    "app": (["app/main.cpp"], "app"),
    "two_test": (["app/two_test.cpp"], "app"),
}


def available():
    return shutil.which(CXX) and shutil.which("ld.lld") and shutil.which("nm")


@unittest.skipUnless(available(), "needs a C++ compiler, ld.lld and nm")
class ListUnusedTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.mkdtemp(prefix="tw-unused-")
        cls.src = os.path.join(cls.top, "src")
        cls.build = os.path.join(cls.src, "build")
        commands = []
        objects = {}
        for target, (sources, folder) in TARGETS.items():
            for source in sources:
                path = os.path.join(cls.src, source)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as out:
                    out.write(SOURCES[source])
                obj = os.path.join(folder, "CMakeFiles", f"{target}.dir", os.path.basename(source) + ".o")
                os.makedirs(os.path.join(cls.build, os.path.dirname(obj)), exist_ok=True)
                command = [CXX, "-O0", "-ffunction-sections", "-o", obj, "-c", path]
                subprocess.run(command, cwd=cls.build, check=True)
                commands.append({"directory": cls.build, "command": " ".join(command), "file": path})
                objects.setdefault(target, []).append(obj)
        with open(os.path.join(cls.build, "compile_commands.json"), "w", encoding="utf-8") as out:
            json.dump(commands, out)
        with open(os.path.join(cls.build, "gc-sections-test-targets.txt"), "w", encoding="utf-8") as out:
            out.write("two_test\n")
        subprocess.run(["ar", "qc", "lib/libtw_lib.a", *objects["tw_lib"]], cwd=cls.build, check=True)
        for program in ("app", "two_test"):
            subprocess.run(["sh", LAUNCHER, CXX, "-fuse-ld=lld", "-Wl,--gc-sections,--print-gc-sections,--trace",
                            *objects[program], "-o", f"app/{program}", "lib/libtw_lib.a"], cwd=cls.build, check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top)

    def run_list(self, allow_lines, build=None):
        allow = os.path.join(self.top, "allow.txt")
        with open(allow, "w", encoding="utf-8") as out:
            out.write("# kept on purpose\n" + "".join(line + "\n" for line in allow_lines))
        done = subprocess.run([sys.executable, SCRIPT, "--build", build or self.build, "--allow", allow,
                               "--root", self.src], capture_output=True, text=True, check=False)
        return done.returncode, done.stdout.splitlines(), done.stderr

    def test_names_the_functions_of_the_tree_that_no_program_calls(self):
        # Left out: what one program calls (KeptInOne), virtual functions (the vtable keeps
        # them), a destructor of which one variant stays, inline and file-local functions, test
        # programs' and testing/ folders' code.
        status, lines, _ = self.run_list([])
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["lib/never.cpp: NeverLoaded()", "lib/used.cpp: AllowedOne()",
                                 "lib/used.cpp: Uncalled()"])

    def test_the_allow_list_by_full_name_bare_name_or_prefix(self):
        status, lines, _ = self.run_list(["Uncalled()  # reason", "NeverLoaded  # reason", "Allowed*  # reason"])
        self.assertEqual((status, len(lines)), (0, 1), lines)
        self.assertIn("3 uncalled functions, all in the allow-list", lines[0])

    def test_faults_of_the_allow_list(self):
        # An entry nothing uncalled matches any more (Used is called) is stale.
        status, lines, _ = self.run_list(["Uncalled  # r", "NeverLoaded  # r", "AllowedOne  # r", "Used  # r"])
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 1)
        self.assertRegex(lines[0], r"allow\.txt:5: Used: nothing uncalled matches it")
        status, _, error = self.run_list(["Uncalled"])
        self.assertEqual(status, 2)
        self.assertIn("allow.txt:2: an entry is `NAME  # reason`", error)

    def test_a_build_without_current_lists_is_refused(self):
        empty = os.path.join(self.top, "empty")
        os.makedirs(empty, exist_ok=True)
        shutil.copy(os.path.join(self.build, "compile_commands.json"), empty)
        shutil.copy(os.path.join(self.build, "gc-sections-test-targets.txt"), empty)
        status, _, error = self.run_list([], build=empty)
        self.assertEqual(status, 2)
        self.assertIn("no *.gc-sections lists", error)
        # A program linked again without the listing after its list was written.
        program = os.path.join(self.build, "app", "app")
        listed = os.path.getmtime(program + ".gc-sections")
        try:
            os.utime(program, (time.time(), listed + 10))
            status, _, error = self.run_list([])
            self.assertEqual(status, 2)
            self.assertIn("older than", error)
        finally:
            os.utime(program, (listed, listed))


if __name__ == "__main__":
    unittest.main()
