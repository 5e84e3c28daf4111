#!/usr/bin/env python3
"""The functions of the tree that no executable calls, from the linker's collected sections.

A build with TW_LIST_UNUSED (the asan preset: clang at -O0, so no call is inlined away) compiles
every function into a section of its own and links every executable with lld's unused-section
collection, leaving beside each executable EXE.gc-sections: the files the link loaded and the
sections it collected (cmake/list_unused.cmake). A function of the tree is uncalled when its
section was collected from every executable that loaded its object (or when no executable
loaded the object at all). Left out: objects of the tests and their helpers (test targets,
`*_test.cpp`, `testing/`, `fuzz/` and `bench/` folders), code from outside the tree, functions
defined in headers and template instances (weak symbols, a copy in every object that uses them),
and file-local functions (a static function or a lambda is only compiled when something refers
to it, so it shows through the function that does). Virtual functions never show: under
AddressSanitizer an object's data is kept whole, its vtables among it.

The allow-list (list_unused_allow.txt beside this script) names the functions kept on purpose,
one a line, `NAME  # reason`: NAME is a demangled name with its parameters, or without them for
every overload, or ends in `*` for every name it starts. An entry without a reason, or one that
no uncalled function matches any more, is a fault of the list.

Usage: tools/list_unused.py [--build DIR] [--allow FILE]   (build/asan by default)
Exit status: 0 with one summary line when every uncalled function is allowed; 1 with one line
per uncalled function (`FILE: NAME`) or stale entry; 2 when the build has no lists or the
allow-list cannot be read.
"""

import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
LIST_ENDING = ".gc-sections"
TEST_TARGETS_FILE = "gc-sections-test-targets.txt"
REMOVED = "removing unused section "
REMOVED_LINE = re.compile(r"^removing unused section (.*):\((\.text\.[^)]+)\)$")
MEMBER = re.compile(r"^(.*\.a)\(([^()]+)\)$")
OBJECT_DIR = re.compile(r"/CMakeFiles/([^/]+)\.dir/")
TEST_FOLDERS = {"testing", "fuzz", "bench"}


class Fault(Exception):
    pass


def parse_args(argv):
    parser = argparse.ArgumentParser(description="Functions no executable calls (TW_LIST_UNUSED build).")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "asan"))
    parser.add_argument("--allow", default=os.path.join(HERE, "list_unused_allow.txt"))
    parser.add_argument("--root", default=ROOT, help=argparse.SUPPRESS)
    return parser.parse_args(argv)


def read_allow_list(path):
    """[(line number, pattern, matched names)] from the allow-list."""
    entries = []
    try:
        with open(path, encoding="utf-8") as lines:
            for number, line in enumerate(lines, 1):
                text = line.strip()
                if not text or text.startswith("#"):
                    continue
                name, sep, reason = text.partition("  # ")
                if not sep or not reason.strip() or not name.strip():
                    raise Fault(f"{path}:{number}: an entry is `NAME  # reason`: {text}")
                entries.append([number, name.strip(), 0])
    except OSError as error:
        raise Fault(f"{path}: {error.strerror}") from error
    return entries


def without_parameters(name):
    """`A::f(int) const` -> `A::f`; a name without a parameter list stays as it is."""
    end = len(name)
    while True:
        for suffix in (" const", " volatile", " &&", " &", " noexcept"):
            if name.endswith(suffix, 0, end):
                end -= len(suffix)
                break
        else:
            break
    if end == 0 or name[end - 1] != ")":
        return name
    depth = 0
    for at in range(end - 1, -1, -1):
        if name[at] == ")":
            depth += 1
        elif name[at] == "(":
            depth -= 1
            if depth == 0:
                return name[:at]
    return name


def allowed(entries, name):
    bare = without_parameters(name)
    hit = False
    for entry in entries:
        pattern = entry[1]
        if pattern == name or pattern == bare or (pattern.endswith("*") and name.startswith(pattern[:-1])):
            entry[2] += 1
            hit = True
    return hit


def read_objects(build, root):
    """{object: (source path from the root, target, source)} and {(archive, member): objects}."""
    try:
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as db:
            commands = json.load(db)
    except (OSError, ValueError) as error:
        raise Fault(f"{build}/compile_commands.json: {error}") from error
    objects = {}
    members = {}
    for command in commands:
        words = command.get("arguments") or shlex.split(command["command"])
        if "-o" not in words or "-c" not in words:
            continue
        directory = command["directory"]
        obj = os.path.normpath(os.path.join(directory, words[words.index("-o") + 1]))
        source = os.path.normpath(os.path.join(directory, command["file"]))
        found = OBJECT_DIR.search(obj)
        if not found:
            continue
        target = found.group(1)
        objects[obj] = (os.path.relpath(source, root), target, source)
        key = (os.path.join(obj[: found.start()], f"lib{target}.a"), os.path.basename(obj))
        members.setdefault(key, []).append(obj)
    return objects, members


def is_tree_code(obj, source_rel, source, target, build, test_targets):
    if source_rel.startswith("..") or os.path.abspath(source).startswith(os.path.abspath(build) + os.sep):
        return False
    if target in test_targets or source_rel.endswith("_test.cpp"):
        return False
    folders = set(source_rel.split(os.sep)[:-1]) | set(os.path.relpath(obj, build).split(os.sep)[:-1])
    return not folders & TEST_FOLDERS


