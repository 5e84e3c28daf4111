#pragma once
// One fuzz input through the decoders: bytes as arbitrary as a hostile server could send are
// read as several response and request records, rendered as JSON and skipped. Whatever the
// input, nothing may crash, and a record that decodes must encode to bytes that decode to the
// same bytes again. Shared by the libFuzzer target and the seed test.

#include <cstdint>
#include <span>

namespace Taleweave::Records::Fuzzing {

// Runs the input through every decoder; aborts (a fuzzer finding) when a decoded record does
// not survive a second round trip.
void DecodeOnce(std::span<const uint8_t> input);

}  // namespace Taleweave::Records::Fuzzing
