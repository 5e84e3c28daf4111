/*
 * Parses a bitmap held in memory into RGBA pixels and builds a mipmapped texture from them. Decode
 * reads the headers, masks and palette, picks a pixel layout, checks the data's length and then
 * allocates and fills the pixels. The pixel decoders rely on those checks and index the bytes they
 * get without testing again, so the order must stay. One ByteReader carries the position through
 * the steps, the DecodedBitmap carries masks and palette, and lastError brings the helpers'
 * messages back to Decode and its caller.
 */
#include "assets/bmp_decoder.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "assets/raw_texture.h"

namespace Taleweave::App {

namespace {

// 0x4D42 read as a little-endian number: the low byte 0x42 is 'B', the first byte of the file.
constexpr std::uint16_t kBmpType = 19778;  // "BM"

std::uint32_t LowBits(std::uint32_t count) {
    if (count == 0) return 0;
    // Shifting a 32-bit value by 32 is undefined, so the full mask is given separately. A count of
    // 16 gives 0xFFFF.
    if (count >= 32) return 0xFFFFFFFFu;
    return (1u << count) - 1;
}

std::uint8_t Channel(std::uint32_t value, std::uint32_t mask) {
    // An empty mask has 32 trailing zeros, which would be an undefined shift below.
    if (mask == 0) return 0;
    // Moves the field down to bit 0: mask 0x7C00 has 10 trailing zeros, so 0x7FFF gives 31.
    return static_cast<std::uint8_t>((value & mask) >> std::countr_zero(mask));
}

// Bytes per stored row, rounded up to a multiple of 4: 5 pixels of 24 bits are 120 bits, (120 +
// 31) / 32 = 4 words, so 16 bytes, one of them padding.
std::int64_t RowStride(const BitmapInfoHeader& info) { return (info.AbsWidth() * info.bitCount + 31) / 32 * 4; }

}  // namespace

std::string BitmapCompressionName(std::int32_t compression) {
    // The enum has a fixed underlying type, so casting a number without a name is valid and falls
    // through to the decimal text.
    switch (static_cast<BitmapCompression>(compression)) {
        case BitmapCompression::RGB: return "RGB";
        case BitmapCompression::RLE8: return "RLE8";
        case BitmapCompression::RLE4: return "RLE4";
        case BitmapCompression::BITFIELDS: return "BITFIELDS";
        case BitmapCompression::JPEG: return "JPEG";
        case BitmapCompression::PNG: return "PNG";
        case BitmapCompression::ALPHABITFIELDS: return "ALPHABITFIELDS";
        case BitmapCompression::CMYK: return "CMYK";
        case BitmapCompression::CMYKRLE8: return "CMYKRLE8";
        case BitmapCompression::CMYKRLE4: return "CMYKRLE4";
    }
    return std::to_string(compression);
}

std::uint32_t BitReader::ReadBit() {
    // unread_ counts the low bits of current_ not yet given out, so after the decrement it is also
    // the shift for the next one.
    if (unread_ > 0) {
        --unread_;
        return (current_ >> unread_) & 1u;
    }
    std::uint8_t next = 0;
    reader_.U8(next);
    current_ = next;
    // Bit 7 of the fresh byte is returned at once, which leaves seven.
    unread_ = 7;
    return (current_ >> 7) & 1u;
}

std::uint32_t BitReader::ReadBits(int aCount) {
    if (aCount < 1 || aCount > 32) throw std::out_of_range("aCount: aCount must be between 1 and 32 inclusive");
    std::uint32_t value = 0;
    // Earlier bits move up as later ones arrive: two reads of 4 bits from 0xA5 give 10, then 5.
    for (int i = 0; i < aCount; ++i) value = (value << 1) | ReadBit();
    return value;
}

// Called at the end of a row, so that the next row starts on a fresh byte.
void BitReader::Flush() {
    current_ = 0;
    unread_ = 0;
}

Common::Result<DecodedBitmap> BitmapDecoder::Decode(std::span<const std::uint8_t> data) {
    // A decoder can be used again, and the length check further down takes an empty lastError to
    // mean that no helper left a message.
    lastError.clear();
    auto fail = [this](std::string message) -> Common::Result<DecodedBitmap> {
        lastError = message;
        return Common::Fail(std::move(message));
    };
    ByteReader in(data);
    DecodedBitmap bmp;
    BitmapFileHeader& file = bmp.fileHeader;
    if (!in.U16(file.type) || file.type != kBmpType) return fail("Not a BMP file");
    in.U32(file.fileSize);
    in.U32(file.reserved);
    in.U32(file.pixelDataOffset);
    BitmapInfoHeader& info = bmp.infoHeader;
    in.U32(info.headerSize);
    // The results of the reads above are ignored; this one check stands for them all.
    if (in.Overrun()) return fail("Unexpected end of file.");
    // The fields read next belong to the 40-byte header; the older 12-byte one is laid out
    // differently.
    if (info.headerSize < 40) return fail("Unsupported header format");
    in.I32(info.width);
    in.I32(info.height);
    in.U16(info.planes);
    in.U16(info.bitCount);
    in.I32(info.compression);
    in.U32(info.imageSize);
    in.I32(info.xResolution);
    in.I32(info.yResolution);
    in.U32(info.colorsUsed);
    in.U32(info.importantColors);
    if (in.Overrun()) return fail("Unexpected end of file.");

    using C = BitmapCompression;
    const auto compression = static_cast<C>(info.compression);
    // Plain RGB counts as masked too: without masks in the file it uses the default ones. Indexed
    // pictures pass here as well and are told apart later by bit count.
    const bool masked = compression == C::RGB || compression == C::BITFIELDS || compression == C::ALPHABITFIELDS;
    if (!masked && compression != C::RLE8 && compression != C::RLE4) {
        return fail("Unsupported image format: " + BitmapCompressionName(info.compression));
    }
    // Uses the absolute sizes, since a negative height marks a top-down file. The limits also keep
    // the size products below small.
    if (info.AbsWidth() > kMaxTextureSide || info.AbsHeight() > kMaxTextureSide ||
        info.AbsWidth() * info.AbsHeight() > kMaxTexturePixels) {
        return fail("Unsupported image size");
    }
    // The file header takes 2 + 4 + 4 + 4 = 14 bytes, so a 40-byte info header ends at 54. Seeking
    // there skips any fields of a longer header and shows that its bytes exist.
    if (!in.Seek(14 + static_cast<std::uint64_t>(info.headerSize))) return fail("Unexpected end of file.");
    // 16-bit pixels default to five bits per channel, at bits 10, 5 and 0. Depths of 24 and 32
    // keep the 8-bit masks that DecodedBitmap starts with.
    if (info.bitCount <= 23) {
        bmp.redMask = 0x7C00;
        bmp.greenMask = 0x03E0;
        bmp.blueMask = 0x001F;
    }
    // Headers of 52 bytes and more carry the masks inside them; a 40-byte header is followed
    // by them.
    const bool fields = compression == C::BITFIELDS || compression == C::ALPHABITFIELDS;
    const bool masksInHeader = info.headerSize >= 52;
    if (fields && masksInHeader) {
        // Offsets count from the start of the file: 14 + 40 = 54 is the first byte after the basic
        // fields. Peeking leaves the reader at the end of the header, where the palette is read.
        bmp.redMask = ByteReader::PeekLE(data, 54, 4);
        bmp.greenMask = ByteReader::PeekLE(data, 58, 4);
        bmp.blueMask = ByteReader::PeekLE(data, 62, 4);
    } else if (fields) {
        in.U32(bmp.redMask);
        in.U32(bmp.greenMask);
        in.U32(bmp.blueMask);
    }
    // With 16 bits and the default masks this is 0xFFFF ^ 0x7FFF = 0x8000; with 32 bits it is
    // 0xFF000000. It must come after the colour masks are final.
    if (deriveAlphaMask) bmp.alphaMask = LowBits(info.bitCount) ^ (bmp.redMask | bmp.greenMask | bmp.blueMask);
    // The file's own alpha mask replaces a derived one. It lies inside headers of 56 bytes or
    // more, otherwise at the reader's position.
    if (compression == C::ALPHABITFIELDS) {
        if (info.headerSize >= 56) {
            bmp.alphaMask = ByteReader::PeekLE(data, 66, 4);
        } else {
            in.U32(bmp.alphaMask);
        }
    }
    if (in.Overrun()) return fail("Unexpected end of file.");
    // Up to 8 bits a palette is required. Deeper pictures may carry one too; it is then read and
    // kept, though their pixels are not looked up in it.
    if (info.colorsUsed != 0 || info.bitCount <= 8) {
        if (!ReadPalette(in, bmp, usePaletteAlpha || deriveAlphaMask)) return fail("Unexpected end of file.");
    }
    // The pixels start where the file header says, which need not be right after the palette.
    if (!in.Seek(file.pixelDataOffset)) return fail("Unexpected end of file.");

    // The pixel decoder is chosen, and the data checked against what the header claims, before
    // the pixel buffer is made: a header alone must not cost the memory of its picture.
    enum class Layout { Bits32, Masked, Rle8, Rle4, Indexed };
    const bool hasPalette = bmp.palette.has_value();
    Layout layout{};
    if (masked && info.bitCount == 32) {
        layout = Layout::Bits32;
    } else if (masked && (info.bitCount == 24 || info.bitCount == 16)) {
        layout = Layout::Masked;
    } else if (compression == C::RLE8 && info.bitCount == 8 && hasPalette) {
        layout = Layout::Rle8;
    } else if (compression == C::RLE4 && info.bitCount == 4 && hasPalette) {
        layout = Layout::Rle4;
    } else if (masked && info.bitCount >= 1 && info.bitCount <= 8 && hasPalette) {
        // Any depth from 1 to 8 works, because BitReader takes any count of bits.
        layout = Layout::Indexed;
    } else {
        return fail("Unsupported file format: " + BitmapCompressionName(info.compression) +
                    " BPP: " + std::to_string(info.bitCount));
    }
    bool enough = true;
    if (layout == Layout::Bits32) {
        // Rows of 32-bit pixels are multiples of 4 bytes already, so there is no padding to count.
        enough = in.Remaining() >= static_cast<std::uint64_t>(info.AbsWidth() * info.AbsHeight() * 4);
    } else if (layout == Layout::Rle8 || layout == Layout::Rle4) {
        // Runs and deltas cover any size from a few bytes: the stream is walked once without
        // writing, so that one cut short is refused before its picture's memory is taken.
        ByteReader walk = in;
        // The walk uses a copy of the reader, so the writing pass still starts at the first
        // command.
        enough = DecodeRle(walk, bmp, layout == Layout::Rle4, false);
    } else {
        enough = EnoughForRows(in, bmp);  // the message gives both byte counts
    }
    // EnoughForRows leaves its own message; the RLE walk leaves none and gets the general one.
    if (!enough) return fail(lastError.empty() ? "Unexpected end of file." : lastError);
    // Pixels start as transparent black, which is what remains where RLE data skips or an index
    // error stops decoding.
    bmp.pixels.assign(static_cast<std::size_t>(info.AbsWidth() * info.AbsHeight()), BitmapColor{});
    // No result is checked here: the length is already proven, and an index beyond the palette
    // leaves its message in lastError while the bitmap is still returned.
    switch (layout) {
        case Layout::Bits32: Decode32(in, bmp); break;
        case Layout::Masked: DecodeMasked(in, bmp, info.bitCount / 8); break;
        case Layout::Rle8:
        case Layout::Rle4: DecodeRle(in, bmp, layout == Layout::Rle4, true); break;
        case Layout::Indexed: DecodeIndexed(in, bmp); break;
    }
    return bmp;
}

bool BitmapDecoder::ReadPalette(ByteReader& in, DecodedBitmap& bmp, bool takeAlpha) {
    // A colour count of 0 stands for the full range of the depth: 4 bits give 16 entries, 8 bits
    // give 256.
    const std::uint64_t count =
        bmp.infoHeader.colorsUsed != 0 ? bmp.infoHeader.colorsUsed : std::uint64_t{1} << (bmp.infoHeader.bitCount % 32);
    // Tested in 64 bits, so the product cannot wrap, and before the vector is made, so that a huge
    // claimed count costs no memory. It also ensures four bytes for each entry below.
    if (count * 4 > in.Remaining()) return false;
    std::vector<BitmapColor> palette(static_cast<std::size_t>(count));
    for (BitmapColor& color : palette) {
        const auto entry = in.Bytes(4);
        // Entries are stored blue, green, red and a fourth byte, which counts as alpha on request;
        // otherwise the colour is opaque.
        color = {entry[2], entry[1], entry[0], takeAlpha ? entry[3] : std::uint8_t{255}};
    }
    bmp.palette = std::move(palette);
    return true;
}

// Needs pixels to be sized already, since their number drives the loop. Without an alpha mask each
// pixel is opaque.
void BitmapDecoder::Decode32(ByteReader& in, DecodedBitmap& bmp) {
    for (BitmapColor& pixel : bmp.pixels) {
        std::uint32_t value = 0;
        in.U32(value);
        pixel = {Channel(value, bmp.redMask), Channel(value, bmp.greenMask), Channel(value, bmp.blueMask),
                 bmp.alphaMask != 0 ? Channel(value, bmp.alphaMask) : std::uint8_t{255}};
    }
}

bool BitmapDecoder::EnoughForRows(ByteReader& in, const DecodedBitmap& bmp) {
    // The padding of the last row counts too: 5 x 2 pixels of 24 bits need 2 * 16 = 32 bytes.
    const std::uint64_t need = static_cast<std::uint64_t>(RowStride(bmp.infoHeader) * bmp.infoHeader.AbsHeight());
    if (in.Remaining() >= need) return true;
    // Both numbers are sizes of the whole data, so the current position is added to the bytes
    // needed.
    lastError = "Unexpected end of file. (Have " + std::to_string(in.Size()) + " bytes, expected " +
                std::to_string(in.Position() + need) + " bytes)";
    return false;
}

void BitmapDecoder::DecodeMasked(ByteReader& in, DecodedBitmap& bmp, int bytesPerPixel) {
    const std::int64_t width = bmp.infoHeader.AbsWidth();
    const std::int64_t height = bmp.infoHeader.AbsHeight();
    // Three 16-bit pixels fill 6 bytes of an 8-byte row, which leaves 2 to skip.
    const std::uint64_t padding = static_cast<std::uint64_t>(RowStride(bmp.infoHeader) - bytesPerPixel * width);
    std::size_t at = 0;
    for (std::int64_t row = 0; row < height; ++row) {
        for (std::int64_t column = 0; column < width; ++column) {
            const auto bytes = in.Bytes(static_cast<std::uint64_t>(bytesPerPixel));
            std::uint32_t value = 0;
            // Puts the bytes together with the lowest first: 1F 7C becomes 0x7C1F, which the
            // default 16-bit masks split into red 31, green 0, blue 31.
            for (int i = 0; i < bytesPerPixel; ++i)
                value |= static_cast<std::uint32_t>(bytes[static_cast<std::size_t>(i)]) << (8 * i);
            // The alpha mask applies to 2-byte pixels; 24-bit ones are opaque whatever the mask.
            const std::uint8_t alpha =
                bytesPerPixel == 2 && bmp.alphaMask != 0 ? Channel(value, bmp.alphaMask) : std::uint8_t{255};
            bmp.pixels[at++] = {Channel(value, bmp.redMask), Channel(value, bmp.greenMask),
                                Channel(value, bmp.blueMask), alpha};
        }
        in.Skip(padding);
    }
}

void BitmapDecoder::DecodeIndexed(ByteReader& in, DecodedBitmap& bmp) {
    const std::vector<BitmapColor>& palette = *bmp.palette;
    const int bits = bmp.infoHeader.bitCount;
    const std::int64_t width = bmp.infoHeader.AbsWidth();
    const std::int64_t height = bmp.infoHeader.AbsHeight();
    // Whole bytes left after the pixel bits: 5 pixels of 4 bits use 20 bits, so 3 bytes of a
    // 4-byte row, with 1 byte of padding.
    const std::uint64_t padding = static_cast<std::uint64_t>(RowStride(bmp.infoHeader) - (width * bits + 7) / 8);
    BitReader reader(in);
    std::size_t at = 0;
    for (std::int64_t row = 0; row < height; ++row) {
        for (std::int64_t column = 0; column < width; ++column) {
            const std::uint32_t index = reader.ReadBits(bits);
            // Stops the whole picture, not just the row; the pixels from here on keep their
            // transparent black.
            if (index >= palette.size()) {
                lastError = "Indexed bitmap has indices greater than it's color palette";
                return;
            }
            bmp.pixels[at++] = palette[index];
        }
        // BitReader takes one byte at a time, so once the spare bits are dropped the reader stands
        // right behind the last byte used, and the skip counts from there.
        reader.Flush();
        in.Skip(padding);
    }
}

bool BitmapDecoder::DecodeRle(ByteReader& in, DecodedBitmap& bmp, bool fourBit, bool write) {
    const std::vector<BitmapColor>& palette = *bmp.palette;
    const std::uint64_t width = static_cast<std::uint64_t>(bmp.infoHeader.AbsWidth());
    const std::uint64_t pixels = width * static_cast<std::uint64_t>(bmp.infoHeader.AbsHeight());
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    // Writes one pixel at the cursor; runs, deltas and rows that leave the picture write nothing.
    auto put = [&](std::uint32_t index) -> bool {
        if (index >= palette.size()) {
            // Set in the writing pass alone: a message from the walk would be taken for the reason
            // of a refusal.
            if (write) lastError = "Indexed bitmap has indices greater than it's color palette";
            return false;
        }
        // The column is not held to the width: in a picture 4 wide, column 5 of row 0 is pixel 5,
        // the second of row 1. The test below keeps writes inside the buffer.
        const std::uint64_t at = row * width + column;
        if (write && at < pixels) bmp.pixels[static_cast<std::size_t>(at)] = palette[index];
        ++column;
        return true;
    };
    // Each command starts with two bytes: a count above 0 begins a run, and a 0 makes the second
    // byte an escape code or a literal count.
    while (in.Remaining() >= 2) {
        std::uint8_t count = 0;
        std::uint8_t value = 0;
        in.U8(count);
        in.U8(value);
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                // A 4-bit run alternates the high and low halves of its byte: count 5 with value
                // 0x12 gives 1, 2, 1, 2, 1.
                const std::uint32_t index = fourBit ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value;
                // A bad index ends decoding but is not missing data, hence true: Decode then still
                // returns the bitmap.
                if (!put(index)) return true;
            }
        } else if (value == 0) {
            // Code 0 ends the row; pixels not reached in it stay as they were.
            column = 0;
            ++row;
        } else if (value == 1) {
            // Code 1 is the end-of-bitmap mark: the data is complete even if rows are left
            // uncovered.
            return true;
        } else if (value == 2) {
            std::uint8_t dx = 0;
            std::uint8_t dy = 0;
            if (!in.U8(dx) || !in.U8(dy)) break;
            // Code 2 moves the cursor right and on by whole rows without writing.
            column += dx;
            row += dy;
        } else {
            // Codes from 3 up are a count of literal pixels. Five 4-bit pixels take (5 + 1) / 2 =
            // 3 bytes.
            const std::uint64_t bytes = fourBit ? (value + 1u) / 2 : value;
            const auto run = in.Bytes(bytes);
            // Must come before the loop, which indexes the run without a check of its own.
            if (in.Overrun()) break;
            for (int i = 0; i < value; ++i) {
                const std::uint8_t byte = run[static_cast<std::size_t>(fourBit ? i / 2 : i)];
                const std::uint32_t index = fourBit ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte;
                if (!put(index)) return true;
            }
            // Literal runs are padded to an even number of bytes, so the 3 bytes of the example
            // are followed by one filler.
            if (bytes % 2 == 1 && !in.Skip(1)) break;
        }
    }
    // The data ended without the end-of-bitmap mark: whole only when the rows reached the end.
    return row * width + column >= pixels;
}

