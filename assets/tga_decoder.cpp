#include "assets/tga_decoder.h"

#include <algorithm>
#include <cstring>

#include "assets/byte_reader.h"

namespace Taleweave::App {

namespace {
constexpr std::size_t kHeaderBytes = 18;
}

TargaHeader::TargaHeader(std::span<const std::uint8_t> bytes) : image(bytes) {
    ByteReader in(bytes);
    in.U8(idLength);
    in.U8(colorMapType);
    in.U8(imageType);
    in.U16(colorMapFirstIndex);
    in.U16(colorMapLength);
    in.U8(colorMapEntrySize);
    in.U16(xOrigin);
    in.U16(yOrigin);
    in.U16(width);
    in.U16(height);
    in.U8(pixelDepth);
    in.U8(imageDescriptor);
}

bool TargaHeader::IsSupported() const {
    return colorMapType == 0 && colorMapFirstIndex == 0 && colorMapLength == 0 && colorMapEntrySize == 0 &&
           (pixelDepth == 8 || pixelDepth == 24 || pixelDepth == 32);
}

std::optional<PixelBytes> TargaHeader::ReadPixels() const {
    const std::size_t pixelBytes = pixelDepth / 8;
    // Every byte is written below, or the read fails.
    PixelBytes buffer(static_cast<std::size_t>(width) * height * pixelBytes);
    ByteReader in(image);
    if (!in.Seek(kHeaderBytes + idLength)) return std::nullopt;
    if (!IsRunLength()) {
        const auto bytes = in.Bytes(buffer.size());
        if (in.Overrun()) return std::nullopt;
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        return buffer;
    }
    std::size_t at = 0;
    while (at < buffer.size()) {
        std::uint8_t packet = 0;
        if (!in.U8(packet)) return std::nullopt;
        const std::size_t count = (packet & 0x7Fu) + 1u;
        if (count * pixelBytes > buffer.size() - at) return std::nullopt;  // a packet past the picture
        if ((packet & 0x80) != 0) {
            const auto pixel = in.Bytes(pixelBytes);
            if (in.Overrun()) return std::nullopt;
            for (std::size_t i = 0; i < count; ++i, at += pixelBytes) std::memcpy(buffer.data() + at, pixel.data(), pixelBytes);
        } else {
            const auto bytes = in.Bytes(count * pixelBytes);
            if (in.Overrun()) return std::nullopt;
            std::memcpy(buffer.data() + at, bytes.data(), bytes.size());
            at += bytes.size();
        }
    }
    return buffer;
}

namespace TgaDecoder {

bool IsTarga(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kHeaderBytes && TargaHeader(bytes).IsSupported();
}

std::optional<RawTexture> DecodeRaw(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderBytes) return std::nullopt;
    const TargaHeader header(bytes);
    if (!header.IsSupported() || header.pixelDepth == 8 || !TextureSizeAllowed(header.width, header.height)) {
        return std::nullopt;
    }
    std::optional<PixelBytes> pixels = header.ReadPixels();
    if (!pixels) return std::nullopt;
    const std::size_t pixelBytes = header.pixelDepth / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(header.width) * pixelBytes;
    if (header.IsTopOrigin()) {
        for (std::size_t i = 0; i < header.height / 2u; ++i) {
            std::swap_ranges(pixels->begin() + static_cast<std::ptrdiff_t>(i * rowBytes),
                             pixels->begin() + static_cast<std::ptrdiff_t>((i + 1) * rowBytes),
                             pixels->begin() + static_cast<std::ptrdiff_t>((header.height - 1 - i) * rowBytes));
        }
    }
    RawTexture raw;
    raw.width = header.width;
    raw.height = header.height;
    if (header.pixelDepth == 24) {
        for (std::size_t at = 0; at + 3 <= pixels->size(); at += 3) std::swap((*pixels)[at], (*pixels)[at + 2]);
        raw.format = Platform::PixelFormat::Rgb24;
    } else {
        raw.format = Platform::PixelFormat::Bgra32;
    }
    raw.data = std::move(*pixels);
    return raw;
}

std::shared_ptr<Platform::Texture2D> Decode(std::span<const std::uint8_t> bytes) {
    const std::optional<RawTexture> raw = DecodeRaw(bytes);
    return raw ? UploadRawTexture(*raw) : nullptr;
}

}  // namespace TgaDecoder

}  // namespace Taleweave::App
