#!/usr/bin/env bash
# Format and naming rules, kept by tools.
#   scripts/style.sh check [--build DIR]   fail on any clang-format change or naming finding
#   scripts/style.sh fix   [--build DIR]   apply clang-format -i and clang-tidy's naming fixes
# DIR is a configured build folder with compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS=ON);
# the default is build/ci. Only tracked .h/.cpp files are touched: build output, generated files
# and fuzz corpora are never tracked sources.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=${1:-}
shift || true
build=build/ci
while [[ $# -gt 0 ]]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --build=*) build=${1#--build=}; shift ;;
        *) echo "style.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
case $mode in check | fix) ;; *) echo "usage: scripts/style.sh check|fix [--build DIR]" >&2; exit 2 ;; esac

clang_format=${CLANG_FORMAT:-clang-format-14}
run_tidy=${RUN_CLANG_TIDY:-run-clang-tidy-14}
jobs=$(nproc)

# Sources we own: tracked C++ files outside fuzz corpora and seed folders.
mapfile -t sources < <(git ls-files -- '*.h' '*.cpp' | grep -vE '(^|/)(build|third_party|vendor|corpus|seeds)/')
[[ -f $build/compile_commands.json ]] || {
    echo "style.sh: $build/compile_commands.json missing (configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)" >&2
    exit 2
}
# Headers and translation units under the source tree only, never the build folders.
folders='(platform|common|records|assets|player|app|apps|tools|bench)'
filter="^$root/$folders/"

status=0
if [[ $mode == check ]]; then
    printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -n 40 "$clang_format" --dry-run -Werror || {
        echo "style.sh: clang-format would change the files above (run scripts/style.sh fix)" >&2
        status=1
    }
    log=$(mktemp)
    "$run_tidy" -p "$build" -j "$jobs" -quiet -header-filter="$filter" "$filter" >"$log" 2>&1 || true
    if grep -q 'readability-identifier-naming' "$log"; then
        grep -E '(warning|error):' "$log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u >&2
        echo "style.sh: naming findings above (run scripts/style.sh fix)" >&2
        status=1
    elif grep -qE '^Error|error:' "$log"; then
        cat "$log" >&2
        status=1
    fi
    rm -f "$log"
else
    # Names first (fixes are computed on the unformatted tree), then the format.
    "$run_tidy" -p "$build" -j "$jobs" -quiet -fix -header-filter="$filter" "$filter" >/dev/null 2>&1 || true
    printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -n 40 "$clang_format" -i
fi
exit $status
