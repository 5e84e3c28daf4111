#pragma once
// TgaDecoder: textures from Truevision TGA files of 24 or 32 bits per pixel without a colour
// map, uncompressed or run-length encoded. TGA files carry no signature, so they are tried
// after every format that has one. Pixels start behind the header and the image id field.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "assets/raw_texture.h"
#include "common/result.h"

namespace Taleweave::App {

struct TargaHeader {
    explicit TargaHeader(std::span<const std::uint8_t> image);

    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t colorMapFirstIndex = 0;
    std::uint16_t colorMapLength = 0;
    std::uint8_t colorMapEntrySize = 0;
    std::uint16_t xOrigin = 0;
    std::uint16_t yOrigin = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t pixelDepth = 0;
    std::uint8_t imageDescriptor = 0;
    std::span<const std::uint8_t> image;

    // No colour map and a depth of 8, 24 or 32.
    bool IsSupported() const;
    bool IsTopOrigin() const { return (imageDescriptor & 0x20) != 0; }
    bool IsRunLength() const { return imageType == 9 || imageType == 10 || imageType == 11; }
    // The pixel buffer in stored order; fails when the data ends before it is full.
    Common::Result<PixelBytes> ReadPixels() const;
};

namespace TgaDecoder {

// At least 18 bytes and a supported header.
bool IsTarga(std::span<const std::uint8_t> bytes);
// The texture's level data (rows from the bottom; 24-bit as RGB, 32-bit as BGRA); fails for
// an unsupported header, a depth of 8, an empty picture or data that ends early.
Common::Result<RawTexture> DecodeRaw(std::span<const std::uint8_t> bytes);
Common::Result<std::shared_ptr<Platform::Texture2D>> Decode(std::span<const std::uint8_t> bytes);

}  // namespace TgaDecoder

}  // namespace Taleweave::App
