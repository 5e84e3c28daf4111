#pragma once
// DecodePng: a PNG file held in memory decoded to 8-bit RGBA (any bit depth, palette, grey
// or alpha form the file uses), within the same size limits as PNG files read from disk.

#include <cstdint>
#include <span>
#include <string>

#include "platform/host/pixel_image.h"  // header only

namespace Taleweave::App {

// The PNG signature: 89 'P' 'N' 'G' 0D 0A 1A 0A (the first four bytes decide, as for files).
bool IsPng(std::span<const std::uint8_t> data);

// Empty text on success; otherwise a one-line error and `out` unchanged.
std::string DecodePng(std::span<const std::uint8_t> data, Platform::PixelImage& out);

}  // namespace Taleweave::App