std::shared_ptr<Platform::Texture2D> DecodedBitmap::ToTexture() {
    const std::int64_t width = infoHeader.AbsWidth();
    const std::int64_t height = infoHeader.AbsHeight();
    // The size comparison guards the index arithmetic below, since the fields are public and can
    // be changed after decoding.
    if (!TextureSizeAllowed(width, height) || pixels.size() != static_cast<std::size_t>(width * height)) return nullptr;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    if (infoHeader.height < 0) {
        // Swaps rows from both ends towards the middle: of 5 rows, 0 and 4 then 1 and 3 change
        // places, and row 2 stays.
        for (std::size_t r = 0; r < h / 2; ++r) {
            std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(r * w),
                             pixels.begin() + static_cast<std::ptrdiff_t>((r + 1) * w),
                             pixels.begin() + static_cast<std::ptrdiff_t>((h - 1 - r) * w));
        }
        // The positive height records that the rows are now bottom-up, so a second call does not
        // flip them back.
        infoHeader.height = static_cast<std::int32_t>(height);
    }
    // Level 0 is the pixel array as it stands (row 0 at the bottom); each further level
    // averages 2 x 2 pixels of the one before (a lone last row or column counts twice).
    std::vector<std::uint8_t> levels;
    // A full chain takes about 4/3 of its first level: 4 x 4 pixels are 64 bytes and all levels 64
    // + 16 + 4 = 84. This is a reserve, and the vector still grows if needed.
    levels.reserve(w * h * 4 * 4 / 3 + 16);
    for (const BitmapColor& p : pixels) levels.insert(levels.end(), {p.r, p.g, p.b, p.a});
    // Byte offset of the level being averaged. Offsets are used because resizing the vector can
    // move its memory.
    std::size_t at = 0;
    std::size_t lw = w;
    std::size_t lh = h;
    const int count = Platform::FullMipCount(static_cast<int>(w), static_cast<int>(h));
    for (int level = 1; level < count; ++level) {
        // Sides halve rounding down but stop at 1: 5 x 3 becomes 2 x 1, then 1 x 1.
        const std::size_t nw = std::max<std::size_t>(1, lw / 2);
        const std::size_t nh = std::max<std::size_t>(1, lh / 2);
        const std::size_t next = levels.size();
        levels.resize(next + nw * nh * 4);
        for (std::size_t y = 0; y < nh; ++y) {
            for (std::size_t x = 0; x < nw; ++x) {
                // The clamp takes effect when a side is already 1: both samples then read pixel 0,
                // and the average still divides by four.
                const std::size_t x0 = std::min(2 * x, lw - 1), x1 = std::min(2 * x + 1, lw - 1);
                const std::size_t y0 = std::min(2 * y, lh - 1), y1 = std::min(2 * y + 1, lh - 1);
                for (std::size_t c = 0; c < 4; ++c) {
                    const unsigned sum = levels[at + (y0 * lw + x0) * 4 + c] + levels[at + (y0 * lw + x1) * 4 + c] +
                                         levels[at + (y1 * lw + x0) * 4 + c] + levels[at + (y1 * lw + x1) * 4 + c];
                    // Adding 2 rounds to the nearest value: a sum of 10 gives 3, a sum of 9 gives
                    // 2.
                    levels[next + (y * nw + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        }
        at = next;
        lw = nw;
        lh = nh;
    }
    Platform::Texture2D::Created created =
        Platform::Texture2D::Create(static_cast<int>(w), static_cast<int>(h), Platform::PixelFormat::Rgba32, true);
    if (!created.texture) return nullptr;
    // Hands over all levels as one block, largest first, so the order built above matters. A
    // failure in either call gives no texture.
    if (!created.texture->LoadRawTextureData(levels) || !created.texture->Apply(false, false)) return nullptr;
    return created.texture;
}

}  // namespace Taleweave::App
