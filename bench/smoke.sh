#!/usr/bin/env bash
# The smoke run of the benchmarks: every benchmark program of a build, each of its benchmarks
# once at its smallest size, with no timing judged, so that a benchmark that no longer runs
# (an abort, an error it skips with, a child program that fails) fails the run. CI runs it on
# the ci preset's build, which builds the benchmarks.
# Usage: bench/smoke.sh [build dir] (default build/ci).
#
# The smallest size of a benchmark is the first one its program lists among the names that
# differ only in their numbers ("Open/1000" of "Open/1000", "Open/10000"). TW_BENCH_SMOKE=1
# tells the programs that run a fixed number of times or make large inputs to run once on
# small ones (bench/support/smoke.h).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/ci}
[ -d "$build/bench" ] || { echo "bench/smoke.sh: no benchmarks in $build (configure with -DTW_BUILD_BENCH=ON)" >&2; exit 1; }
export TW_BENCH_SMOKE=1
failed=()
count=0
start=$(date +%s)
while IFS= read -r program; do
  name=$(basename "$program")
  [ "$name" = tw_platform_floor ] && continue  # a child of the start benchmark, not a benchmark
  count=$((count + 1))
  log=$(mktemp)
  began=$(date +%s)
  if "$program" --help 2>&1 | grep -q benchmark_filter; then
    # One name a line; the table a program prints after its runs has spaces and is left out.
    filter=$("$program" --benchmark_list_tests=true 2>/dev/null |
      awk '/^[A-Za-z_][^ ]*$/ { key = $0; gsub(/[0-9]+/, "#", key); if (!(key in seen)) { seen[key] = 1; print } }' |
      sed -e 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd'|' -)
    args=(--benchmark_min_time=0.001 "--benchmark_filter=^($filter)\$")
  else
    args=()  # a program of its own making (no Google Benchmark): its smoke size comes from TW_BENCH_SMOKE
  fi
  if "$program" "${args[@]}" >"$log" 2>&1 && ! grep -qE 'ERROR OCCURRED|error_occurred' "$log"; then
    echo "bench/smoke.sh: $name ok ($(( $(date +%s) - began )) s)"
  else
    echo "bench/smoke.sh: $name FAILED ($(( $(date +%s) - began )) s):"
    tail -n 40 "$log" | sed 's/^/  /'
    failed+=("$name")
  fi
  rm -f "$log"
done < <(find "$build/bench" -type f -executable -name 'tw_*' | sort)
echo "bench/smoke.sh: $count programs in $(( $(date +%s) - start )) s, ${#failed[@]} failed${failed:+: ${failed[*]}}"
[ ${#failed[@]} -eq 0 ]
