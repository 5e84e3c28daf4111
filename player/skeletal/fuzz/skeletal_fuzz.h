#pragma once
// The skeletal characters' files under fuzzing: DragonBones skeleton and texture atlas
// documents, Spine skeleton documents and text atlases. Whatever the bytes, a reader gives
// data or refuses with its own error; nothing may crash, hang or grow without bound, and data
// that reads builds a character that poses, plays its first animations and makes its mesh.
// Shared by the libFuzzer targets and the seed test.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Taleweave::Player::SkeletalFuzzing {

enum class Reader { DragonBonesSkeleton, DragonBonesAtlas, SpineSkeleton, SpineAtlas };

inline constexpr Reader kReaders[] = {Reader::DragonBonesSkeleton, Reader::DragonBonesAtlas, Reader::SpineSkeleton,
                                      Reader::SpineAtlas};

// "dragonbones_skeleton", ... (the seed folder and fuzzer names, less "_fuzzer").
std::string_view Name(Reader reader);

// Runs one input through the reader; an exception other than the reader's own refusal, or a
// crash, is a fuzzer finding.
void ReadOnce(Reader reader, std::span<const std::uint8_t> input);

// Inputs for the reader: the demo content's characters and the readers' test documents.
std::vector<std::vector<std::uint8_t>> Seeds(Reader reader);

}  // namespace Taleweave::Player::SkeletalFuzzing
