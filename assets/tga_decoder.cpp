/*
 * Decodes uncompressed and run-length TGA pictures into textures. IsTarga judges the header alone;
 * DecodeRaw repeats that check, so it can be called without it, then has ReadPixels fill one
 * buffer, puts the rows bottom first and fixes the channel order. Decode adds the upload.
 */
#include "assets/tga_decoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "assets/byte_reader.h"

namespace Taleweave::App {

namespace {
constexpr std::size_t kHeaderBytes = 18;
}

// The fields are read in file order and add up to the 18 header bytes, so reordering them would
// shift the later ones. Callers check the length first. image covers the whole data, header
// included.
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

// Relies on the caller having checked the depth and the picture size, since the buffer is sized
// from header values alone.
Common::Result<PixelBytes> TargaHeader::ReadPixels() const {
    const std::size_t pixelBytes = pixelDepth / 8;
    // Every byte is written below, or the read fails.
    PixelBytes buffer(static_cast<std::size_t>(width) * height * pixelBytes);
    ByteReader in(image);
    // The pixels follow the optional image id: an idLength of 10 puts them at byte 28.
    if (!in.Seek(kHeaderBytes + idLength)) return Common::Fail("the TGA image id runs past the data");
    if (!IsRunLength()) {
        const auto bytes = in.Bytes(buffer.size());
        if (in.Overrun()) return Common::Fail("the TGA pixels end early");
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        return buffer;
    }
    std::size_t at = 0;
    while (at < buffer.size()) {
        std::uint8_t packet = 0;
        if (!in.U8(packet)) return Common::Fail("the TGA pixels end early");
        // The low seven bits hold the count less one and the top bit marks a repeat. At 24 bits,
        // 0x83 reads one 3-byte pixel and writes it four times, while 0x03 copies four pixels, 12
        // bytes.
        const std::size_t count = (packet & 0x7Fu) + 1u;
        // Checked before writing. at never passes the buffer's size, so the subtraction cannot
        // wrap. Only the picture's end limits a run, which may therefore cross rows.
        if (count * pixelBytes > buffer.size() - at) return Common::Fail("a TGA run goes past the picture");
        if ((packet & 0x80) != 0) {
            const auto pixel = in.Bytes(pixelBytes);
            if (in.Overrun()) return Common::Fail("the TGA pixels end early");
            for (std::size_t i = 0; i < count; ++i, at += pixelBytes)
                std::memcpy(buffer.data() + at, pixel.data(), pixelBytes);
        } else {
            const auto bytes = in.Bytes(count * pixelBytes);
            if (in.Overrun()) return Common::Fail("the TGA pixels end early");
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

Common::Result<RawTexture> DecodeRaw(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderBytes) return Common::Fail("the data is shorter than a TGA header");
    const TargaHeader header(bytes);
    if (!header.IsSupported()) return Common::Fail("the TGA header has a colour map or an unsupported depth");
    // IsSupported accepts 8 bits, so such a picture is still detected as TGA and fails with this
    // reason.
    if (header.pixelDepth == 8) return Common::Fail("8-bit TGA pictures are not supported");
    // Must come before ReadPixels, which allocates width x height pixels.
    if (!TextureSizeAllowed(header.width, header.height)) {
        return Common::Fail("the TGA picture size " + std::to_string(header.width) + "x" +
                            std::to_string(header.height) + " is out of range");
    }
    Common::Result<PixelBytes> pixels = header.ReadPixels();
    if (!pixels) return Common::Fail(pixels.error());
    const std::size_t pixelBytes = header.pixelDepth / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(header.width) * pixelBytes;
    if (header.IsTopOrigin()) {
        // Swaps rows from both ends inwards: with 5 rows, 0 and 4 then 1 and 3 change places, and
        // row 2 stays.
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
        // TGA stores blue first, so 24-bit pixels swap their first and third bytes to become RGB.
        // The 32-bit ones keep their order, which Bgra32 describes.
        for (std::size_t at = 0; at + 3 <= pixels->size(); at += 3) std::swap((*pixels)[at], (*pixels)[at + 2]);
        raw.format = Platform::PixelFormat::Rgb24;
    } else {
        raw.format = Platform::PixelFormat::Bgra32;
    }
    raw.data = std::move(*pixels);
    return raw;
}

Common::Result<std::shared_ptr<Platform::Texture2D>> Decode(std::span<const std::uint8_t> bytes) {
    const Common::Result<RawTexture> raw = DecodeRaw(bytes);
    if (!raw) return Common::Fail(raw.error());
    return UploadRawTexture(*raw);
}

}  // namespace TgaDecoder

}  // namespace Taleweave::App
