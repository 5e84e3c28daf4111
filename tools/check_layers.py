#!/usr/bin/env python3
"""Include-level layer check: no source or header includes a file of a higher layer.

The link check in cmake/Taleweave.cmake sees only link dependencies, and every library exports
the project root as an include folder, so a header-only include upward would pass it. This
script reads the same rank table (the pairs of `tw_layer_rank_of_path` in cmake/layers.cmake), walks
every C and C++ file of the tree, maps each `#include "folder/..."` to its rank and fails,
naming the file, the line and both layers, when a file includes a higher layer. Tests
(`*_test.cpp`) and test support (`testing/` folders) are held to their own folder's rank too.

A rank "L.S" ranks a sub-folder within layer L (`records/apis/=2.3`): between two folders the
check compares the parts of the rank both have, so the ranked sub-folders of a layer keep their
order among themselves (none includes one ranked above it, and so no two include each other),
while every other layer sees layer L only. Where the table ranks folders within a folder, every
folder there with sources has a rank of its own: one without would take the rank of the folder
above and stand beside all of its ranked folders both ways, so the check names it (as the
configuration does, cmake/layers.cmake). Test support (`testing/`) belongs to the folder it is
in; a folder of a layer that ranks none of its folders (platform/core/) takes the layer's rank.

The player layers (the table's `player/...` prefixes) use other libraries only through
platform/: a header in angle brackets in any of their files, tests included, is a standard C or
C++ header or GoogleTest/GoogleMock, else the check names the file, the line and the header.

Usage: tools/check_layers.py [PROJECT_ROOT]   (the folder above this script by default)
Exit status: 0 when every include is allowed and every folder ranked, 1 when one is not, 2 when
the table is missing.
"""

import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inl", ".ipp")
# Folders that hold no project sources: build trees, version control, generated content.
SKIPPED_FOLDERS = {".git", "build", "deps", "node_modules"}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
PAIR = re.compile(r'"([a-z0-9_/]+/)=(-?\d+(?:\.\d+)*)"')
# The layers that may include no third-party header, by the prefix of their rank table entry.
STANDARD_ONLY_PREFIX = "player/"
TEST_FRAMEWORK_FOLDERS = ("gtest/", "gmock/")
# The headers of the C++ standard library (C++23) and of the C library, both spellings.
STANDARD_HEADERS = frozenset("""
    algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
    condition_variable coroutine deque exception execution expected filesystem flat_map flat_set
    format forward_list fstream functional future generator initializer_list iomanip ios iosfwd
    iostream istream iterator latch limits list locale map mdspan memory memory_resource mutex new
    numbers numeric optional ostream print queue random ranges ratio regex scoped_allocator
    semaphore set shared_mutex source_location span spanstream sstream stack stacktrace stdexcept
    stdfloat stop_token streambuf string string_view strstream syncstream system_error thread
    tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant
    vector version
    cassert ccomplex cctype cerrno cfenv cfloat cinttypes ciso646 climits clocale cmath csetjmp
    csignal cstdalign cstdarg cstdbool cstddef cstdint cstdio cstdlib cstring ctgmath ctime cuchar
    cwchar cwctype
    assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h
    setjmp.h signal.h stdalign.h stdarg.h stdbool.h stddef.h stdint.h stdio.h stdlib.h string.h
    tgmath.h time.h uchar.h wchar.h wctype.h
""".split())


def read_rank_table(root):
    """The (prefix, rank) pairs of tw_layer_rank_of_path, in the order the function tries them."""
    path = os.path.join(root, "cmake", "layers.cmake")
    try:
        with open(path, encoding="utf-8") as cmake:
            text = cmake.read()
    except OSError as error:
        raise SystemExit(f"check_layers: cannot read {path}: {error}") from error
    body = re.search(r"function\(tw_layer_rank_of_path\b(.*?)endfunction\(\)", text, re.S)
    pairs = [(prefix, rank) for prefix, rank in PAIR.findall(body.group(1))] if body else []
    if not pairs:
        print(f"check_layers: no rank table in the tw_layer_rank_of_path function of {path}", file=sys.stderr)
        sys.exit(2)
    return pairs


def rank_of(relative, table):
    """The rank as written and the layer name of a path relative to the root (the first prefix
    that matches); "-1" outside the layers."""
    for prefix, rank in table:
        if (relative + "/").startswith(prefix):
            return rank, prefix.rstrip("/")
    return "-1", None


# Folders that belong to the folder they are in: test support, and the shaders of cmake/layers.cmake.
SUPPORT_FOLDERS = ("testing", "shaders")


def rank_problem(folder, table):
    """Why a folder (relative to the root) with sources has no rank of its own, or None: where
    the table ranks folders within the folder it falls into, it would take that folder's rank
    (or none at all) among them."""
    parts = folder.split("/")
    while parts and parts[-1] in SUPPORT_FOLDERS:
        parts.pop()
    judged = "/".join(parts) + "/"
    if judged == "/":
        return None
    _, layer = rank_of(judged.rstrip("/"), table)
    within = layer + "/" if layer is not None else parts[0] + "/"
    if judged == within:
        return None
    if any(prefix.startswith(within) and prefix != within for prefix, _ in table):
        return (f"{judged.rstrip('/')}: a folder with sources and no layer rank of its own, where {within} ranks "
                f"the folders beside it (give it one in cmake/layers.cmake)")
    return None


def ranked_above(rank, other):
    """Whether `rank` stands above `other`, comparing only the parts of the rank both have."""
    mine = [int(part) for part in rank.split(".")]
    theirs = [int(part) for part in other.split(".")]
    shared = min(len(mine), len(theirs))
    return mine[:shared] > theirs[:shared]


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.join(folder, name)


def allowed_in_player(header):
    """Whether a header outside the tree may be named in angle brackets by the player layers."""
    return header in STANDARD_HEADERS or header.startswith(TEST_FRAMEWORK_FOLDERS)


def check(root):
    table = read_rank_table(root)
    faults = []
    folders = set()
    for path in source_files(root):
        relative = os.path.relpath(path, root).replace(os.sep, "/")
        folder = os.path.dirname(relative)
        if folder not in folders:
            folders.add(folder)
            problem = rank_problem(folder, table)
            if problem:
                faults.append(problem)
        own_rank, own_layer = rank_of(folder, table)
        if own_layer is None:
            continue
        standard_only = own_layer.startswith(STANDARD_ONLY_PREFIX)
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                found = INCLUDE.match(line)
                if not found:
                    continue
                quoted, angled = found.groups()
                included = quoted or angled
                # The project's headers are named from the root; a name in angle brackets is
                # one of ours only when the root holds it (else it is a system header).
                if angled and not os.path.isfile(os.path.join(root, angled)):
                    if standard_only and not allowed_in_player(angled):
                        faults.append(f"{relative}:{number}: {own_layer} includes <{angled}>, neither a standard "
                                      f"header nor GoogleTest/GoogleMock (reach other libraries through platform/)")
                    continue
                rank, layer = rank_of(os.path.dirname(included), table)
                if ranked_above(rank, own_rank):
                    faults.append(f"{relative}:{number}: {own_layer} (layer {own_rank}) includes "
                                  f"\"{included}\" of {layer} (layer {rank})")
    return faults


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layers: {len(faults)} include(s) of a higher layer or of a third-party header, or "
              f"folder(s) without a rank", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
