#pragma once
// The video probe under fuzzing: a file opened the way the video player opens one (its
// container and stream information read, the first frame decoded, the sound track found),
// then a few frames decoded and sought. Whatever the bytes, opening succeeds or fails with
// its message; nothing may crash or hang, and an opened video keeps its size within bounds
// and its picture the size it says. Shared by the libFuzzer target and the seed test.

#include <cstdint>
#include <span>
#include <vector>

namespace Taleweave::Player::VideoFuzzing {

// Runs one file's bytes through the probe; aborts (a fuzzer finding) when a promise breaks.
void ProbeOnce(std::span<const std::uint8_t> input);

// Inputs: the demo content's video, whole and cut short.
std::vector<std::vector<std::uint8_t>> ProbeSeeds();

}  // namespace Taleweave::Player::VideoFuzzing
