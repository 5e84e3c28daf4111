#!/usr/bin/env bash
# Counts the work (instructions, under valgrind's callgrind) of one scene teardown and one full
# UI rebuild at 200, 2,000 and 20,000 objects, and prints it per object. The benchmarks time
# the same paths; their time per object also shows how the data fits the processor's caches,
# while the instruction count shows what the code does. Beside it, the misses of a simulated
# 16 MiB last-level cache (half this machine's shared one) per object: how many memory lines
# the path reads that the caches no longer hold, the same on every run, where the timings of
# the largest sizes vary with what the machine's other guests do.
# Usage: scripts/bench_work.sh [build dir] (default build/bench, a Release build with the
# benchmarks, made when missing).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/bench}
if ! command -v valgrind >/dev/null; then
  echo "bench_work: valgrind not found" >&2
  exit 1
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --target tw_scene_scaling_bench tw_ui_bench >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# counts <program> <benchmark filter> <function to count> <calls>: the instructions and the
# simulated last-level cache misses (reads and writes) of that many calls.
counts() {
  valgrind --tool=callgrind --cache-sim=yes --LL=16777216,16,64 --D1=32768,8,64 --I1=32768,8,64 \
    --callgrind-out-file="$out/cg" --collect-atstart=no --toggle-collect="$3" \
    "$1" --benchmark_filter="$2" --benchmark_min_time=0 --benchmark_repetitions="$4" >/dev/null 2>"$out/log"
  # Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw; a process the program forks (the windowing system
  # may) reports its own counts: summed.
  sed -n 's/.*Collected : \([0-9 ]*\).*/\1/p' "$out/log" | awk '{ir += $1; ll += $8 + $9} END {print ir + 0, ll + 0}'
}
# count <program> <filter> <function>: one call as the benchmark repeats it, the second less
# the first (the first call also meets memory nothing had touched yet).
count() {
  read -r ir1 ll1 < <(counts "$@" 1)
  read -r ir2 ll2 < <(counts "$@" 2)
  echo $((ir2 - ir1)) $((ll2 - ll1))
}

printf '%-14s %8s %16s %12s %12s\n' path objects instructions per_object ll_misses
row() {
  read -r ir ll < <(count "$2" "$3" "$4")
  printf '%-14s %8d %16d %12d %12.2f\n' "$1" "$5" "$ir" $((ir / $5)) "$(awk -v m="$ll" -v n="$5" 'BEGIN {print m / n}')"
}
for n in 200 2000 20000; do
  row teardown "$build/bench/scene/tw_scene_scaling_bench" "^Teardown/$n/" '*::TearDown(*' "$n"
done
for n in 200 2000 20000; do
  row ui_rebuild "$build/bench/ui/tw_ui_bench" "^BM_FullRebuild/$n\$" '*(anonymous namespace)::Rebuild(*' "$n"
done
