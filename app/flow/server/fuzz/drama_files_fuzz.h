#pragma once
// The drama's files from the server under fuzzing: the manifest (XML) and the resources list
// (the server's answer, as MessagePack, matched against the drama's asset table). Whatever the
// bytes, the reader gives its result or refuses; nothing may crash, hang or grow without
// bound, and what it gives keeps its promises (one asset per path; list entries only for the
// table's assets, with their hashes). Shared by the libFuzzer targets and the seed test.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Taleweave::App::Fuzzing {

enum class Reader { Manifest, ResourcesList };

inline constexpr Reader kReaders[] = {Reader::Manifest, Reader::ResourcesList};

// "drama_manifest", "resources_list" (the seed folder and fuzzer names, less "_fuzzer").
std::string_view Name(Reader reader);

// Runs one input through the reader; aborts (a fuzzer finding) when a promise breaks.
void ReadOnce(Reader reader, std::span<const std::uint8_t> input);

// Inputs for the reader: the demo drama's manifest and answers written by our encoder.
std::vector<std::vector<std::uint8_t>> Seeds(Reader reader);

}  // namespace Taleweave::App::Fuzzing
