#pragma once
// KtxReader: textures from KTX 1.1 files (little-endian only). The level data goes to the GPU
// as stored, apart from the row padding of 24-bit RGB data, which is removed. Unlisted GL
// internal formats, big-endian files and files whose sizes do not fit the data are refused.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "assets/raw_texture.h"
#include "common/result.h"

namespace Taleweave::App::KtxReader {

// The 12-byte identifier at the start of every KTX 1.1 file.
bool IsKtx(std::span<const std::uint8_t> data);
// The pixel format of a GL internal format, or none when it is not one we load. The sized
// 8-bit RGB and RGBA forms (GL_RGB8, GL_RGBA8 and their sRGB twins) are taken only when the
// file's glFormat and glType agree with them.
std::optional<Platform::PixelFormat> FormatOf(std::uint32_t glInternalFormat, std::uint32_t glFormat,
                                              std::uint32_t glType);
// The levels as the GPU takes them, or why the data is refused.
Common::Result<RawTexture> Decode(std::span<const std::uint8_t> data);
// A texture of the file, or why there is none; `mipmapLimit` as for UploadRawTexture.
Common::Result<std::shared_ptr<Platform::Texture2D>> ReadKtx(std::span<const std::uint8_t> data, int mipmapLimit);

}  // namespace Taleweave::App::KtxReader
