#pragma once
// Small helpers of the fuzz bodies: a reader's entry in a body's table, a finding, the bytes
// of an input as text and back, and a seed file's bytes.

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

// One reader of a fuzz body: its seed folder's and fuzzer's name, and its run of one input.
struct ReaderEntry {
    std::string_view name;
    void (*read)(std::span<const std::uint8_t>);
};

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