def read_lists(build, resolve):
    """{object: set of sections collected in every executable that loaded it}, objects loaded
    by none absent; and the number of executables."""
    lists = []
    for folder, subfolders, files in os.walk(build):
        subfolders[:] = [name for name in subfolders if name != "CMakeFiles"]
        for name in files:
            if name.endswith(LIST_ENDING):
                listing = os.path.join(folder, name)
                program = listing[: -len(LIST_ENDING)]
                if not os.path.exists(program):
                    continue  # a program no longer built
                if os.path.getmtime(program) > os.path.getmtime(listing):
                    raise Fault(f"{listing}: older than {program}: configure with -DTW_LIST_UNUSED=ON and build")
                lists.append(listing)
    if not lists:
        raise Fault(f"{build}: no *{LIST_ENDING} lists: configure with -DTW_LIST_UNUSED=ON (the asan preset) and build")
    collected = {}
    for listing in sorted(lists):
        loaded = set()
        removed = {}
        with open(listing, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                if line.startswith(REMOVED):
                    if line.startswith("/", len(REMOVED)):
                        continue
                    found = REMOVED_LINE.match(line.rstrip("\n"))
                    if found:
                        obj = resolve(found.group(1))
                        if obj:
                            removed.setdefault(obj, set()).add(found.group(2)[len(".text."):])
                elif not line.startswith("/"):
                    obj = resolve(line.rstrip("\n"))
                    if obj:
                        loaded.add(obj)
        for obj in loaded:
            here = removed.get(obj, set())
            collected[obj] = collected[obj] & here if obj in collected else here
    return collected, len(lists)


def functions_of(objects):
    """{object: [(symbol, section)]} of the global functions the objects define, from nm."""
    functions = {}
    objects = sorted(objects)
    for start in range(0, len(objects), 200):
        batch = objects[start : start + 200]
        done = subprocess.run(["nm", "-f", "sysv", "--defined-only", *batch], capture_output=True, text=True,
                              check=False)
        if done.returncode != 0:
            raise Fault(f"nm: {done.stderr.strip()}")
        current = batch[0]
        for line in done.stdout.splitlines():
            if line.startswith("Symbols from ") and line.endswith(":"):
                current = line[len("Symbols from ") : -1]
                continue
            # "name |value| class | type |size| line |section"
            fields = [field.strip() for field in line.split("|")]
            if len(fields) == 7 and fields[2] == "T" and fields[3] == "FUNC" and fields[6].startswith(".text."):
                functions.setdefault(current, []).append((fields[0], fields[6][len(".text.") :]))
    return functions


def demangle(symbols):
    if not symbols:
        return {}
    tool = shutil.which("llvm-cxxfilt") or shutil.which("llvm-cxxfilt-14") or "c++filt"
    done = subprocess.run([tool], input="\n".join(symbols) + "\n", capture_output=True, text=True, check=True)
    names = done.stdout.splitlines()
    if len(names) != len(symbols):
        raise Fault(f"{tool}: {len(names)} names for {len(symbols)} symbols")
    return dict(zip(symbols, names))


def uncalled(build, root):
    objects, members = read_objects(build, root)
    try:
        with open(os.path.join(build, TEST_TARGETS_FILE), encoding="utf-8") as names:
            test_targets = set(names.read().split())
    except OSError as error:
        raise Fault(f"{build}/{TEST_TARGETS_FILE}: {error.strerror}: configure with -DTW_LIST_UNUSED=ON") from error
    tree = {obj for obj, (rel, target, source) in objects.items()
            if is_tree_code(obj, rel, source, target, build, test_targets)}
    names = {}

    def resolve(name):
        if name in names:
            return names[name]
        found = MEMBER.match(name)
        if found:
            archive = os.path.normpath(os.path.join(build, found.group(1)))
            same = members.get((archive, found.group(2)), [None])
            if len(same) > 1:
                raise Fault(f"{name}: {len(same)} objects of that name in the library, which its list cannot tell apart: "
                            "rename one source")
            obj = same[0]
        else:
            obj = os.path.normpath(os.path.join(build, name))
        names[name] = obj if obj in tree else None
        return names[name]

    collected, programs = read_lists(build, resolve)
    never_loaded = tree - collected.keys()
    candidates = {obj for obj, sections in collected.items() if sections} | never_loaded
    functions = functions_of(candidates)
    demangled = demangle(sorted({symbol for pairs in functions.values() for symbol, _ in pairs}))
    found = set()
    for obj, pairs in functions.items():
        # A name is uncalled when every symbol it has (a constructor's or destructor's variants,
        # which may share a section) lies in a collected section.
        gone = {}
        for symbol, section in pairs:
            name = demangled[symbol]
            here = obj in never_loaded or section in collected[obj]
            gone[name] = gone.get(name, True) and here
        found |= {(objects[obj][0], name) for name, all_gone in gone.items() if all_gone}
    return sorted(found), len(tree), programs


def main(argv):
    args = parse_args(argv)
    try:
        entries = read_allow_list(args.allow)
        functions, objects, programs = uncalled(os.path.abspath(args.build), os.path.abspath(args.root))
    except Fault as fault:
        print(f"list_unused: {fault}", file=sys.stderr)
        return 2
    left = [(source, name) for source, name in functions if not allowed(entries, name)]
    stale = [entry for entry in entries if entry[2] == 0]
    for source, name in left:
        print(f"{source}: {name}")
    for number, pattern, _ in stale:
        print(f"{os.path.relpath(args.allow)}:{number}: {pattern}: nothing uncalled matches it: remove the entry")
    if left or stale:
        print(f"list_unused: {len(left)} uncalled functions (call or remove them, or allow-list one kept on purpose "
              f"with its reason), {len(stale)} stale allow-list entries", file=sys.stderr)
        return 1
    print(f"list_unused: {objects} objects, {programs} executables: {len(functions)} uncalled functions, "
          f"all in the allow-list")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
