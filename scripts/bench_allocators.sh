#!/usr/bin/env bash
# Times the scene's teardown and its floor (200, 2,000 and 20,000 objects) with the C library's
# allocator and with each other allocator this machine has (jemalloc, mimalloc, tcmalloc, put
# in front of it with LD_PRELOAD): how much of the teardown's cost, and of its growth from
# 2,000 to 20,000 objects, the allocator sets. The app itself always uses the C library's.
# Usage: scripts/bench_allocators.sh [build dir] (default build/bench, a Release build with the
# benchmarks, made when missing) [core to pin to, default 3].
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/bench}
core=${2:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tw_scene_scaling_bench >/dev/null
bench="$build/bench/scene/tw_scene_scaling_bench"
libdir=$(dirname "$(ldconfig -p | awk '/libc\.so\.6 / {print $NF; exit}')")

printf '%-20s %10s %10s %10s %8s   %s\n' allocator 200 2000 20000 growth "(teardown; floor; ms, median of 5)"
# times <command...>: the medians of the three sizes the command prints, in ms, and their growth
# from 2,000.
times() {
  env "$@" 2>/dev/null | awk '/_median/ {t[++n] = $2} END {printf "%10.3f %10.3f %10.2f %8.1f", t[1], t[2], t[3], t[3] / t[2]}'
}
for lib in libc libjemalloc.so.2 libmimalloc.so.2 libtcmalloc_minimal.so.4; do
  preload=()
  if [[ $lib != libc ]]; then
    [[ -e $libdir/$lib ]] || continue
    preload=(LD_PRELOAD="$libdir/$lib")
  fi
  for filter in '^Teardown/' '^TeardownFloor/'; do
    printf '%-20s %s   %s\n' "${lib%%.so*}" \
      "$(times "${preload[@]}" taskset -c "$core" "$bench" --benchmark_filter="$filter" \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true)" "${filter//[\^\/]/}"
  done
done
