#pragma once
// BitmapDecoder: Windows bitmap files (uncompressed 1- to 32-bit, RLE4, RLE8, bit fields)
// into a DecodedBitmap of RGBA pixels, and a DecodedBitmap into a readable texture. Channels
// are taken from their masks as they stand, without rescaling (a 5-bit field gives 0 to 31),
// and the derived alpha mask is every bit no colour mask covers: content is made against
// exactly these results. Every read is bounded by the data; pixel data shorter than the
// header claims is refused before the pixel buffer is made.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assets/byte_reader.h"
#include "common/result.h"
#include "platform/render/texture.h"

namespace Taleweave::App {

enum class BitmapCompression : std::int32_t {
    RGB = 0,
    RLE8 = 1,
    RLE4 = 2,
    BITFIELDS = 3,
    JPEG = 4,
    PNG = 5,
    ALPHABITFIELDS = 6,
    CMYK = 11,
    CMYKRLE8 = 12,
    CMYKRLE4 = 13,
};

// The value's name, or its decimal number when it has none.
std::string BitmapCompressionName(std::int32_t compression);

struct BitmapFileHeader {
    std::uint16_t type = 0;
    std::uint32_t fileSize = 0;
    std::uint32_t reserved = 0;
    std::uint32_t pixelDataOffset = 0;
};

struct BitmapInfoHeader {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::int32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xResolution = 0;
    std::int32_t yResolution = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t importantColors = 0;

    std::int64_t AbsWidth() const { return width < 0 ? -static_cast<std::int64_t>(width) : width; }
    std::int64_t AbsHeight() const { return height < 0 ? -static_cast<std::int64_t>(height) : height; }
};

struct BitmapColor {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const BitmapColor&) const = default;
};

struct DecodedBitmap {
    BitmapFileHeader fileHeader;
    BitmapInfoHeader infoHeader;
    std::uint32_t redMask = 0x00FF0000;
    std::uint32_t greenMask = 0x0000FF00;
    std::uint32_t blueMask = 0x000000FF;
    std::uint32_t alphaMask = 0;
    std::optional<std::vector<BitmapColor>> palette;
    // AbsWidth x AbsHeight pixels, row 0 the first row stored in the file.
    std::vector<BitmapColor> pixels;

    // A readable RGBA texture with a mip chain (levels averaged here), its bottom-left pixel
    // index 0 of `pixels` (rows of a top-down file are put in order first, once); none without
    // a render device or for an empty picture.
    std::shared_ptr<Platform::Texture2D> ToTexture();
};

// Bits of a byte stream, most significant first.
class BitReader {
public:
    explicit BitReader(ByteReader& aReader) : reader_(aReader) {}
    // 1 to 32 bits as one value, the first bit read the most significant; throws
    // std::out_of_range for other counts. Past the end of the data the bits read as 0.
    std::uint32_t ReadBits(int aCount);
    std::uint32_t ReadBit();
    // Drops the unread bits of the current byte.
    void Flush();

private:
    ByteReader& reader_;
    std::uint8_t current_ = 0;
    int unread_ = 0;
};

class BitmapDecoder {
public:
    bool usePaletteAlpha = false;
    bool deriveAlphaMask = false;
    // The message of the last decode's failure: the reason it was refused, or why the bitmap it
    // gave stops short.
    std::string lastError;

    // The bitmap (also when an index beyond the palette stopped pixel decoding, with `lastError`
    // set), or the reason it is refused: also for pixel data that ends early. Every check of
    // the headers and of the data's length comes before the pixel buffer is made.
    Common::Result<DecodedBitmap> Decode(std::span<const std::uint8_t> data);

private:
    bool ReadPalette(ByteReader& in, DecodedBitmap& bmp, bool takeAlpha);
    void Decode32(ByteReader& in, DecodedBitmap& bmp);
    void DecodeMasked(ByteReader& in, DecodedBitmap& bmp, int bytesPerPixel);
    void DecodeIndexed(ByteReader& in, DecodedBitmap& bmp);
    // False when the data ends before the end-of-bitmap mark and the last row. Without `write`
    // it only walks the stream (the pixels need not be made yet).
    bool DecodeRle(ByteReader& in, DecodedBitmap& bmp, bool fourBit, bool write);
    bool EnoughForRows(ByteReader& in, const DecodedBitmap& bmp);
};

}  // namespace Taleweave::App
