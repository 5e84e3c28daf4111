#pragma once
// The particle files under fuzzing: bundle and atlas texts. Whatever the bytes, a reader gives
// a record or refuses; nothing may crash, hang or grow without bound. A bundle that reads also
// reads back the same from our JSON image of it, and its emitters run a few frames within the
// simulation's safety limits. Shared by the libFuzzer targets and the seed test.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Taleweave::Player::Particles::Fuzzing {

enum class Reader { Bundle, Atlas };

inline constexpr Reader kReaders[] = {Reader::Bundle, Reader::Atlas};

// "particle_bundle", "particle_atlas" (the seed folder and fuzzer names, less "_fuzzer").
std::string_view Name(Reader reader);

// Runs one input through the reader; aborts (a fuzzer finding) when an invariant breaks.
void ReadOnce(Reader reader, std::span<const std::uint8_t> input);

// Inputs for the reader: the demo content's files, and records written by our JSON image.
std::vector<std::vector<std::uint8_t>> Seeds(Reader reader);

}  // namespace Taleweave::Player::Particles::Fuzzing
