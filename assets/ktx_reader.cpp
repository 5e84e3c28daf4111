/*
 * Turns a little-endian KTX 1.1 file into a RawTexture and hands it to the upload. Decode checks
 * the identifier, reads the header in file order, picks the pixel format and copies the levels one
 * behind another into a single buffer. A refusal travels back as a one-line reason, and ReadKtx
 * reaches UploadRawTexture only after a successful Decode. Nothing is kept between calls.
 */
#include "assets/ktx_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "assets/byte_reader.h"

namespace Taleweave::App::KtxReader {

namespace {

constexpr std::array<std::uint8_t, 12> kIdentifier = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31,
                                                      0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
// A file stored in the other byte order reads as 0x01020304 here and is refused before its other
// fields are read.
constexpr std::uint32_t kLittleEndian = 0x04030201;
constexpr std::uint32_t kGlUnsignedByte = 0x1401;
constexpr std::uint32_t kGlRgb = 0x1907;
constexpr std::uint32_t kGlRgba = 0x1908;

// The sized internal formats that texture tools write for the 8-bit RGB and RGBA data above
// (the sRGB ones hold the same bytes; textures here carry no colour space). Each is taken only
// with the pixel format and type its data must be stored in.
struct SizedFormat {
    std::uint32_t glInternalFormat;
    std::uint32_t glFormat;
    std::uint32_t glType;
    Platform::PixelFormat format;
};
// Searched after the switch in FormatOf. The internal formats differ from row to row, so at most
// one row can match.
constexpr SizedFormat kSizedFormats[] = {
    {0x8051, kGlRgb, kGlUnsignedByte, Platform::PixelFormat::Rgb24},    // GL_RGB8
    {0x8C41, kGlRgb, kGlUnsignedByte, Platform::PixelFormat::Rgb24},    // GL_SRGB8
    {0x8058, kGlRgba, kGlUnsignedByte, Platform::PixelFormat::Rgba32},  // GL_RGBA8
    {0x8C43, kGlRgba, kGlUnsignedByte, Platform::PixelFormat::Rgba32},  // GL_SRGB8_ALPHA8
};

}  // namespace

bool IsKtx(std::span<const std::uint8_t> data) {
    // The length test comes first, so std::equal cannot run past a span shorter than 12 bytes.
    return data.size() >= kIdentifier.size() && std::equal(kIdentifier.begin(), kIdentifier.end(), data.begin());
}

std::optional<Platform::PixelFormat> FormatOf(std::uint32_t glInternalFormat, std::uint32_t glFormat,
                                              std::uint32_t glType) {
    using Platform::PixelFormat;
    // These formats are settled by the internal format alone; glFormat and glType are not looked
    // at, so 0x1908 with both at 0 still gives Rgba32.
    switch (glInternalFormat) {
        case kGlRgb: return PixelFormat::Rgb24;
        case kGlRgba: return PixelFormat::Rgba32;
        case 0x8056: return PixelFormat::Rgba4444;
        case 0x8D62: return PixelFormat::Rgb565;
        case 0x83F1: return PixelFormat::Dxt1;
        case 0x83F3: return PixelFormat::Dxt5;
        case 0x8C00: return PixelFormat::PvrtcRgb4;
        case 0x8C01: return PixelFormat::PvrtcRgb2;
        case 0x8C02: return PixelFormat::PvrtcRgba4;
        case 0x8C03: return PixelFormat::PvrtcRgba2;
        case 0x8D64: return PixelFormat::Etc1Rgb;
        case 0x9274: return PixelFormat::Etc2Rgb;
        case 0x9276: return PixelFormat::Etc2Rgba1;
        case 0x9278: return PixelFormat::Etc2Rgba8;
        default: break;
    }
    for (const SizedFormat& sized : kSizedFormats) {
        if (sized.glInternalFormat == glInternalFormat) {
            // A row with the right internal format ends the search either way. 0x8058 with
            // glFormat kGlRgb gives none, as its 3-byte pixels would otherwise be taken for 4-byte
            // ones.
            if (sized.glFormat != glFormat || sized.glType != glType) return std::nullopt;
            return sized.format;
        }
    }
    return std::nullopt;
}

Common::Result<RawTexture> Decode(std::span<const std::uint8_t> data) {
    if (!IsKtx(data)) return Common::Fail("the data is not a KTX 1.1 file");
    ByteReader in(data);
    in.Skip(kIdentifier.size());
    std::uint32_t endianness = 0;
    if (!in.U32(endianness)) return Common::Fail("the KTX header ends early");
    if (endianness != kLittleEndian) return Common::Fail("the KTX file is not little-endian");
    std::uint32_t glType = 0, glTypeSize = 0, glFormat = 0, glInternalFormat = 0, glBaseInternalFormat = 0;
    std::int32_t width = 0, height = 0, keyValueBytes = 0;
    std::uint32_t depth = 0, arrayElements = 0, faces = 0, levels = 0;
    // The reads follow the field order of the file and must keep it. Their results are not tested
    // one by one; the single Overrun check behind them catches a header that ends in any of them.
    in.U32(glType);
    in.U32(glTypeSize);
    in.U32(glFormat);
    in.U32(glInternalFormat);
    in.U32(glBaseInternalFormat);
    in.I32(width);
    in.I32(height);
    in.U32(depth);
    in.U32(arrayElements);
    in.U32(faces);
    in.U32(levels);
    in.I32(keyValueBytes);
    if (in.Overrun()) return Common::Fail("the KTX header ends early");
    if (keyValueBytes > 0 && !in.Skip(static_cast<std::uint64_t>(keyValueBytes))) {
        return Common::Fail("the KTX key/value data runs past the file");
    }
    const std::optional<Platform::PixelFormat> format = FormatOf(glInternalFormat, glFormat, glType);
    if (!format)
        return Common::Fail("the KTX internal format " + std::to_string(glInternalFormat) + " is not supported");
    if (!TextureSizeAllowed(width, height)) {
        return Common::Fail("the KTX picture size " + std::to_string(width) + "x" + std::to_string(height) +
                            " is out of range");
    }

    // The bytes behind the key/value data, less one size field per level.
    const std::int64_t bufferBytes = static_cast<std::int64_t>(in.Remaining()) - 4 * static_cast<std::int64_t>(levels);
    // Signed 64-bit arithmetic lets the difference fall below zero. With 0xFFFFFFFF levels the
    // size fields alone would take about 17 GB, so the file is refused before the buffer is made.
    if (bufferBytes < 0) return Common::Fail("the KTX file is shorter than its level sizes");
    RawTexture raw;
    raw.width = width;
    raw.height = height;
    raw.format = *format;
    raw.mipChain = levels > 1;
    raw.data.assign(static_cast<std::size_t>(bufferBytes), 0);
    if (levels == 0) {
        // No level is read: the platform gets everything behind the key/value data as it stands.
        const auto rest = in.Bytes(in.Remaining());
        // With no levels nothing was subtracted, so the buffer is exactly as long as the rest.
        std::copy(rest.begin(), rest.end(), raw.data.begin());
    }
    std::uint64_t offset = 0;
    for (std::uint32_t level = 0; level < levels; ++level) {
        std::int32_t imageSize = 0;
        if (!in.I32(imageSize) || imageSize < 0) return Common::Fail("a KTX level size is missing or negative");
        const std::uint64_t size = static_cast<std::uint64_t>(imageSize);
        // The offset never passes the buffer's size, so the unsigned subtraction cannot wrap.
        // Levels of 64, 16 and 4 bytes land at offsets 0, 64 and 80 of an 84-byte buffer.
        if (size > raw.data.size() - offset) return Common::Fail("a KTX level is larger than the data left");
        const auto bytes = in.Bytes(size);
        if (in.Overrun()) return Common::Fail("a KTX level ends early");
        std::copy(bytes.begin(), bytes.end(), raw.data.begin() + static_cast<std::ptrdiff_t>(offset));
        offset += size;
    }

    // 24-bit rows are padded to 4 bytes in the file; the GPU takes them tightly packed. Only the
    // first level is repacked.
    if (*format == Platform::PixelFormat::Rgb24 && height >= 2) {
        const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * 3;
        const std::uint64_t paddedRowBytes = (rowBytes + 3) / 4 * 4;
        if (rowBytes != paddedRowBytes) {
            const std::uint64_t rows = static_cast<std::uint64_t>(height);
            // The last row may lack its padding: 5 x 3 pixels need 2 * 16 + 15 = 47 bytes.
            if ((rows - 1) * paddedRowBytes + rowBytes > raw.data.size()) {
                return Common::Fail("the KTX rows are shorter than their padding");
            }
            // Row 0 is already in place. Going upwards, each row moves down over bytes already
            // copied; row 1 goes from 16 to 15, so source and target overlap and memmove is
            // needed. The buffer keeps its size.
            for (std::uint64_t r = 1; r < rows; ++r) {
                std::memmove(raw.data.data() + r * rowBytes, raw.data.data() + r * paddedRowBytes, rowBytes);
            }
        }
    }
    return raw;
}

Common::Result<std::shared_ptr<Platform::Texture2D>> ReadKtx(std::span<const std::uint8_t> data, int mipmapLimit) {
    const Common::Result<RawTexture> raw = Decode(data);
    if (!raw) return Common::Fail(raw.error());
    return UploadRawTexture(*raw, mipmapLimit);
}

}  // namespace Taleweave::App::KtxReader
