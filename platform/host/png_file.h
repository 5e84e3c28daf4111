#pragma once
// PNG files: write a PixelImage as an 8-bit RGBA PNG, read a PNG file or a PNG held in memory
// (any bit depth, palette, grey or alpha form) into an 8-bit RGBA PixelImage.
// WritePng returns an empty string on success and a one-line error text otherwise; the readers
// give the image or the reason ("cannot read PATH: " and why, for a file).

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/result.h"
#include "platform/host/pixel_image.h"

namespace Taleweave::Platform {

// Largest width or height ReadPng accepts; larger files are refused before decoding.
inline constexpr int kMaxPngSide = 16384;
// Largest pixel count ReadPng accepts (256 MiB of RGBA).
inline constexpr long long kMaxPngPixels = 64LL * 1024 * 1024;

std::string WritePng(const std::string& path, const PixelImage& image);
Result<PixelImage> ReadPng(const std::string& path);

// The PNG signature: 89 'P' 'N' 'G' 0D 0A 1A 0A (the first four bytes decide).
bool IsPng(std::span<const std::uint8_t> data);
Result<PixelImage> DecodePng(std::span<const std::uint8_t> data);

}  // namespace Taleweave::Platform
