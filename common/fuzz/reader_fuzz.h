#pragma once
// The readers of outside input under fuzzing: stored object images (untyped, typed and through
// the content loader), JSON text, inflate, the user data archive, PNG pictures and input
// scripts. Whatever the bytes, a reader answers or refuses; nothing may crash, hang or grow
// without bound, and what reads back must read back the same after our writer wrote it again.
// Shared by the libFuzzer targets and the seed test.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Taleweave::Common::Fuzzing {

enum class Reader { ObjectImage, Json, Inflate, UserDataArchive, Png, InputScript };

inline constexpr Reader kReaders[] = {Reader::ObjectImage,     Reader::Json, Reader::Inflate,
                                      Reader::UserDataArchive, Reader::Png,  Reader::InputScript};

// "object_image", "json", ... (the seed folder and fuzzer names).
std::string_view Name(Reader reader);

// Runs one input through the reader; aborts (a fuzzer finding) when a round trip differs.
void ReadOnce(Reader reader, std::span<const std::uint8_t> input);

// Inputs for the reader made by our own writers (and the demo content where it has some).
std::vector<std::vector<std::uint8_t>> Seeds(Reader reader);

}  // namespace Taleweave::Common::Fuzzing
