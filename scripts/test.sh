#!/usr/bin/env bash
# Builds and runs every test. Usage: scripts/test.sh [preset]   (dev by default; ci, clang, asan)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset=${1:-$([ "${CI:-}" = true ] && echo ci || echo dev)}
bash deps/install.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
