#pragma once
// PNG files: write a PixelImage as an 8-bit RGBA PNG, read a PNG into a PixelImage.
// Both return an empty string on success and a one-line error text otherwise.

#include <string>

#include "platform/host/pixel_image.h"

namespace Taleweave::Platform {

// Largest width or height ReadPng accepts; larger files are refused before decoding.
inline constexpr int kMaxPngSide = 16384;
// Largest pixel count ReadPng accepts (256 MiB of RGBA).
inline constexpr long long kMaxPngPixels = 64LL * 1024 * 1024;

std::string WritePng(const std::string& path, const PixelImage& image);
std::string ReadPng(const std::string& path, PixelImage& out);

}  // namespace Taleweave::Platform
