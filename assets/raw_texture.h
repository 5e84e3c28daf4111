#pragma once
// RawTexture: what a picture reader makes of a file before the GPU sees it (size, pixel format,
// level count and the level data, largest level first, tightly packed, rows from the bottom),
// and its upload into a texture that keeps no CPU copy. Also the limits every reader applies
// to sizes read from a file, so that a hostile header cannot ask for unbounded memory.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/pixel_format.h"
#include "platform/render/texture.h"

namespace Taleweave::App {

// Largest width or height a reader accepts.
inline constexpr std::int64_t kMaxTextureSide = 16384;
// Largest pixel count a reader decodes into memory (256 MiB of RGBA).
inline constexpr std::int64_t kMaxTexturePixels = 64LL * 1024 * 1024;

// True when both sides are in 1..kMaxTextureSide and the pixel count is within the cap.
bool TextureSizeAllowed(std::int64_t width, std::int64_t height);

struct RawTexture {
    int width = 0;
    int height = 0;
    Platform::PixelFormat format = Platform::PixelFormat::Rgba32;
    bool mipChain = false;  // the texture has a full mip chain; `data` holds its levels
    std::vector<std::uint8_t> data;
};

// A texture of the raw data, uploaded without computing levels, its CPU copy dropped; none
// (with `error` set when given) when the device refuses the size, the format or the data.
std::shared_ptr<Platform::Texture2D> UploadRawTexture(const RawTexture& raw, std::string* error = nullptr);

// Writes an error line to the current world's log (stderr when there is no world).
void LogAssetError(std::string_view text);
void LogAssetWarning(std::string_view text);

}  // namespace Taleweave::App
