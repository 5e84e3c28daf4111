// PNG decoding from memory: colour forms, damaged and oversized files, the buffer it fills.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/testing/refused.h"
#include "platform/host/png_file.h"

namespace Taleweave::Platform {
namespace {

using Testing::Refused;

// A PNG of `pixels` (rows from the top) in the given libpng format, written to memory.
std::vector<std::uint8_t> Encode(int width, int height, png_uint_32 format, const std::vector<std::uint8_t>& pixels,
                                 const std::vector<std::uint8_t>* palette = nullptr) {
    // libpng's simplified API wants the whole struct zeroed and the version set before its first
    // call.
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // A palette entry is four bytes of RGBA, so the 8-byte palette used below has 2 entries.
    if (palette != nullptr) image.colormap_entries = static_cast<png_uint_32>(palette->size() / 4);
    png_alloc_size_t size = 0;
    // With no output buffer, this call only works out how many bytes are needed. The second call
    // gets a buffer of that size and writes the file into it. A row stride of 0 means rows packed
    // without gaps.
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0,
                                        palette != nullptr ? palette->data() : nullptr),
              0);
    std::vector<std::uint8_t> bytes(size);
    EXPECT_NE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0,
                                        palette != nullptr ? palette->data() : nullptr),
              0);
    // The second call stores the number of bytes it really wrote in size, so the vector is cut to
    // that.
    bytes.resize(size);
    return bytes;
}

// RGBA input must come back byte for byte, including the partial alphas 128 and 40. Grey has one
// byte a pixel, which is repeated for red, green and blue with alpha 255: 128 becomes 128, 128,
// 128, 255.
TEST(PngDecoderTest, EveryColourFormComesOutAsRgba) {
    const PixelBytes rgba{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
    Result<PixelImage> out = DecodePng(Encode(2, 2, PNG_FORMAT_RGBA, {rgba.begin(), rgba.end()}));
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(out->width, 2);
    EXPECT_EQ(out->height, 2);
    EXPECT_EQ(out->rgba, rgba);

    out = DecodePng(Encode(3, 1, PNG_FORMAT_GRAY, {0, 128, 255}));
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(out->rgba, (PixelBytes{0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}));

    const std::vector<std::uint8_t> palette{255, 255, 0, 255, 0, 0, 0, 0};
    // The pixels are palette indexes 1 and 0. Entry 1 is transparent black and entry 0 opaque
    // yellow, so the output has them in the reverse of the palette's order.
    out = DecodePng(Encode(2, 1, PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP, {1, 0}, &palette));
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(out->rgba, (PixelBytes{0, 0, 0, 0, 255, 255, 0, 255}));
}

TEST(PngDecoderTest, BadDataIsRefusedWithAMessage) {
    EXPECT_TRUE(Refused(DecodePng({})));
    const std::vector<std::uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    const Result<PixelImage> notPng = DecodePng(text);
    EXPECT_FALSE(notPng.ok());
    EXPECT_EQ(notPng.error(), "the data is not a PNG image");

    std::vector<std::uint8_t> good = Encode(4, 4, PNG_FORMAT_RGBA, std::vector<std::uint8_t>(64, 200));
    // The cuts leave the signature alone (8 bytes), end inside the header chunk (20), halve the
    // file, and remove the 12-byte end chunk plus one byte of the chunk before it.
    for (size_t cut : {size_t{8}, size_t{20}, good.size() / 2, good.size() - 13}) {
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_TRUE(Refused(DecodePng(truncated)));
    }
    std::vector<std::uint8_t> corrupt = good;
    // XOR with 0xFF flips all eight bits, so the byte is certain to change whatever it was.
    corrupt[good.size() / 2] ^= 0xFF;  // inside the compressed pixels
    EXPECT_TRUE(Refused(DecodePng(corrupt)));
}

TEST(PngDecoderTest, OversizedImagesAreRefusedBeforeDecoding) {
    // One more than kMaxPngSide. At a height of 1 the pixel count is far below kMaxPngPixels, so
    // it is the side limit that refuses the image.
    const int wide = 16385;
    const auto bytes = Encode(wide, 1, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(static_cast<size_t>(wide), 1));
    const Result<PixelImage> out = DecodePng(bytes);
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "the PNG image size 16385x1 is out of range");
}

// The pixels go into a pixel buffer that is not cleared first: a large picture's buffer is a
// huge-page mapping, and the one the last picture of its size left (dirty with its pixels)
// serves the next, which the decoder writes whole.
TEST(PngDecoderTest, PixelsGoIntoABufferTheDecoderWritesWhole) {
    // Starts with no kept buffer, so that the byte counts below come from this test's own
    // pictures.
    ReleaseKeptPixelBuffer();
    constexpr int kWidth = 1024, kHeight = 768;
    auto picture = [](std::uint8_t seed) {
        std::vector<std::uint8_t> rgba(std::size_t{kWidth} * kHeight * 4);
        // A row is 1024 * 4 = 4096 bytes, so at / 4096 adds the row number and keeps rows from
        // being alike. At byte 4097, seed 7 gives 8 and seed 13 gives 14, so pixels left over from
        // the first picture would show up in the second.
        for (std::size_t at = 0; at < rgba.size(); ++at) rgba[at] = static_cast<std::uint8_t>(at * seed + at / 4096);
        return rgba;
    };
    const auto first = picture(7);
    const auto second = picture(13);
    {
        // The result lives only in this block. Its end frees the pixel buffer, which is then kept
        // for the next picture.
        const Result<PixelImage> out = DecodePng(Encode(kWidth, kHeight, PNG_FORMAT_RGBA, first));
        ASSERT_TRUE(out) << out.error();
        EXPECT_TRUE(std::equal(out->rgba.begin(), out->rgba.end(), first.begin(), first.end()));
    }
    const std::size_t kept = KeptPixelBufferBytes();
    // At least the 3145728 bytes of the picture; the buffer may be larger than the pixels need.
    EXPECT_GE(kept, first.size());
    const Result<PixelImage> out = DecodePng(Encode(kWidth, kHeight, PNG_FORMAT_RGBA, second));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(KeptPixelBufferBytes(), 0u);  // the first picture's buffer, taken as it was
    EXPECT_TRUE(std::equal(out->rgba.begin(), out->rgba.end(), second.begin(), second.end()));
    ReleaseKeptPixelBuffer();
}

}  // namespace
}  // namespace Taleweave::Platform
