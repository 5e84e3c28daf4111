#pragma once
// RawTexture: what a picture reader makes of a file before the GPU sees it (size, pixel format,
// level count and the level data, largest level first, tightly packed, rows from the bottom),
// and its upload into a texture that keeps no CPU copy. Also the limits every reader applies
// to sizes read from a file, so that a hostile header cannot ask for unbounded memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/core/pixel_buffer.h"
#include "platform/render/pixel_format.h"
#include "platform/render/texture.h"

namespace Taleweave::App {

// Largest width or height a reader accepts.
inline constexpr std::int64_t kMaxTextureSide = 16384;
// Largest pixel count a reader decodes into memory (256 MiB of RGBA).
inline constexpr std::int64_t kMaxTexturePixels = 64LL * 1024 * 1024;

// True when both sides are in 1..kMaxTextureSide and the pixel count is within the cap.
bool TextureSizeAllowed(std::int64_t width, std::int64_t height);

// The pixel buffers every reader decodes into (platform/core/pixel_buffer.h).
using Platform::KeptPixelBufferBytes;
using Platform::PixelBytes;
using Platform::ReleaseKeptPixelBuffer;

struct RawTexture {
    int width = 0;
    int height = 0;
    Platform::PixelFormat format = Platform::PixelFormat::Rgba32;
    bool mipChain = false;  // the texture has a full mip chain; `data` holds its levels
    PixelBytes data;
};

// A texture of the raw data, uploaded without computing levels, its CPU copy dropped; fails
// when the device refuses the size, the format or the data. `mipmapLimit`: the largest levels
// of a mip chain left out of the upload (Texture2D::SetMipmapLimit).
Common::Result<std::shared_ptr<Platform::Texture2D>> UploadRawTexture(const RawTexture& raw, int mipmapLimit = 0);

}  // namespace Taleweave::App
