#pragma once
// The image decoder for JPEG (libjpeg-turbo) and PNG (libpng, through the host's reader), and
// the header scan that reads their pixel size without decoding.

#include <cstdint>
#include <span>
#include <string>

#include "assets/raw_texture.h"
#include "common/result.h"
#include "platform/host/pixel_image.h"

namespace Taleweave::App {

// Bytes 0-2 are FF D8 FF.
bool IsJpeg(std::span<const std::uint8_t> data);
// Byte 0 is 0x89 and bytes 1-3 are "PNG".
bool IsPngSignature(std::span<const std::uint8_t> data);

// The pixel size from a JPEG start-of-frame segment or a PNG IHDR chunk; false with both 0
// otherwise. The JPEG scan steps from segment to segment by their lengths.
bool GetResolution(std::span<const std::uint8_t> data, int& width, int& height);

// Decodes a baseline or progressive JPEG (grey, YCbCr or RGB) into RGBA rows from the top,
// or fails with a one-line reason.
Common::Result<Platform::PixelImage> DecodeJpeg(std::span<const std::uint8_t> data);
// The same into Rgba32 rows from the bottom, as the GPU takes them.
Common::Result<RawTexture> DecodeJpegRaw(std::span<const std::uint8_t> data);
// JPEG or PNG by the first bytes; anything else fails.
Common::Result<Platform::PixelImage> DecodeImage(std::span<const std::uint8_t> data);

}  // namespace Taleweave::App
