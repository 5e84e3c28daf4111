#pragma once
// DdsReader: textures from DirectDraw Surface files: DXT1 and DXT5 blocks, 8-bit alpha or
// luminance, 16-bit 5-6-5 and 4-4-4-4 colour, 24- and 32-bit colour in either channel order.
// Everything behind the 128-byte header is handed to the GPU as the levels of one texture.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "assets/raw_texture.h"
#include "common/result.h"

namespace Taleweave::App::DdsReader {

// "DDS " at the start.
bool IsDds(std::span<const std::uint8_t> data);
// The first four bytes equal the four characters of `tag`.
bool MatchesTag(std::span<const std::uint8_t> bytes, std::string_view tag);

struct DdsTexture {
    RawTexture raw;
    // Block formats whose reduced size would not be whole blocks are made at full size: the
    // texture is uploaded with no mipmap limit.
    bool ignoreMipmapLimit = false;
};

// The levels and format, or why the file is refused. `mipmapLimit` is the limit the texture
// is to be uploaded under (UploadRawTexture).
Common::Result<DdsTexture> Decode(std::span<const std::uint8_t> data, int mipmapLimit);
// A texture of the file uploaded under `mipmapLimit` (none where Decode says to ignore it),
// or why there is none.
Common::Result<std::shared_ptr<Platform::Texture2D>> ReadDds(std::span<const std::uint8_t> data, int mipmapLimit);

}  // namespace Taleweave::App::DdsReader
