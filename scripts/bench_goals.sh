#!/usr/bin/env bash
# Runs, one after the other in one run, the benchmarks that carry the speed goals, each pinned
# to one core, and prints their medians: downloads and the cached chapter start against curl +
# md5sum and a plain read, the save's main-thread time, the picture readers against the codec
# libraries, typing and Japanese line breaking, the backlog, the scene's step and teardown, and
# the UI's unchanged frame and full rebuild, with the memory floors beside the last two.
# Usage: scripts/bench_goals.sh [build dir] (default build/bench, a Release build with the
# benchmarks, made when missing) [core to pin to, default 3].
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/bench}
core=${2:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tw_delivery_bench tw_app_play_bench tw_assets_decode_bench tw_text_bench \
  tw_backlog_bench tw_scene_scaling_bench tw_ui_bench >/dev/null
b="$build/bench"
# run <title> <program> [benchmark arguments...]: the program's medians of 5.
run() {
  local title=$1 program=$2
  shift 2
  echo "== $title ($(date +%H:%M:%S))"
  taskset -c "$core" "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@" 2>/dev/null |
    grep -E '_median' || true
}
# table <title> <program> <first line of its own table>: the table the program prints at its end.
table() {
  echo "== $1 ($(date +%H:%M:%S))"
  taskset -c "$core" "$2" 2>/dev/null | sed -n "/^$3/,\$p"
}
echo "bench_goals: $(git rev-parse --short HEAD), core $core, $(date '+%Y-%m-%d %H:%M')"
table "downloads and chapter start (ours / peer <= 1.2)" "$b/delivery/tw_delivery_bench" "Median of 5"
run "save, main thread (<= 2 ms at 4,000 variables)" "$b/app_play/tw_app_play_bench"
table "pictures (ours / library <= 1.0)" "$b/assets/tw_assets_decode_bench" "Decode into"
run "typing and Japanese line breaking (linear)" "$b/engine/tw_text_bench"
run "backlog (one frame at 10,000 entries)" "$b/ui/tw_backlog_bench" --benchmark_filter=OpenBacklog
run "scene step and teardown (n log n), floors" "$b/scene/tw_scene_scaling_bench" \
  --benchmark_filter='^(Step|Teardown|TeardownFloor|TeardownPackedFloor)/'
run "UI unchanged frame (<= 50 us at 2,000) and full rebuild (linear), floors" "$b/ui/tw_ui_bench" \
  --benchmark_filter='UnchangedFrame|FullRebuild|ReadFloor'
echo "bench_goals: finished $(date +%H:%M:%S)"
