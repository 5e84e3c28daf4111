#!/usr/bin/env bash
# Counts the work (instructions, under valgrind's callgrind) of one scene teardown and one full
# UI rebuild at 200, 2,000 and 20,000 objects, and prints it per object. The benchmarks time
# the same paths; their time per object also shows how the data fits the processor's caches,
# while the instruction count shows what the code does. Usage: scripts/bench_work.sh [build dir]
# (default build/bench, a Release build with the benchmarks, made when missing).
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

# instructions <program> <benchmark filter> <function to count>: the instructions of one call.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" --collect-atstart=no --toggle-collect="$3" \
    "$1" --benchmark_filter="$2" --benchmark_min_time=0 >/dev/null 2>"$out/log"
  # A process the program forks (the windowing system may) reports its own count: summed.
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/log" | awk '{n += $1} END {print n + 0}'
}

printf '%-14s %8s %16s %12s\n' path objects instructions per_object
for n in 200 2000 20000; do
  ir=$(instructions "$build/bench/scene/tw_scene_scaling_bench" "^Teardown/$n/" '*::TearDown(*')
  printf '%-14s %8d %16d %12d\n' teardown "$n" "$ir" $((ir / n))
done
for n in 200 2000 20000; do
  ir=$(instructions "$build/bench/ui/tw_ui_bench" "^BM_FullRebuild/$n\$" '*(anonymous namespace)::Rebuild(*')
  printf '%-14s %8d %16d %12d\n' ui_rebuild "$n" "$ir" $((ir / n))
done
