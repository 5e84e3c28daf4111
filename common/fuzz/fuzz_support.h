#pragma once
// Small helpers of the fuzz bodies: a finding, the bytes of an input as text and back, and a
// seed file's bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

namespace Taleweave::Common::Fuzzing {

// Ends the run as a fuzzer finding, saying what broke.
[[noreturn]] inline void Finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

inline std::string_view Text(std::span<const std::uint8_t> input) {
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

inline std::vector<std::uint8_t> FromText(std::string_view text) { return {text.begin(), text.end()}; }

// The bytes of a file; none when it cannot be read.
inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace Taleweave::Common::Fuzzing
