/*
 * Turns the bytes of a DDS file into pixel data in a format the upload takes, or into a message
 * saying why the file is refused. Decode reads the fixed header field by field through a
 * ByteReader, picks the format from the pixel flags and channel masks, and copies everything
 * behind the header. ReadDds runs Decode and passes the result to UploadRawTexture with the same
 * mipmap limit, or with 0 where Decode asks for full size. Header fields must be read in file
 * order, since each read moves the reader on.
 */
#include "assets/dds_reader.h"

#include <algorithm>
#include <string>
#include <utility>

#include "assets/byte_reader.h"

namespace Taleweave::App::DdsReader {

namespace {

constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kFlagMipmapCount = 0x20000;
constexpr std::uint32_t kPixelAlpha = 0x1;
constexpr std::uint32_t kPixelAlphaOnly = 0x2;
constexpr std::uint32_t kPixelFourCc = 0x4;
constexpr std::uint32_t kPixelRgb = 0x40;
constexpr std::uint32_t kPixelLuminance = 0x20000;
// The 4 tag bytes plus the 124-byte header.
constexpr std::uint64_t kDataOffset = 128;

}  // namespace

bool IsDds(std::span<const std::uint8_t> data) { return MatchesTag(data, "DDS "); }

bool MatchesTag(std::span<const std::uint8_t> bytes, std::string_view tag) {
    if (bytes.size() < 4 || tag.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(tag[i])) return false;
    }
    return true;
}

Common::Result<DdsTexture> Decode(std::span<const std::uint8_t> data, int mipmapLimit) {
    if (!IsDds(data)) return Common::Fail("the data is not a DDS file");
    // With 128 bytes present, the header reads below, which end at byte 108, all fit.
    if (data.size() < kDataOffset) return Common::Fail("the data is shorter than a DDS header");
    ByteReader in(data);
    in.Skip(4);
    std::uint32_t headerSize = 0, flags = 0, height = 0, width = 0, pitch = 0, depth = 0, mipmaps = 0;
    in.U32(headerSize);
    if (headerSize != kHeaderSize) return Common::Fail("the DDS header size is " + std::to_string(headerSize));
    in.U32(flags);
    in.U32(height);
    in.U32(width);
    in.U32(pitch);
    in.U32(depth);
    in.U32(mipmaps);
    in.Skip(11 * 4);
    std::uint32_t pfSize = 0, pfFlags = 0, bitCount = 0, red = 0, green = 0, blue = 0, alpha = 0;
    in.U32(pfSize);
    in.U32(pfFlags);
    const std::span<const std::uint8_t> fourCc = in.Bytes(4);
    in.U32(bitCount);
    in.U32(red);
    in.U32(green);
    in.U32(blue);
    in.U32(alpha);
    if (in.Overrun()) return Common::Fail("the DDS header ends early");
    if (!TextureSizeAllowed(width, height)) {
        return Common::Fail("the DDS picture size " + std::to_string(width) + "x" + std::to_string(height) +
                            " is out of range");
    }
    // The count is used only when its flag is set; otherwise there is one level. A stored count of
    // 0 or 1 gives no mip chain.
    const std::uint32_t levels = (flags & kFlagMipmapCount) != 0 ? mipmaps : 1;

    using Platform::PixelFormat;
    PixelFormat format = PixelFormat::Rgba32;
    bool swapRedBlue = false;
    const bool hasAlpha = (pfFlags & kPixelAlpha) != 0;
    const bool rgb = (pfFlags & kPixelRgb) != 0;
    if ((pfFlags & kPixelFourCc) != 0 && MatchesTag(fourCc, "DXT1")) {
        format = PixelFormat::Dxt1;
    } else if ((pfFlags & kPixelFourCc) != 0 && MatchesTag(fourCc, "DXT5")) {
        format = PixelFormat::Dxt5;
    } else if (rgb && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF) {
        format = hasAlpha ? PixelFormat::Rgba32 : PixelFormat::Rgb24;
        // The masks apply to a little-endian value: red at 0xFF0000 is the third byte, so a pixel
        // lies as blue, green, red, and bytes 0 and 2 must change places.
        swapRedBlue = true;
    } else if (rgb && red == 0xFF && green == 0xFF00 && blue == 0xFF0000) {
        format = hasAlpha ? PixelFormat::Rgba32 : PixelFormat::Rgb24;
    } else if (rgb && red == 0xF800 && green == 0x7E0 && blue == 0x1F) {
        format = PixelFormat::Rgb565;
    } else if (rgb && hasAlpha && alpha == 0xF000 && red == 0xF00 && green == 0xF0 && blue == 0xF) {
        format = PixelFormat::Argb4444;
    } else if (rgb && hasAlpha && red == 0xF000 && green == 0xF00 && blue == 0xF0 && alpha == 0xF) {
        // 16-bit colour with alpha in the low bits: the layout of the RGBA 4-4-4-4 format.
        format = PixelFormat::Rgba4444;
    } else if (!rgb && (pfFlags & kPixelFourCc) == 0 &&
               (((pfFlags & kPixelAlphaOnly) != 0) != ((pfFlags & kPixelLuminance) != 0))) {
        // Exactly one of the two flags must be set; both or neither is refused.
        format = PixelFormat::Alpha8;
    } else {
        return Common::Fail("the DDS pixel format is not supported");
    }
    const std::uint32_t pixelBytes = bitCount / 8;
    if ((format == PixelFormat::Rgba32 || format == PixelFormat::Rgb24) && pixelBytes == 0) {
        return Common::Fail("the DDS colour format gives fewer than 8 bits a pixel");
    }

    DdsTexture out;
    out.raw.width = static_cast<int>(width);
    out.raw.height = static_cast<int>(height);
    out.raw.format = format;
    out.raw.mipChain = levels > 1;
    out.raw.data.assign(data.begin() + static_cast<std::ptrdiff_t>(kDataOffset), data.end());
    // With 3-byte pixels and 10 bytes of data, the pixels at 0, 3 and 6 are swapped and byte 9
    // stays. Requiring 3 bytes a pixel keeps at + 2 inside the pixel.
    if (swapRedBlue) {
        // Whole pixels only: a partial pixel at the end is left as it is.
        for (std::size_t at = 0; at + pixelBytes <= out.raw.data.size() && pixelBytes >= 3; at += pixelBytes) {
            std::swap(out.raw.data[at], out.raw.data[at + 2]);
        }
    }
    const bool blocks = format == PixelFormat::Dxt1 || format == PixelFormat::Dxt5;
    // The limit is ignored when neither side comes out in whole blocks: 100x100 under limit 1
    // becomes 50x50, and 50 % 4 is 2. 100x64 becomes 50x32 and keeps the limit. Shifting a 32-bit
    // size by 32 or more is undefined, hence the upper bound.
    if (blocks && mipmapLimit >= 1 && mipmapLimit < 32 && ((width >> mipmapLimit) % 4) != 0 &&
        ((height >> mipmapLimit) % 4) != 0) {
        out.ignoreMipmapLimit = true;
    }
    return out;
}

Common::Result<std::shared_ptr<Platform::Texture2D>> ReadDds(std::span<const std::uint8_t> data, int mipmapLimit) {
    // A negative limit counts as 0, for Decode and the upload alike.
    const int limit = std::max(0, mipmapLimit);
    const Common::Result<DdsTexture> dds = Decode(data, limit);
    if (!dds) return Common::Fail(dds.error());
    return UploadRawTexture(dds->raw, dds->ignoreMipmapLimit ? 0 : limit);
}

}  // namespace Taleweave::App::DdsReader
