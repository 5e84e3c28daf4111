#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan throughout) and runs each
# for a while on seeds made by our own writers (and, for the picture and sound readers, by the
# tools the asset tests use). Usage: scripts/fuzz.sh [seconds per target [seconds per asset target]]
# Targets run side by side, a few at a time, so that the whole step takes about
# 2 x seconds. Findings (crash inputs) go to build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-30}
asset_seconds=${2:-60}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found; skipped"
  exit 0
fi
build=build/fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DTW_FUZZ=ON -DTW_SANITIZE=ON "${launcher[@]}" >/dev/null
targets=(records_msgpack_fuzzer common_object_image_fuzzer common_json_fuzzer common_inflate_fuzzer
         common_user_data_archive_fuzzer common_png_fuzzer common_input_script_fuzzer)
asset_readers=(texture_sniffing jpeg_png webp ktx dds bmp tga heic audio_sniffing)
for name in "${asset_readers[@]}"; do targets+=("assets_${name}_fuzzer"); done
# The other readers: folder of the target, then reader names (the fuzzer is <name>_fuzzer and
# its seeds are in the folder <name>, written by the folder's seed test).
other_readers=(
  "player/particles particle_bundle particle_atlas"
  "player/skeletal/fuzz dragonbones_skeleton dragonbones_atlas spine_skeleton spine_atlas"
  "app/flow/server/fuzz drama_manifest resources_list"
  "player/scene/video/fuzz video_probe")
seed_tests=(common/tw_common_fuzz_seeds_test player/particles/tw_player_particles_fuzz_seeds_test
            player/skeletal/fuzz/tw_player_skeletal_fuzz_seeds_test
            app/flow/server/fuzz/tw_app_flow_server_fuzz_seeds_test
            player/scene/video/fuzz/tw_player_scene_video_fuzz_seeds_test)
for entry in "${other_readers[@]}"; do
  read -r -a words <<<"$entry"
  for name in "${words[@]:1}"; do targets+=("${name}_fuzzer"); done
done
cmake --build "$build" -j"${TW_JOBS:-6}" --target "${targets[@]}" "${seed_tests[@]##*/}" >/dev/null
seeds="$build/seeds"
rm -rf "$seeds" && mkdir -p "$seeds" "$build/findings"
for test in "${seed_tests[@]}"; do
  TW_FUZZ_WRITE_SEEDS="$seeds" ASAN_OPTIONS=detect_leaks=0 "$build/$test" --gtest_brief=1 >/dev/null
done
sh assets/fuzz/make_seeds.sh "$seeds/assets" >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run() {
  local target=$1 corpus=$2 work="$build/corpus/$1" time=${4:-$seconds}
  mkdir -p "$work"
  if "$build/${3}/$target" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/findings/$target-" "$work" "$corpus" >"$build/$target.log" 2>&1; then
    echo "fuzz: $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz: $target FOUND A FAULT (log: $build/$target.log)"; tail -40 "$build/$target.log"; return 1
  fi
}
pids=()
# Four at a time: the machine is shared.
throttle() {
  if [ ${#pids[@]} -ge 4 ]; then wait "${pids[0]}" || failed=1; pids=("${pids[@]:1}"); fi
}
run records_msgpack_fuzzer records/fuzz/seeds records & pids+=($!)
for name in object_image json inflate user_data_archive png input_script; do
  run "common_${name}_fuzzer" "$seeds/$name" common & pids+=($!)
  throttle
done
for name in "${asset_readers[@]}"; do
  # libsndfile leaks inside libvorbis on cut Ogg headers; the host's suppression list says so.
  LSAN_OPTIONS=suppressions=$PWD/platform/host/lsan.supp:print_suppressions=0 \
    run "assets_${name}_fuzzer" "$seeds/assets" assets "$asset_seconds" & pids+=($!)
  throttle
done
for entry in "${other_readers[@]}"; do
  read -r -a words <<<"$entry"
  for name in "${words[@]:1}"; do
    run "${name}_fuzzer" "$seeds/$name" "${words[0]}" & pids+=($!)
    throttle
  done
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit ${failed:-0}
