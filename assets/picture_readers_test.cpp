// The picture readers without a render device: the sniffing table, the header scans, and each
// reader's decode of files made by the tools people use (ImageMagick, cwebp, img2webp),
// compared with the tool's own decode; KTX, DDS, BMP, TGA and HEIC edge cases on files built
// here; truncated and hostile files of every format giving nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <stdexcept>

#include "assets/bmp_decoder.h"
#include "assets/dds_reader.h"
#include "assets/fuzz/picture_fuzz_body.h"
#include "assets/heic_probe.h"
#include "assets/image_decoder.h"
#include "assets/ktx_reader.h"
#include "assets/testing/asset_test_support.h"
#include "assets/texture_loader.h"
#include "assets/tga_decoder.h"
#include "assets/webp_reader.h"
#include "common/testing/allocation_counter.h"
#include "common/testing/refused.h"
#include "platform/core/world.h"

namespace Taleweave::App {
namespace {

using Common::Testing::Refused;
using Platform::PixelFormat;
using Platform::PixelImage;
using Testing::Bytes;
using Testing::PutU16;
using Testing::PutU32;

// Grows the data with zeros and never shortens it: 4 bytes padded to 16 get 12 zeros, while data
// already longer than the size comes back unchanged.
Bytes Padded(Bytes bytes, std::size_t size) {
    bytes.resize(std::max(bytes.size(), size), 0);
    return bytes;
}

// A plain literal given here ends at its first zero byte, because std::string is built from it as
// a C string. Text with zeros inside has to come as a std::string with an explicit length, as the
// ftyp samples below do.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Rows from the bottom (as the readers make them) turned into an image with rows from the top.
PixelImage FromBottomRows(std::span<const std::uint8_t> data, int width, int height, int channels, bool bgr = false) {
    PixelImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row y of the image is read from row height - 1 - y of the data, so with 3 rows the
            // top one comes from data row 2. The source steps by `channels` bytes a pixel, the
            // target by 4.
            const std::uint8_t* p = data.data() + (static_cast<std::size_t>(height - 1 - y) * width + x) * channels;
            std::uint8_t* q = image.rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            q[0] = bgr ? p[2] : p[0];
            q[1] = p[1];
            q[2] = bgr ? p[0] : p[2];
            // Three-channel data gets full alpha, so that it can be compared with a tool's decode
            // of an opaque picture.
            q[3] = channels == 4 ? p[3] : 255;
        }
    }
    return image;
}

// A size read from a header: whether it is found, and what it is (both 0 when not).
struct SizeCase {
    const char* what;
    Bytes data;
    bool ok;
    int width, height;
};

// The reader comes in as a function pointer, so the JPEG/PNG header scan and the WebP probe share
// these checks. The case's name is added to each failure, since the loop goes on after one.
void ExpectSizes(bool (*read)(std::span<const std::uint8_t>, int&, int&), const std::vector<SizeCase>& cases) {
    for (const SizeCase& c : cases) {
        // Both start at -1, a value no case expects. A reader that returns false without writing
        // its outputs therefore fails the comparison with 0.
        int width = -1;
        int height = -1;
        EXPECT_EQ(read(c.data, width, height), c.ok) << c.what;
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
    }
}

// ---- sniffing ----

Bytes KtxHeader(std::uint32_t endianness, std::uint32_t glInternalFormat, int width, int height, std::uint32_t levels,
                std::uint32_t keyValueBytes = 0, std::uint32_t glFormat = 0, std::uint32_t glType = 0) {
    // The header is 64 bytes long: 12 of identifier and 13 fields of 4 bytes, with the key/value
    // length at offset 60. Tests that patch or cut a file rely on these offsets. The levels are
    // left for the caller to append.
    Bytes out = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    PutU32(out, endianness);
    PutU32(out, glType);
    PutU32(out, glType == 0 ? 0 : 1);  // glTypeSize
    PutU32(out, glFormat);
    PutU32(out, glInternalFormat);
    // The base internal format, which KtxReader::Decode reads past without using.
    PutU32(out, 0);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height));
    // Depth, array elements and faces, in that order; the decoder reads them and does not test
    // them.
    for (int i = 0; i < 3; ++i) PutU32(out, 0);
    PutU32(out, levels);
    PutU32(out, keyValueBytes);
    // The filler is not zero, so a reader that failed to skip the key/value data would take
    // 0x5A5A5A5A for a level size and refuse the file.
    out.resize(out.size() + keyValueBytes, 0x5A);
    return out;
}

// Builds the 18 fixed bytes and the id field behind them, but no pixels and no colour map entries.
// The id is the letters from 'a' on, so an id length of 5 puts the first pixel at offset 23.
Bytes TgaHeader(int idLength, int colorMapType, int imageType, int width, int height, int depth, int descriptor) {
    Bytes out = {static_cast<std::uint8_t>(idLength), static_cast<std::uint8_t>(colorMapType),
                 static_cast<std::uint8_t>(imageType)};
    PutU16(out, 0);
    // A header with a colour map announces 16 entries of 24 bits; without one, these fields stay
    // 0.
    PutU16(out, colorMapType != 0 ? 16 : 0);
    out.push_back(colorMapType != 0 ? 24 : 0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<std::uint32_t>(width));
    PutU16(out, static_cast<std::uint32_t>(height));
    out.push_back(static_cast<std::uint8_t>(depth));
    out.push_back(static_cast<std::uint8_t>(descriptor));
    for (int i = 0; i < idLength; ++i) out.push_back(static_cast<std::uint8_t>('a' + i));
    return out;
}

// Calls only Detect, so it pins which reader is chosen and not whether that reader could make a
// picture. Most samples are a few magic bytes followed by zeros.
TEST(TextureSniffing, TheFirstBytesPickOneReaderInOrder) {
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Four bytes of RIFF, four of size and eight of codes make exactly 16 bytes. The size of 100
    // does not match the data, and the sample must still be taken for WebP.
    Bytes webp = Text("RIFF");
    PutU32(webp, 100);
    for (std::uint8_t c : Text("WEBPVP8 ")) webp.push_back(c);
    Bytes riffWave = Text("RIFF\x10\0\0\0WAVEfmt ");
    // The literal is split behind \x18 because the escape would otherwise take the f of ftyp as
    // another hex digit. The length of 12 keeps the leading zeros, which a C string would lose.
    const Bytes heic =
        Text(std::string("\0\0\0\x18"
                         "ftypheic",
                         12));
    const Bytes mif1 =
        Text(std::string("\0\0\0\x18"
                         "ftypmif1",
                         12));
    const Bytes heicOtherBrand =
        Text(std::string("\0\0\0\x18"
                         "ftypavif",
                         12));
    // Only the header and two zeros follow later on, far less than 4 x 4 pixels need, so the
    // choice must rest on the header fields.
    const Bytes tga24 = TgaHeader(0, 0, 2, 4, 4, 24, 0);
    const Bytes tgaColorMap = TgaHeader(0, 1, 1, 4, 4, 8, 0);
    struct Case {
        const char* what;
        Bytes data;
        TextureContainer expected;
    };
    // The pair of 15 and 16 bytes fixes the shortest length that is looked at; shorter data is
    // None, while longer data of no known kind is Other. The BM sample of 18 bytes would also pass
    // as a TGA header, so it fails if the TGA test is ever moved before the BMP one.
    const Case cases[] = {
        {"15 bytes of JPEG", Padded(jpeg, 15), TextureContainer::None},
        {"16 bytes of JPEG", Padded(jpeg, 16), TextureContainer::JpegOrPng},
        {"no data", {}, TextureContainer::None},
        {"PNG", Padded(png, 16), TextureContainer::JpegOrPng},
        {"WebP", Padded(webp, 16), TextureContainer::WebP},
        {"RIFF that is not WebP", Padded(riffWave, 16), TextureContainer::Other},
        {"HEIC", Padded(heic, 32), TextureContainer::Heic},
        {"HEIF mif1", Padded(mif1, 32), TextureContainer::Heic},
        {"another ftyp brand", Padded(heicOtherBrand, 32), TextureContainer::Other},
        {"KTX", KtxHeader(0x04030201, 0x1908, 1, 1, 1), TextureContainer::Ktx},
        {"KTX, wrong endianness", KtxHeader(0x01020304, 0x1908, 1, 1, 1), TextureContainer::Ktx},
        {"KTX with one identifier byte changed",
         [] {
             // Byte 5 is one of the two '1' characters of the identifier. Changing it alone must
             // be enough, as IsKtx compares all 12 bytes. The wrong-endianness sample above is
             // different: its identifier is whole, so it still belongs to the KTX reader.
             Bytes b = KtxHeader(0x04030201, 0x1908, 1, 1, 1);
             b[5] = '2';
             return b;
         }(),
         TextureContainer::Other},
        {"DDS", Padded(Text("DDS "), 128), TextureContainer::Dds},
        {"BMP", Padded(Text("BM"), 16), TextureContainer::Bmp},
        {"BM that is also a valid TGA header", Padded(Text("BM"), 18), TextureContainer::Bmp},
        {"TGA 24-bit", Padded(tga24, 20), TextureContainer::Tga},
        {"TGA with a colour map", Padded(tgaColorMap, 20), TextureContainer::Other},
        {"text", Text("this is not an image at all"), TextureContainer::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(TextureLoader::Detect(c.data), c.expected) << c.what;
}

// Once a container has been picked, its reader's failure is final. Each call must come back empty
// instead of falling through to another reader.
TEST(TextureSniffing, AReaderThatFailsGetsNoSecondChance) {
    // Damaged data behind a JPEG start stays with the image decoder, a KTX identifier with a
    // wrong endianness with the KTX reader: no texture, whatever later tests would say.
    Bytes damagedJpeg = Padded({0xFF, 0xD8, 0xFF, 0xE0}, 64);
    // The first four bytes still mark a JPEG. A DDS mark at offset 20 must not draw the data to
    // another reader after the JPEG decode has failed.
    std::memcpy(damagedJpeg.data() + 20, "DDS ", 4);
    EXPECT_FALSE(TextureLoader::DetectAndDecode(damagedJpeg, "damaged.jpg"));
    EXPECT_FALSE(TextureLoader::DetectAndDecode(KtxHeader(0x01020304, 0x1908, 1, 1, 1), "big.ktx"));
    EXPECT_FALSE(TextureLoader::DetectAndDecode(Padded({}, 15), "short"));
}

// ---- header scan ----

TEST(TextureSniffing, GetResolutionReadsJpegAndPngHeaders) {
    Testing::ScratchFolder dir("resolution");
    Testing::WriteSourcePng(dir / "p.png", 13, 7, false);
    // The test needs ImageMagick's convert. ASSERT ends the test here when the tool fails, since
    // the cases below would otherwise read a file that was never made.
    ASSERT_TRUE(Testing::Run("convert '" + dir / "p.png" + "' '" + dir / "p.jpg" + "'"));
    // A JPEG whose first segment is followed by a start of frame inside the last 8 bytes.
    Bytes lateFrame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    // The start of frame begins at 4 + 0x10 = 20 and the data is 28 bytes long. The scan in the
    // image decoder also starts at 20 but goes on only while the position is below 28 - 8 = 20, so
    // it never looks at this frame.
    lateFrame.resize(4 + 0x10, 0);
    for (std::uint8_t b : {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x07, 0x00}) lateFrame.push_back(b);
    // A segment length of 0 could not move the scan forward; it has to end with false.
    Bytes zeroSegment = Padded({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00}, 40);
    // The 23-byte sample is one byte short of the 24 that hold a PNG's width and height, which lie
    // at offsets 16 to 23. The 40-byte one is long enough but has zeros where the scan wants IHDR.
    ExpectSizes(TextureLoader::GetResolution, {
                                                  {"PNG", Testing::ReadBytes(dir / "p.png"), true, 13, 7},
                                                  {"JPEG", Testing::ReadBytes(dir / "p.jpg"), true, 13, 7},
                                                  {"JPEG frame in the last 8 bytes", lateFrame, false, 0, 0},
                                                  {"JPEG with a zero first segment", zeroSegment, false, 0, 0},
                                                  {"23 bytes", Padded({0x89, 'P', 'N', 'G'}, 23), false, 0, 0},
                                                  {"PNG without IHDR", Padded({0x89, 'P', 'N', 'G'}, 40), false, 0, 0},
                                                  {"no picture", Padded(Text("GIF89a"), 40), false, 0, 0},
                                              });
}

// ---- JPEG and PNG ----

TEST(ImageDecoder, JpegAndPngDecodeLikeTheirTools) {
    // The tools write the files and also provide the expected pixels, so no reference pictures are
    // stored. Each format is compared with a separate decode of the same file, not with the
    // source, because JPEG changes the pixels.
    Testing::ScratchFolder dir("jpegpng");
    const PixelImage source = Testing::WriteSourcePng(dir / "src.png", 37, 21, true);
    // Three JPEG forms go through the same checks: a plain one, an interlaced one whose picture is
    // spread over several scans, and a grey one that the decoder has to widen to RGBA.
    ASSERT_TRUE(Testing::Run("convert '" + dir / "src.png" + "' -alpha off -quality 90 '" + dir / "q.jpg" + "'"));
    ASSERT_TRUE(Testing::Run("convert '" + dir / "src.png" + "' -alpha off -quality 85 -interlace JPEG '" +
                             dir / "prog.jpg" + "'"));
    ASSERT_TRUE(Testing::Run("convert '" + dir / "src.png" + "' -colorspace Gray '" + dir / "grey.jpg" + "'"));
    ASSERT_TRUE(Testing::Run("convert '" + dir / "src.png" + "' -depth 16 '" + dir / "deep.png" + "'"));
    ASSERT_TRUE(
        Testing::Run("convert '" + dir / "src.png" + "' -alpha off -colors 20 PNG8:'" + dir / "palette.png" + "'"));
    for (const char* jpeg : {"q.jpg", "prog.jpg", "grey.jpg"}) {
        ASSERT_TRUE(
            Testing::Run("djpeg -ppm -outfile '" + dir / (std::string(jpeg) + ".ppm") + "' '" + dir / jpeg + "'"));
        const auto decoded = DecodeImage(Testing::ReadBytes(dir / jpeg));
        // Comparing the reason with an empty string makes a failure print why the decode was
        // refused. The check of the result itself follows, before it is dereferenced.
        ASSERT_EQ(decoded.error(), "") << jpeg;
        ASSERT_TRUE(decoded) << jpeg;
        const PixelImage& ours = *decoded;
        const PixelImage tool = Testing::ReadNetpbm(dir / (std::string(jpeg) + ".ppm"));
        // One step of difference per channel is accepted between the two JPEG decodes. The PNG
        // files below must match exactly, as PNG stores its pixels without loss.
        EXPECT_LE(Testing::MaxChannelDifference(ours, tool), 1) << jpeg;
        // The texture's form: the same rows, bottom first.
        const auto decodedRaw = DecodeJpegRaw(Testing::ReadBytes(dir / jpeg));
        ASSERT_EQ(decodedRaw.error(), "") << jpeg;
        ASSERT_TRUE(decodedRaw) << jpeg;
        const RawTexture& raw = *decodedRaw;
        EXPECT_EQ(raw.format, PixelFormat::Rgba32);
        // FromBottomRows turns the rows round again, so the same tool picture serves for both row
        // orders. A decode with its rows in the wrong order would show up here.
        EXPECT_LE(Testing::MaxChannelDifference(FromBottomRows(raw.data, raw.width, raw.height, 4), tool), 1) << jpeg;
    }
    // The source picture, a 16-bit one and a palette one all have to come out as 8-bit RGBA rows.
    for (const char* png : {"src.png", "deep.png", "palette.png"}) {
        const auto ours = DecodeImage(Testing::ReadBytes(dir / png));
        ASSERT_EQ(ours.error(), "") << png;
        ASSERT_TRUE(ours) << png;
        EXPECT_EQ(Testing::MaxChannelDifference(*ours, Testing::ConvertToRgba(dir / png)), 0) << png;
    }
    // A JPEG cut short, and one with a CMYK colour space, decode to nothing.
    Bytes cut = Testing::ReadBytes(dir / "q.jpg");
    // libjpeg only warns when its input ends early and fills in the rest. The decoder records that
    // warning and fails the picture itself; without this, half a file would pass as a whole one.
    // Both entry points are tried, as they write to different buffers.
    cut.resize(cut.size() / 2);
    EXPECT_NE(DecodeImage(cut).error(), "");
    EXPECT_NE(DecodeJpegRaw(cut).error(), "");
    ASSERT_TRUE(
        Testing::Run("convert '" + dir / "src.png" + "' -alpha off -colorspace CMYK '" + dir / "cmyk.jpg" + "'"));
    // CMYK is refused from the colour space in the header, before any row is decoded.
    EXPECT_NE(DecodeImage(Testing::ReadBytes(dir / "cmyk.jpg")).error(), "");
}

// ---- WebP ----

class WebPTest : public ::testing::Test {
protected:
    // Must stay declared before `world_`, whose initialiser uses it; members are set up in the
    // order of their declaration.
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    // Each test gets a world with a sink of its own, so the log counts start at 0 and can be
    // compared exactly.
    Platform::World world_{log_};
};

// The same steps are run on a lossy, a lossless and a lossy file with alpha. The tolerance is 0 in
// all three cases, because dwebp decodes with the same library.
TEST_F(WebPTest, FilesFromCwebpDecodeLikeDwebp) {
    Testing::ScratchFolder dir("webp");
    Testing::WriteSourcePng(dir / "src.png", 31, 17, true);
    Testing::WriteSourcePng(dir / "src2.png", 31, 17, false);
    struct Case {
        const char* file;
        std::string make;
        int tolerance;
    };
    const Case cases[] = {
        {"lossy.webp", "cwebp -quiet -q 80 -noalpha '" + dir / "src.png" + "' -o '" + dir / "lossy.webp" + "'", 0},
        {"lossless.webp", "cwebp -quiet -lossless '" + dir / "src.png" + "' -o '" + dir / "lossless.webp" + "'", 0},
        {"alpha.webp", "cwebp -quiet -q 70 -alpha_q 100 '" + dir / "src.png" + "' -o '" + dir / "alpha.webp" + "'", 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Testing::Run(c.make)) << c.file;
        // The PAM output keeps the alpha channel, which a PPM would drop, so all four channels can
        // be compared.
        ASSERT_TRUE(
            Testing::Run("dwebp -quiet -pam '" + dir / c.file + "' -o '" + dir / (std::string(c.file) + ".pam") + "'"));
        const Bytes data = Testing::ReadBytes(dir / c.file);
        int width = 0;
        int height = 0;
        // The size probe has to agree with the picture without decoding it; the decoder relies on
        // the same probe before it makes a buffer.
        EXPECT_TRUE(WebPReader::GetWebPSize(data, width, height)) << c.file;
        EXPECT_EQ(width, 31);
        EXPECT_EQ(height, 17);
        const Common::Result<RawTexture> read = WebPReader::DecodeRgba(data);
        ASSERT_TRUE(read.ok()) << c.file << ": " << read.error();
        const RawTexture& raw = *read;
        EXPECT_EQ(raw.format, PixelFormat::Rgba32);
        EXPECT_FALSE(raw.mipChain);
        EXPECT_LE(Testing::MaxChannelDifference(FromBottomRows(raw.data, raw.width, raw.height, 4),
                                                Testing::ReadNetpbm(dir / (std::string(c.file) + ".pam"))),
                  c.tolerance)
            << c.file;
    }
    // An animation's frames lie inside other chunks: no picture.
    ASSERT_TRUE(Testing::Run("img2webp -q 80 '" + dir / "src.png" + "' '" + dir / "src2.png" + "' -o '" +
                             dir / "anim.webp" + "'"));
    // The size probe looks for an image chunk directly inside the RIFF form. The frames of this
    // file lie one level deeper, so both the probe and the decode refuse it. The refusals leave
    // the log empty.
    int width = 0;
    int height = 0;
    const Bytes anim = Testing::ReadBytes(dir / "anim.webp");
    EXPECT_FALSE(WebPReader::GetWebPSize(anim, width, height));
    EXPECT_TRUE(Refused(WebPReader::DecodeRgba(anim)));
    EXPECT_EQ(log_->Count(), 0u);
}

// Builds a WebP file from raw chunks, so that broken and unusual layouts can be tested without a
// tool. The payloads are written as given and need not be valid.
Bytes WebPWith(std::vector<std::pair<std::string, Bytes>> chunks) {
    Bytes out = Text("RIFF");
    // The RIFF size stays 0; the cases below expect a size to be found all the same.
    PutU32(out, 0);
    for (std::uint8_t c : Text("WEBP")) out.push_back(c);
    for (auto& [code, payload] : chunks) {
        for (std::uint8_t c : Text(code)) out.push_back(c);
        PutU32(out, static_cast<std::uint32_t>(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
        // RIFF chunks start at even offsets. The pad byte is not counted in the chunk's size
        // field, so a reader has to add it itself when it steps to the next chunk.
        if (payload.size() % 2 == 1) out.push_back(0);
    }
    // Four zero bytes follow the last chunk, so its payload is not the very end of the data.
    return Padded(out, out.size() + 4);
}

TEST_F(WebPTest, TheSizeComesFromTheFirstImageChunk) {
    // Lossless: 14-bit width-1 and height-1 fields behind the signature byte.
    const Bytes oneByOne = {0x2F, 0x00, 0x00, 0x00, 0x00, 0, 0, 0};
    // The width takes the low 6 bits of 0xC0, which are 0, above the byte 0x63: 99 + 1 = 100. The
    // height takes the top 2 bits of 0xC0, then 0x10 and the low 4 bits of 0x03: 3 + 64 + 3072,
    // plus 1, gives 3140.
    const Bytes lossless = {0x2F, 0x63, 0xC0, 0x10, 0x03, 0, 0, 0};  // width 100, height 2 + 0x40 + 0x3000...
    // Lossy: frame tag (3), start code (3), then 16-bit sizes whose top two bits scale.
    const Bytes lossy = {0, 0, 0, 0x9D, 0x01, 0x2A, 0x40, 0xC1, 0x20, 0x40, 0, 0};
    // Extended header: flags, 3 reserved bytes, then the canvas's width-1 and height-1 in 24 bits.
    const Bytes canvas = {0, 0, 0, 0, 0x3F, 0x01, 0, 0x1F, 0, 0};
    // The lossy chunk with one byte changed.
    const auto lossyWith = [&](std::size_t at, std::uint8_t value) {
        // Works on a copy, so the good chunk stays as it is for the other cases. Offset 4 lies in
        // the start code; bit 0 of offset 0 tells a key frame (0) from a dependent one (1).
        Bytes changed = lossy;
        changed[at] = value;
        return WebPWith({{"VP8 ", changed}});
    };
    // The lossy sizes are stored as 0xC140 and 0x4020; without the top two bits they are 320 and
    // 32. The canvas fields 0x13F and 0x1F, each plus 1, give the same 320 x 32, so the extended
    // file is accepted. A canvas of ten zero bytes is 1 x 1 and contradicts the image.
    ExpectSizes(
        WebPReader::GetWebPSize,
        {
            {"lossless 1 x 1", WebPWith({{"VP8L", oneByOne}}), true, 1, 1},
            {"lossless", WebPWith({{"VP8L", lossless}}), true, 100,
             ((0xC0 >> 6) | (0x10 << 2) | ((0x03 & 0x0F) << 10)) + 1},
            {"lossy, scaling bits dropped", WebPWith({{"VP8 ", lossy}}), true, 0x140, 0x20},
            {"extended layout", WebPWith({{"VP8X", canvas}, {"ALPH", Bytes(5, 1)}, {"VP8 ", lossy}}), true, 0x140,
             0x20},
            {"an image that does not fill the canvas", WebPWith({{"VP8X", Bytes(10, 0)}, {"VP8 ", lossy}}), false, 0,
             0},
            {"lossy without its start code", lossyWith(4, 0x02), false, 0, 0},
            {"lossy, not a key frame", lossyWith(0, 0x01), false, 0, 0},
            {"after an odd chunk and its pad byte", WebPWith({{"EXIF", Bytes(3, 7)}, {"VP8L", oneByOne}}), true, 1, 1},
            {"no image chunk", WebPWith({{"ANIM", Bytes(6, 0)}}), false, 0, 0},
            {"a chunk size that jumps past the end",
             [] {
                 // Bytes 16 to 19 are the size field of the first chunk, behind the 12-byte RIFF
                 // head and the chunk's code. With 0xFFFFFFFF there, a 32-bit sum would wrap round
                 // to a place inside the file; the walk has to stop instead of finding the VP8L
                 // chunk.
                 Bytes b = WebPWith({{"ICCP", Bytes(4, 0)}, {"VP8L", Bytes(8, 0x2F)}});
                 b[16] = b[17] = b[18] = b[19] = 0xFF;
                 return b;
             }(),
             false, 0, 0},
        });
}

// 168 bytes whose lossy chunk says 7700 x 7700 (237 MB of RGBA, were it believed) behind the
// frame tag and start code `frameStart`, after the chunks `before`.
Bytes HugeLossy(const Bytes& frameStart, const std::vector<std::pair<std::string, Bytes>>& before = {}) {
    Bytes out = Text("WEBP");
    // Unlike WebPWith, this writes no pad byte, so the payloads given to it must have an even
    // length. It appends to `out`, whose size the frame's length is worked out from.
    const auto chunk = [&](const std::string& code, const Bytes& payload) {
        for (std::uint8_t c : Text(code)) out.push_back(c);
        PutU32(out, static_cast<std::uint32_t>(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
    };
    for (const auto& [code, payload] : before) chunk(code, payload);
    Bytes frame = frameStart;
    for (std::uint8_t b : {0x14, 0x1E, 0x14, 0x1E}) frame.push_back(b);  // 0x1E14 = 7700, twice
    // Fills the file up to 168 bytes: 8 for the RIFF head, what `out` already holds, 8 for this
    // chunk's head, and the rest for the frame. With no chunk before it the frame has 168 - 8 - 4
    // - 8 = 148 bytes; behind a 10-byte VP8X chunk it has 130.
    frame.resize(168 - 8 - out.size() - 8, 0x55);
    chunk("VP8 ", frame);
    Bytes file = Text("RIFF");
    // Here the RIFF size is true: 160 bytes follow it.
    PutU32(file, static_cast<std::uint32_t>(out.size()));
    file.insert(file.end(), out.begin(), out.end());
    return file;
}

// A small file that claims a huge picture has to be refused at the header. The exact reason shows
// which stage refused it: the reader's own probe or the library's header check.
TEST_F(WebPTest, HeadersTheLibraryRefusesGetNoPixelBuffer) {
    struct Case {
        const char* what;
        Bytes data;
        const char* reason;
    };
    // Read as a little-endian number the first three bytes are 0x000210. Bit 0 is clear for a key
    // frame, bit 4 is set for a shown frame, and the bits from 5 up give a first partition of 528
    // / 32 = 16 bytes, which fits the chunk.
    const Bytes keyFrame = {0x10, 0x02, 0x00, 0x9D, 0x01, 0x2A};
    // The last two frames differ from the good one in the tag alone. F0 FF FF gives a first
    // partition of 524287 bytes, far past the chunk, and 00 02 00 has the shown bit clear. Their
    // start code and size are valid, so the probe accepts them and the library has to refuse.
    const Case cases[] = {
        // The reader's own probe finds no picture: nothing is allocated, the library not asked.
        {"a broken start code", HugeLossy({0x10, 0x02, 0x00, 0x00, 0x00, 0x00}), "the WebP file has no image chunk"},
        {"an image larger than the canvas", HugeLossy(keyFrame, {{"VP8X", Bytes(10, 0)}}),
         "the WebP file has no image chunk"},
        // The probe's size is 7700 x 7700, but the library refuses the frame header (its first
        // partition would be longer than the chunk) before a buffer is made for it.
        {"a first partition past the chunk", HugeLossy({0xF0, 0xFF, 0xFF, 0x9D, 0x01, 0x2A}),
         "the WebP decoder refuses the header (status 3)"},
        {"a frame that is not shown", HugeLossy({0x00, 0x02, 0x00, 0x9D, 0x01, 0x2A}),
         "the WebP decoder refuses the header (status 3)"},
    };
    for (const Case& c : cases) {
        // Guards the length arithmetic in HugeLossy; a file of another size would no longer be the
        // case that is described.
        EXPECT_EQ(c.data.size(), 168u) << c.what;
        const Common::Result<RawTexture> read = WebPReader::DecodeRgba(c.data);
        ASSERT_FALSE(read.ok()) << c.what;
        EXPECT_EQ(read.error(), c.reason) << c.what;
    }
    int width = 0;
    int height = 0;
    // Shows the two stages apart: the probe finds nothing in the first file, yet reads 7700 from
    // the third, which the library then refuses. No refusal here writes to the log.
    EXPECT_FALSE(WebPReader::GetWebPSize(cases[0].data, width, height));
    EXPECT_TRUE(WebPReader::GetWebPSize(cases[2].data, width, height));
    EXPECT_EQ(width, 7700);
    EXPECT_EQ(log_->Count(), 0u);
}

// Three rows of 2 bytes: the outer two change places and the middle one stays. An odd row count is
// the case where swapping pairs of rows meets a row without a partner.
TEST_F(WebPTest, FlipRowsKeepsAMiddleRow) {
    Bytes rows = {1, 1, 2, 2, 3, 3};
    WebPReader::FlipRows(rows, 2, 3);
    EXPECT_EQ(rows, (Bytes{3, 3, 2, 2, 1, 1}));
}

// The library is loaded by name while the program runs, so its absence is a normal failure with a
// log entry. The two ways to fail are tried apart: no such file, and a library without the needed
// function.
TEST_F(WebPTest, AMissingLibraryOrFunctionIsLoggedEveryTime) {
    Testing::ScratchFolder dir("webplib");
    Testing::WriteSourcePng(dir / "src.png", 8, 4, false);
    ASSERT_TRUE(Testing::Run("cwebp -quiet -lossless '" + dir / "src.png" + "' -o '" + dir / "a.webp" + "'"));
    const Bytes data = Testing::ReadBytes(dir / "a.webp");
    WebPReader::Codec missing("libtw-no-such-webp.so.7");
    EXPECT_TRUE(Refused(WebPReader::DecodeRgba(data, missing)));
    // The second call on the same codec must fail and log again; the first failure does not
    // silence it.
    EXPECT_TRUE(Refused(WebPReader::DecodeRgba(data, missing)));
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "WebP Library not found: "), 2u);
    EXPECT_EQ(log_->Count("libtw-no-such-webp.so.7"), 2u);  // the loader's message names the file
    // libz can be loaded but holds no WebP functions, so the load succeeds and the function lookup
    // fails.
    WebPReader::Codec other("libz.so.1");
    EXPECT_TRUE(Refused(WebPReader::DecodeRgba(data, other)));
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "LoadWebP function not found in WebP library: "), 1u);
    // The failed codecs are objects of their own and must not spoil the shared one, which the call
    // without a codec uses.
    EXPECT_EQ(WebPReader::Codec::Shared().Name(), "libwebp.so.7");
    EXPECT_TRUE(WebPReader::DecodeRgba(data).ok());
    // Two entries for the missing file and one for the missing function; the successful decode
    // adds none.
    EXPECT_EQ(log_->Count(), 3u);
}

// ---- KTX ----

TEST(KtxReader, EveryListedInternalFormatLoadsItsLevelsAsStored) {
    struct Case {
        std::uint32_t gl;
        PixelFormat format;
    };
    // Lists the formats that FormatOf settles by the internal format alone. The files leave
    // glFormat and glType at 0, which the sized formats in the next test would not accept. A
    // format added to the switch needs a row here to be tested.
    const Case cases[] = {
        {0x1907, PixelFormat::Rgb24},      {0x1908, PixelFormat::Rgba32},    {0x8056, PixelFormat::Rgba4444},
        {0x8D62, PixelFormat::Rgb565},     {0x83F1, PixelFormat::Dxt1},      {0x83F3, PixelFormat::Dxt5},
        {0x8C00, PixelFormat::PvrtcRgb4},  {0x8C01, PixelFormat::PvrtcRgb2}, {0x8C02, PixelFormat::PvrtcRgba4},
        {0x8C03, PixelFormat::PvrtcRgba2}, {0x8D64, PixelFormat::Etc1Rgb},   {0x9274, PixelFormat::Etc2Rgb},
        {0x9276, PixelFormat::Etc2Rgba1},  {0x9278, PixelFormat::Etc2Rgba8},
    };
    for (const Case& c : cases) {
        // An 8-pixel RGB row has 24 bytes, already a multiple of 4. Nothing is repacked, so the
        // 24-bit case can be compared with the stored bytes like the others.
        const std::size_t size = Platform::LevelSize(c.format, 8, 8);
        Bytes file = KtxHeader(0x04030201, c.gl, 8, 8, 1, 16);
        PutU32(file, static_cast<std::uint32_t>(size));
        // Multiplying by 7 gives a pattern that repeats only after 256 bytes, so data shifted by a
        // few bytes does not match.
        for (std::size_t i = 0; i < size; ++i) file.push_back(static_cast<std::uint8_t>(i * 7));
        const Common::Result<RawTexture> raw = KtxReader::Decode(file);
        ASSERT_TRUE(raw) << std::hex << c.gl;
        EXPECT_EQ(raw->format, c.format);
        EXPECT_EQ(raw->width, 8);
        EXPECT_FALSE(raw->mipChain);
        ASSERT_EQ(raw->data.size(), size);
        // The one level is the last thing in the file, so its bytes are the file's tail. The 16
        // key/value bytes before it must not appear in the result.
        EXPECT_TRUE(std::equal(raw->data.begin(), raw->data.end(), file.end() - static_cast<std::ptrdiff_t>(size)));
    }
    EXPECT_TRUE(Refused(KtxReader::Decode(Padded(KtxHeader(0x04030201, 0x93B0, 8, 8, 1), 200))));  // ASTC 4x4: unlisted
    // Endianness is checked before the other fields, so it does not matter that the rest of this
    // header is written little-endian.
    EXPECT_TRUE(Refused(KtxReader::Decode(Padded(KtxHeader(0x01020304, 0x1908, 8, 8, 1), 400))));  // big-endian
}

TEST(KtxReader, SizedFormatsOfTextureToolsLoadWhenFormatAndTypeAgree) {
    constexpr std::uint32_t kByte = 0x1401, kRgb = 0x1907, kRgba = 0x1908;
    struct Case {
        std::uint32_t internal, glFormat, glType;
        std::optional<PixelFormat> format;  // none: refused
    };
    // Each sized format is accepted with the one pair of format and type that fits it. The refused
    // rows change the format, the type or both, since a wrong value in either means that the bytes
    // are laid out differently.
    const Case cases[] = {
        {0x8058, kRgba, kByte, PixelFormat::Rgba32},  // GL_RGBA8
        {0x8C43, kRgba, kByte, PixelFormat::Rgba32},  // GL_SRGB8_ALPHA8
        {0x8051, kRgb, kByte, PixelFormat::Rgb24},    // GL_RGB8
        {0x8C41, kRgb, kByte, PixelFormat::Rgb24},    // GL_SRGB8
        {0x8058, kRgb, kByte, std::nullopt},          // RGBA8 data said to be RGB
        {0x8058, kRgba, 0x8033, std::nullopt},        // RGBA8 in 4-4-4-4 shorts
        {0x8058, 0, 0, std::nullopt},                 // no format or type at all
        {0x8051, kRgba, kByte, std::nullopt},
        {0x8051, kRgb, 0x1406, std::nullopt},  // floats
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.internal << " " << c.glFormat << " " << c.glType);
        EXPECT_EQ(KtxReader::FormatOf(c.internal, c.glFormat, c.glType), c.format);
        // A refused case still gets a level of 64 bytes, enough for 4 x 4 RGBA pixels, so that the
        // format pair is the reason for the refusal and not missing data.
        const std::size_t size = c.format ? Platform::LevelSize(*c.format, 4, 4) : 64;
        Bytes file = KtxHeader(0x04030201, c.internal, 4, 4, 1, 0, c.glFormat, c.glType);
        PutU32(file, static_cast<std::uint32_t>(size));
        file.resize(file.size() + size, 0x42);
        const Common::Result<RawTexture> raw = KtxReader::Decode(file);
        EXPECT_EQ(raw.ok(), c.format.has_value()) << raw.error();
        if (raw) {
            EXPECT_EQ(raw->format, *c.format);
        } else {
            EXPECT_TRUE(Refused(raw));
        }
    }
    // GL_RGB8 rows are padded like GL_RGB ones, and lose it the same way.
    Bytes padded = KtxHeader(0x04030201, 0x8051, 5, 2, 1, 0, kRgb, kByte);
    PutU32(padded, 32);
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 15; ++i) padded.push_back(static_cast<std::uint8_t>(row * 16 + i));
        padded.push_back(0xEE);
    }
    const Common::Result<RawTexture> raw = KtxReader::Decode(padded);
    ASSERT_TRUE(raw);
    // Byte 15 must be the first byte of the second row, 1 * 16 + 0 = 16; with the padding left in
    // it would be 0xEE. Byte 29 is the last of that row, 16 + 14 = 30.
    EXPECT_EQ(raw->data[15], 16);
    EXPECT_EQ(raw->data[29], 30);
}

TEST(KtxReader, RgbRowsLoseTheirPaddingAndMipChainsLoadWhole) {
    // 5 x 3 RGB: rows of 15 bytes padded to 16 come out tightly packed.
    Bytes padded = KtxHeader(0x04030201, 0x1907, 5, 3, 1);
    // Three padded rows of 16 bytes. The highest pixel value is 2 * 16 + 14 = 46, so a 0xEE among
    // the checked bytes could come only from the padding.
    PutU32(padded, 48);
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 15; ++i) padded.push_back(static_cast<std::uint8_t>(row * 16 + i));
        padded.push_back(0xEE);
    }
    Common::Result<RawTexture> raw = KtxReader::Decode(padded);
    ASSERT_TRUE(raw);
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 15; ++i) EXPECT_EQ(raw->data[static_cast<std::size_t>(row * 15 + i)], row * 16 + i);
    }
    // 4 x 3 RGB rows (12 bytes) need no repacking.
    Bytes tight = KtxHeader(0x04030201, 0x1907, 4, 3, 1);
    PutU32(tight, 36);
    for (int i = 0; i < 36; ++i) tight.push_back(static_cast<std::uint8_t>(i));
    raw = KtxReader::Decode(tight);
    ASSERT_TRUE(raw);
    EXPECT_TRUE(std::equal(raw->data.begin(), raw->data.end(), tight.end() - 36));
    // Three RGBA levels of 4 x 4, 2 x 2 and 1 x 1, one after another.
    Bytes chain = KtxHeader(0x04030201, 0x1908, 4, 4, 3, 8);
    for (std::uint32_t size : {64u, 16u, 4u}) {
        PutU32(chain, size);
        for (std::uint32_t i = 0; i < size; ++i) chain.push_back(static_cast<std::uint8_t>(size));
    }
    raw = KtxReader::Decode(chain);
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->mipChain);
    // 64 + 16 + 4 bytes: the size fields between the levels are not part of the result. The levels
    // therefore begin at offsets 0, 64 and 80.
    ASSERT_EQ(raw->data.size(), 84u);
    EXPECT_EQ(raw->data[0], 64);
    EXPECT_EQ(raw->data[64], 16);
    EXPECT_EQ(raw->data[80], 4);
}

TEST(KtxReader, SizesThatDoNotFitTheDataAreRefused) {
    // The size is a 64-bit parameter, so that -16 and 0x7FFFFFFF can both be given; the cast keeps
    // the low 32 bits, which the reader takes as a signed number. The count of bytes that really
    // follow is separate from it.
    auto withLevel = [](Bytes head, std::int64_t imageSize, std::size_t bytes) {
        PutU32(head, static_cast<std::uint32_t>(imageSize));
        head.resize(head.size() + bytes, 1);
        return head;
    };
    // Each file breaks one rule of KtxReader::Decode. With 15 bytes behind the size field a level
    // of 16 does not fit. 0xFFFFFFFF levels make the size fields longer than the file. The patched
    // key/value length is 0x00FFFFFF, in a file of 64 bytes.
    const Bytes cases[] = {
        withLevel(KtxHeader(0x04030201, 0x1908, 2, 2, 1), 16, 15),                 // level cut short
        withLevel(KtxHeader(0x04030201, 0x1908, 2, 2, 1), -16, 16),                // negative level size
        withLevel(KtxHeader(0x04030201, 0x1908, 2, 2, 1), 0x7FFFFFFF, 16),         // level larger than the file
        withLevel(KtxHeader(0x04030201, 0x1908, 2, 2, 0xFFFFFFFF), 16, 16),        // more levels than bytes
        withLevel(KtxHeader(0x04030201, 0x1908, 2, 2, 1, 0), 16, 16).size() > 0    // key/value data past the end
            ? [] { Bytes b = KtxHeader(0x04030201, 0x1908, 2, 2, 1); b[60] = 0xFF; b[61] = 0xFF; b[62] = 0xFF; b[63] = 0x00; return b; }()
            : Bytes{},
        withLevel(KtxHeader(0x04030201, 0x1908, 40000, 2, 1), 16, 16),             // wider than any texture
        withLevel(KtxHeader(0x04030201, 0x1908, -4, 2, 1), 16, 16),                // negative width
        [&] {  // 24-bit rows whose padding runs past the level
            // The level size of 20 agrees with the data, so the level itself is accepted. Removing
            // the padding would need 299 * 16 + 15 = 4799 bytes, and the check before the row
            // moves has to refuse it.
            Bytes b = KtxHeader(0x04030201, 0x1907, 5, 300, 1);
            PutU32(b, 20);
            b.resize(b.size() + 20, 0);
            return b;
        }(),
    };
    // The index is given in the failure message, as these cases carry no names.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(Refused(KtxReader::Decode(cases[i]))) << "case " << i;
}

// ---- DDS ----

Bytes DdsFile(std::uint32_t flags, int width, int height, std::uint32_t mipmaps, std::uint32_t pfFlags,
              const char* fourCc, std::uint32_t bitCount, std::array<std::uint32_t, 4> rgba, std::size_t dataBytes) {
    // Writes the 128 bytes in front of the pixels: the 4-byte mark and a header of 124 bytes that
    // counts its own size field. Tests cut the file at 128 to get the stored pixels.
    Bytes out = Text("DDS ");
    PutU32(out, 124);
    PutU32(out, flags);
    // The height comes before the width in this format, unlike in the KTX and BMP builders.
    PutU32(out, static_cast<std::uint32_t>(height));
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, mipmaps);
    for (int i = 0; i < 11; ++i) PutU32(out, 0);
    PutU32(out, 32);
    PutU32(out, pfFlags);
    // Without a code the four bytes are written as zeros, which keeps the bit count and the masks
    // at their offsets.
    for (int i = 0; i < 4; ++i) out.push_back(fourCc != nullptr ? static_cast<std::uint8_t>(fourCc[i]) : 0);
    PutU32(out, bitCount);
    for (std::uint32_t mask : rgba) PutU32(out, mask);
    for (int i = 0; i < 5; ++i) PutU32(out, 0);
    // Each data byte holds its own position (modulo 256), so a test can tell where a byte of the
    // result was moved from.
    for (std::size_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<std::uint8_t>(i));
    return out;
}

TEST(DdsReader, ThePixelFormatFollowsTheFlagsAndMasks) {
    struct Case {
        const char* what;
        Bytes file;
        std::optional<PixelFormat> format;
        bool swapped;
    };
    // The masks are little-endian values: a red mask of 0xFF0000 puts red in the third byte of a
    // pixel, so such data is stored blue first and has to be swapped. A red mask of 0xFF means red
    // first, and the bytes stay. Rows without a format must be refused.
    const Case cases[] = {
        {"DXT1", DdsFile(0, 4, 4, 0, 0x4, "DXT1", 0, {}, 8), PixelFormat::Dxt1, false},
        {"DXT5", DdsFile(0, 4, 4, 0, 0x4, "DXT5", 0, {}, 16), PixelFormat::Dxt5, false},
        {"DXT3", DdsFile(0, 4, 4, 0, 0x4, "DXT3", 0, {}, 16), std::nullopt, false},
        {"32-bit BGRA with alpha", DdsFile(0, 2, 1, 0, 0x41, nullptr, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 8),
         PixelFormat::Rgba32, true},
        {"32-bit RGBA with alpha", DdsFile(0, 2, 1, 0, 0x41, nullptr, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 8),
         PixelFormat::Rgba32, false},
        {"24-bit BGR", DdsFile(0, 2, 1, 0, 0x40, nullptr, 24, {0xFF0000, 0xFF00, 0xFF, 0}, 6), PixelFormat::Rgb24,
         true},
        {"5-6-5", DdsFile(0, 2, 1, 0, 0x40, nullptr, 16, {0xF800, 0x7E0, 0x1F, 0}, 4), PixelFormat::Rgb565, false},
        {"4-4-4-4 alpha first", DdsFile(0, 2, 1, 0, 0x41, nullptr, 16, {0xF00, 0xF0, 0xF, 0xF000}, 4),
         PixelFormat::Argb4444, false},
        {"4-4-4-4 alpha last", DdsFile(0, 2, 1, 0, 0x41, nullptr, 16, {0xF000, 0xF00, 0xF0, 0xF}, 4),
         PixelFormat::Rgba4444, false},
        {"5-5-5", DdsFile(0, 2, 1, 0, 0x40, nullptr, 16, {0x7C00, 0x3E0, 0x1F, 0}, 4), std::nullopt, false},
        {"luminance", DdsFile(0, 2, 1, 0, 0x20000, nullptr, 8, {0xFF, 0, 0, 0}, 2), PixelFormat::Alpha8, false},
        {"alpha only", DdsFile(0, 2, 1, 0, 0x2, nullptr, 8, {0, 0, 0, 0xFF}, 2), PixelFormat::Alpha8, false},
        {"alpha and luminance", DdsFile(0, 2, 1, 0, 0x20002, nullptr, 8, {0, 0, 0, 0xFF}, 2), std::nullopt, false},
        {"a bit count below 8", DdsFile(0, 2, 1, 0, 0x40, nullptr, 4, {0xFF0000, 0xFF00, 0xFF, 0}, 2), std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        const Common::Result<DdsReader::DdsTexture> dds = DdsReader::Decode(c.file, 0);
        ASSERT_EQ(dds.ok(), c.format.has_value()) << c.what << ": " << dds.error();
        if (!dds) {
            EXPECT_TRUE(Refused(dds)) << c.what;
            // A refused file has no pixels to compare. The ASSERT above has already made sure that
            // the refusal was expected.
            continue;
        }
        EXPECT_EQ(dds->raw.format, *c.format) << c.what;
        const Bytes stored(c.file.begin() + 128, c.file.end());
        if (!c.swapped) {
            EXPECT_EQ(Bytes(dds->raw.data.begin(), dds->raw.data.end()), stored) << c.what;
            continue;
        }
        const std::size_t step = dds->raw.format == PixelFormat::Rgb24 ? 3 : 4;
        for (std::size_t at = 0; at < stored.size(); ++at) {
            // Within a pixel the first and third bytes change places and the others stay. With 3
            // bytes a pixel, result byte 3 comes from stored byte 5, byte 4 from itself and byte 5
            // from byte 3. With 4 bytes the alpha stays last.
            const std::size_t from = at % step == 0 ? at + 2 : at % step == 2 ? at - 2 : at;
            EXPECT_EQ(dds->raw.data[at], stored[from]) << c.what << " byte " << at;
        }
    }
}

TEST(DdsReader, LevelsAndTheQualityLimit) {
    // A DXT1 block is 8 bytes for 4 x 4 pixels. 16 x 16 takes 16 blocks, 8 x 8 takes 4, and the
    // three levels from 4 x 4 down take one block each.
    const Bytes withFlag = DdsFile(0x20000, 16, 16, 5, 0x4, "DXT1", 0, {}, 8 * 16 + 8 * 4 + 8 * 3);
    // The same level count of 5 but without the flag, and data for the first level alone: the
    // count must then be ignored.
    const Bytes withoutFlag = DdsFile(0, 16, 16, 5, 0x4, "DXT1", 0, {}, 8 * 16);
    EXPECT_TRUE(DdsReader::Decode(withFlag, 0)->raw.mipChain);
    EXPECT_FALSE(DdsReader::Decode(withoutFlag, 0)->raw.mipChain);
    // 20 x 20 at limit 1 is 10 x 10, not whole blocks: made at full size. 16 x 16 is 8 x 8.
    EXPECT_TRUE(DdsReader::Decode(DdsFile(0, 20, 20, 0, 0x4, "DXT1", 0, {}, 200), 1)->ignoreMipmapLimit);
    // At limit 0 nothing is dropped, so the same picture needs no exception.
    EXPECT_FALSE(DdsReader::Decode(DdsFile(0, 20, 20, 0, 0x4, "DXT1", 0, {}, 200), 0)->ignoreMipmapLimit);
    EXPECT_FALSE(DdsReader::Decode(DdsFile(0, 16, 16, 0, 0x4, "DXT1", 0, {}, 128), 1)->ignoreMipmapLimit);
    // Uncompressed pixels have no blocks to keep whole, so 10 x 10 is an acceptable size and the
    // limit stays in force.
    EXPECT_FALSE(DdsReader::Decode(DdsFile(0, 20, 20, 0, 0x40, nullptr, 32, {0xFF, 0xFF00, 0xFF0000, 0}, 1600), 1)
                     ->ignoreMipmapLimit);
    // A wrong header size, a header cut short and a partial last pixel.
    Bytes wrongSize = Text("DDS ");
    // The header size must be 124. The file is padded to 200 bytes, so its length cannot be the
    // reason for the refusal.
    PutU32(wrongSize, 100);
    EXPECT_TRUE(Refused(DdsReader::Decode(Padded(wrongSize, 200), 0)));
    EXPECT_TRUE(Refused(DdsReader::Decode(Bytes(withFlag.begin(), withFlag.begin() + 100), 0)));
    // Two 32-bit pixels need 8 bytes and 6 are there. The file is still accepted: the first pixel
    // is swapped from 0, 1, 2, 3 to 2, 1, 0, 3, and the two bytes of the incomplete pixel stay as
    // they are.
    const auto partial = DdsReader::Decode(DdsFile(0, 2, 1, 0, 0x40, nullptr, 32, {0xFF0000, 0xFF00, 0xFF, 0}, 6), 0);
    ASSERT_TRUE(partial);
    EXPECT_EQ(Bytes(partial->raw.data.begin(), partial->raw.data.end()), (Bytes{2, 1, 0, 3, 4, 5}));
}

TEST(DdsReader, FilesFromImageMagickAreBlockCompressed) {
    Testing::ScratchFolder dir("dds");
    Testing::WriteSourcePng(dir / "src.png", 16, 8, true);
    // With the mipmaps set to 0 the file holds a single level. The second file leaves that option
    // out, and a full chain is expected from it, so one test covers both kinds.
    ASSERT_TRUE(Testing::Run("convert '" + dir / "src.png" + "' -define dds:compression=dxt1 -define dds:mipmaps=0 '" +
                             dir / "a.dds" + "'"));
    ASSERT_TRUE(Testing::Run("convert '" + dir / "src.png" + "' -define dds:compression=dxt5 '" + dir / "b.dds" + "'"));
    const auto dxt1 = DdsReader::Decode(Testing::ReadBytes(dir / "a.dds"), 0);
    const auto dxt5 = DdsReader::Decode(Testing::ReadBytes(dir / "b.dds"), 0);
    ASSERT_TRUE(dxt1);
    ASSERT_TRUE(dxt5);
    EXPECT_EQ(dxt1->raw.format, PixelFormat::Dxt1);
    EXPECT_FALSE(dxt1->raw.mipChain);
    EXPECT_EQ(dxt1->raw.data.size(), Platform::LevelSize(PixelFormat::Dxt1, 16, 8));
    EXPECT_EQ(dxt5->raw.format, PixelFormat::Dxt5);
    EXPECT_TRUE(dxt5->raw.mipChain);
    // From 16 x 8 down to 1 x 1 there are five levels, and the data has to hold them all.
    EXPECT_EQ(dxt5->raw.data.size(), Platform::ChainSize(PixelFormat::Dxt5, 16, 8, Platform::FullMipCount(16, 8)));
}

// ---- BMP ----

// The decode; `error` receives the reason of a refusal, or why a bitmap given stops short.
Common::Result<DecodedBitmap> DecodeBmp(const Bytes& data, std::string* error = nullptr) {
    BitmapDecoder decoder;
    // Set for all decodes made through this helper. The 16-bit edge case depends on it: its header
    // names no alpha mask, yet a mask of 0x8000 is expected.
    decoder.deriveAlphaMask = true;
    Common::Result<DecodedBitmap> bmp = decoder.Decode(data);
    if (!bmp) {
        // A refusal must give the same reason in the result and in the decoder's own field.
        EXPECT_EQ(bmp.error(), decoder.lastError);
    }
    // A bitmap can be returned together with a message, when the decode stopped part of the way.
    // For an accepted file the text therefore comes from the decoder, and it is empty when the
    // picture is whole.
    if (error != nullptr) *error = bmp ? decoder.lastError : bmp.error();
    return bmp;
}

// The bitmap's pixels as an image with rows from the top (bottom-up file order).
PixelImage ToImage(const DecodedBitmap& bmp) {
    PixelImage image;
    // The header may hold a negative width or height, so the absolute values are used for the
    // image and for the row arithmetic.
    image.width = static_cast<int>(bmp.infoHeader.AbsWidth());
    image.height = static_cast<int>(bmp.infoHeader.AbsHeight());
    // The last stored row is the top of the picture, so the rows are appended from the last to the
    // first.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const BitmapColor& c = bmp.pixels[static_cast<std::size_t>(y * image.width + x)];
            image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return image;
}

TEST(BitmapDecoder, FilesFromImageMagickDecodeLikeImageMagick) {
    Testing::ScratchFolder dir("bmp");
    Testing::WriteSourcePng(dir / "src.png", 13, 7, true);
    const std::string src = "'" + dir / "src.png" + "'";
    struct Case {
        const char* file;
        std::string options;
        int scaleBits;  // channel width in the file (no rescaling), 8 for full bytes
        int alpha;      // expected alpha, or -1: ImageMagick's alpha
    };
    // Each row goes through another branch of the decoder: full bytes, 5-6-5 fields, palette
    // indices of 8, 4 and 1 bits, and run-length data. The options are put in front of the file
    // name, so their end, such as BMP3:, becomes the format prefix of the output.
    const Case cases[] = {
        {"rgb24.bmp", "-alpha off -type TrueColor BMP3:", 8, 255},
        {"argb32.bmp", "BMP:", 8, -1},
        {"rgb565.bmp", "-alpha off -define bmp:subtype=RGB565 BMP:", 5, 255},
        // The palette's fourth byte, written as 0, becomes the alpha of palette pictures.
        {"palette8.bmp", "-alpha off -colors 100 BMP3:", 8, 0},
        {"palette4.bmp", "-alpha off -colors 12 BMP3:", 8, 0},
        {"mono.bmp", "-alpha off -monochrome BMP3:", 8, 0},
        {"rle8.bmp", "-alpha off -colors 100 -compress RLE BMP3:", 8, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Testing::Run("convert " + src + " " + c.options + "'" + dir / c.file + "'")) << c.file;
        std::string error;
        const Common::Result<DecodedBitmap> bmp = DecodeBmp(Testing::ReadBytes(dir / c.file), &error);
        ASSERT_TRUE(bmp) << c.file << ": " << error;
        // An accepted file must also be complete; a decode that stopped early would leave a
        // message here.
        EXPECT_EQ(error, "") << c.file;
        const PixelImage ours = ToImage(*bmp);
        const PixelImage theirs = Testing::ConvertToRgba(dir / c.file);
        // The sizes are asserted first because the loop below uses one index for both buffers.
        ASSERT_EQ(ours.width, theirs.width) << c.file;
        ASSERT_EQ(ours.height, theirs.height) << c.file;
        int worst = 0;
        for (std::size_t i = 0; i < ours.rgba.size(); ++i) {
            int expected = theirs.rgba[i];
            if (i % 4 == 3) {
                if (c.alpha >= 0) expected = c.alpha;
            } else if (c.scaleBits != 8) {
                // Green has one bit more than red and blue in this layout: 6 against 5.
                const int bits = i % 4 == 1 ? c.scaleBits + 1 : c.scaleBits;  // 5-6-5
                // Scales the tool's 0 to 255 down to the field's range with rounding, because the
                // decoder leaves the stored field values unscaled. For 5 bits, 255 becomes 31, and
                // 128 becomes (3968 + 127) / 255 = 16.
                expected = (expected * ((1 << bits) - 1) + 127) / 255;
            }
            worst = std::max(worst, std::abs(expected - static_cast<int>(ours.rgba[i])));
        }
        // Full bytes must match exactly; scaled fields may be one step off, as the tool's own
        // widening to 8 bits has already rounded them.
        EXPECT_LE(worst, c.scaleBits == 8 ? 0 : 1) << c.file;
    }
}

// A 40-byte-header bitmap with the given fields and bytes behind the header.
Bytes BmpFile(int width, int height, int bitCount, int compression, std::uint32_t colorsUsed, const Bytes& behindHeader,
              std::uint32_t headerSize = 40, std::uint32_t pixelOffset = 0) {
    Bytes out = Text("BM");
    PutU32(out, 0);
    PutU32(out, 0);
    // By default the pixels start behind the 14-byte file header, the info header and 4 bytes per
    // palette colour: 14 + 40 + 2 * 4 = 62 for two colours. An offset of 0 passed in means this
    // default and not a real offset of 0.
    PutU32(out, pixelOffset != 0 ? pixelOffset : 14 + headerSize + static_cast<std::uint32_t>(colorsUsed * 4));
    PutU32(out, headerSize);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, static_cast<std::uint32_t>(bitCount));
    PutU32(out, static_cast<std::uint32_t>(compression));
    for (int i = 0; i < 3; ++i) PutU32(out, 0);
    PutU32(out, colorsUsed);
    PutU32(out, 0);
    // Fits the header to the stated size. For 108 bytes the fields are followed by 68 zeros; for
    // 12 the fields already written are cut off, which leaves 26 bytes in all.
    out.resize(14 + headerSize, 0);
    out.insert(out.end(), behindHeader.begin(), behindHeader.end());
    return out;
}

// Entries are stored blue first, so the blue of colour i is i itself, and tests can read a pixel's
// palette index from its `b`. The fourth byte, 200, becomes the alpha and tells a written pixel
// from an untouched one, whose alpha is 0.
Bytes Palette(int count) {
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 2),
                               static_cast<std::uint8_t>(i * 3), 200});
    return out;
}

TEST(BitmapDecoder, EdgeCasesOfTheLayouts) {
    // 4-bit RLE: a run of 5 alternating nibbles, an absolute run of 5 (3 bytes, 1 skipped),
    // end of line, a delta, end of bitmap.
    Bytes rle4 = Palette(16);
    // 05 12 writes the indices 1 2 1 2 1. 00 05 announces five single indices, 3 4 5 6 7, in three
    // bytes and one byte of padding to an even count. 00 00 ends the row, 00 02 01 00 moves one
    // pixel to the right, 01 0F writes one pixel from the high nibble, and 00 01 ends the bitmap.
    rle4.insert(rle4.end(), {0x05, 0x12, 0x00, 0x05, 0x34, 0x56, 0x70, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01,
                             0x0F, 0x00, 0x01});
    const Common::Result<DecodedBitmap> a = DecodeBmp(BmpFile(10, 3, 4, 2, 16, rle4));
    ASSERT_TRUE(a);
    // The two runs of five fill the row of 10 exactly; an odd run must end in the middle of a byte
    // without shifting the next one.
    const int expectedRow0[10] = {1, 2, 1, 2, 1, 3, 4, 5, 6, 7};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(a->pixels[static_cast<std::size_t>(x)].b, expectedRow0[x]) << x;
    EXPECT_EQ(a->pixels[10 + 0].a, 0);          // the delta (1, 0) from (0, 1) stepped over it
    EXPECT_EQ(a->pixels[10 + 1].b, 0x0F >> 4);  // then one pixel of index 0
    EXPECT_EQ(a->pixels[10 + 1].a, 200);        // palette alpha from the fourth byte
    EXPECT_EQ(a->pixels[20].a, 0);              // the end of the bitmap leaves the rest

    // RLE8 with a bit count of 4 has no pixel decoder.
    std::string error;
    // The header is read without trouble in the next cases; each names a combination that the
    // decoder has no way to decode. The reason holds the name of the compression where it has one,
    // and the number otherwise.
    EXPECT_FALSE(DecodeBmp(BmpFile(2, 2, 4, 1, 16, Palette(16)), &error));
    EXPECT_EQ(error, "Unsupported file format: RLE8 BPP: 4");
    EXPECT_FALSE(DecodeBmp(BmpFile(2, 2, 24, 4, 0, Bytes(16, 0)), &error));
    EXPECT_EQ(error, "Unsupported image format: JPEG");
    EXPECT_FALSE(DecodeBmp(BmpFile(2, 2, 24, 7, 0, Bytes(16, 0)), &error));
    EXPECT_EQ(error, "Unsupported image format: 7");
    EXPECT_FALSE(DecodeBmp(BmpFile(2, 2, 24, 0, 0, Bytes(16, 0), 12), &error));
    EXPECT_EQ(error, "Unsupported header format");
    // 60 bytes are more than the 54 of both headers, so the wrong mark is what refuses the data.
    EXPECT_FALSE(DecodeBmp(Padded(Text("BX"), 60), &error));
    EXPECT_EQ(error, "Not a BMP file");

    // 1-bit, width 9: two bytes of indices and two of padding per row.
    Bytes mono = Palette(2);
    // Nine pixels take 9 bits, so 2 bytes, and rows are padded to 4. The first bit is the leftmost
    // pixel, and the ninth is the top bit of the second byte: 1 in the first row, 0 in the second.
    // The padding is 0xFF, so pixels read from it would come out as 1.
    mono.insert(mono.end(), {0b10101010, 0b10000000, 0xFF, 0xFF, 0b01010101, 0b00000000, 0xFF, 0xFF});
    const Common::Result<DecodedBitmap> b = DecodeBmp(BmpFile(9, 2, 1, 0, 2, mono));
    ASSERT_TRUE(b);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(b->pixels[static_cast<std::size_t>(x)].b, x % 2 == 0 ? 1 : 0) << x;
        EXPECT_EQ(b->pixels[static_cast<std::size_t>(9 + x)].b, x % 2 == 1 && x < 8 ? 1 : 0) << x;
    }

    // 16-bit RGB with the derived alpha bit 15; 32-bit RGB takes alpha from the top byte.
    Bytes rgb16;
    // Red, green and blue take 5 bits each, with the alpha in the bit above them. The fields are
    // expected unscaled: red stays 31 and the alpha bit becomes 1, not 255.
    PutU16(rgb16, 0x8000 | (31 << 10) | (1 << 5) | 7);
    // The second pixel brings the row to 4 bytes, so no padding is needed.
    PutU16(rgb16, 0);
    const Common::Result<DecodedBitmap> c = DecodeBmp(BmpFile(2, 1, 16, 0, 0, rgb16));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->alphaMask, 0x8000u);
    EXPECT_EQ(c->pixels[0], (BitmapColor{31, 1, 7, 1}));
    Bytes rgb32;
    // Read as a number, the top byte is the alpha, then red, green and blue. The alpha of 0 must
    // be kept and not turned into an opaque 255.
    PutU32(rgb32, 0x00102030);
    const Common::Result<DecodedBitmap> d = DecodeBmp(BmpFile(1, 1, 32, 0, 0, rgb32));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pixels[0], (BitmapColor{0x10, 0x20, 0x30, 0}));

    // A 108-byte header decodes like a 40-byte one; a negative width like the positive one.
    Bytes rgb24 = {1, 2, 3, 4, 5, 6, 0, 0};
    // The pixel bytes are stored blue first, so 1, 2, 3 becomes red 3, green 2, blue 1. Two pixels
    // take 6 bytes, and the two zeros behind them pad the row to 8.
    const Common::Result<DecodedBitmap> e = DecodeBmp(BmpFile(-2, 1, 24, 0, 0, rgb24, 108));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->pixels[0], (BitmapColor{3, 2, 1, 255}));
    EXPECT_EQ(e->pixels[1], (BitmapColor{6, 5, 4, 255}));

    // RLE data without the end-of-bitmap mark is whole when its rows reach the last one.
    Bytes rle8 = Palette(2);
    // Each row is a run of three pixels and an end-of-line mark. The mark 00 01 is missing, but
    // the second row is reached, so there must be no message.
    for (int row = 0; row < 2; ++row) rle8.insert(rle8.end(), {0x03, 0x01, 0x00, 0x00});
    EXPECT_TRUE(DecodeBmp(BmpFile(3, 2, 8, 1, 2, rle8), &error));
    EXPECT_EQ(error, "");

    // An index beyond the palette stops the decode, what came before stays.
    Bytes indexed = Palette(2);
    // The palette has two colours, so index 5 has no entry. The pixels before it keep their
    // colours, and those from it on keep the default value. The bitmap is returned together with
    // the message, and a caller has to look at both.
    indexed.insert(indexed.end(), {0, 1, 5, 0});
    const Common::Result<DecodedBitmap> g = DecodeBmp(BmpFile(4, 1, 8, 0, 2, indexed), &error);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->pixels[1].b, 1);
    EXPECT_EQ(g->pixels[2], BitmapColor{});
    EXPECT_EQ(error, "Indexed bitmap has indices greater than it's color palette");
}

// Reads two digits a byte; a last single digit is left out. The input must be hex digits alone, as
// std::stoi throws on text it cannot read.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Joins the parts in order. With it a test can put a palette in front of pixel bytes, or nest the
// boxes of a HEIC file.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Pixel data shorter than the header says is refused before a pixel buffer is made, and the
// texture loader names the file in one warning.
TEST(BitmapDecoder, ShortPixelDataIsRefusedWithOneWarningNamingTheFile) {
    struct Case {
        const char* what;
        Bytes data;
        std::string error;
    };
    // Rows are padded to 4 bytes. 4 x 4 pixels of 24 bits need 54 + 4 * 12 = 102 bytes, the same
    // at 16 bits 54 + 4 * 8 = 86, and the 1-bit picture 62 + 2 * 4 = 70. The first claims 14592 *
    // 3 * 2835 = 124104960 bytes from offset 0. Run-length data has no fixed size, so its message
    // gives no numbers.
    const Case cases[] = {
        // 54 bytes whose header claims 14592 x 2835 pixels of 24 bits, from offset 0.
        {"a header alone that claims 41 megapixels",
         FromHex("424dffffffffffffffd0000000002800000000390000130b0000400018000000000094000200000029032400000000000000"
                 "00120000"),
         "Unexpected end of file. (Have 54 bytes, expected 124104960 bytes)"},
        {"24-bit, a byte short", BmpFile(4, 4, 24, 0, 0, Bytes(47, 9)),
         "Unexpected end of file. (Have 101 bytes, expected 102 bytes)"},
        {"16-bit, no pixel data", BmpFile(4, 4, 16, 0, 0, {}),
         "Unexpected end of file. (Have 54 bytes, expected 86 bytes)"},
        {"32-bit, a byte short", BmpFile(2, 2, 32, 0, 0, Bytes(15, 9)), "Unexpected end of file."},
        {"1-bit, a row short", BmpFile(9, 2, 1, 0, 2, Cat({Palette(2), Bytes(4, 0)})),
         "Unexpected end of file. (Have 66 bytes, expected 70 bytes)"},
        {"RLE8, no pixel data", BmpFile(4, 4, 8, 1, 2, Palette(2)), "Unexpected end of file."},
        {"RLE8, cut after its first row", BmpFile(4, 4, 8, 1, 2, Cat({Palette(2), {0x04, 0x01, 0x00, 0x00}})),
         "Unexpected end of file."},
        {"RLE4, cut inside an absolute run", BmpFile(4, 4, 4, 2, 16, Cat({Palette(16), {0x00, 0x04, 0x12}})),
         "Unexpected end of file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(DecodeBmp(c.data, &error));
        EXPECT_EQ(error, c.error);
        // The log is made anew for each case and after the direct decode, so it counts the entries
        // of the loader call alone.
        auto log = std::make_shared<Platform::CaptureSink>();
        Platform::World world(log);
        EXPECT_FALSE(TextureLoader::DetectAndDecode(c.data, "short.bmp"));
        EXPECT_EQ(log->Count(Platform::LogLevel::Warning, "\"short.bmp\" (BMP): " + c.error), 1u);
        // Together with the count before it this shows that the one entry is the warning that
        // names the file, and that nothing else was logged for it.
        EXPECT_EQ(log->Count(), 1u);
    }
}

// A file refused for its header, or for RLE data cut short, is refused before the pixel buffer
// its size asks for is made: a few bytes never cost the memory of their picture.
TEST(BitmapDecoder, RefusalsComeBeforeThePixelBuffer) {
    struct Case {
        const char* what;
        Bytes data;
        std::string error;  // empty: decoded
    };
    // Three files are refused for different reasons: a bit count of 0, run-length data that ends
    // after a run, and data that ends inside a delta. The last one is short too, but its end mark
    // makes it complete, so it shows that a large, mostly empty picture is still accepted.
    const Case cases[] = {
        // 174 bytes whose header claims 13824 x 2835 pixels of 0 bits.
        {"a bit count of 0",
         FromHex("424dca02000000000000330000002800000000360000130b000001000000000000000000b50000000238000000ff0000"
                 "0000022aff000000000000008b00b3c94d009b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b9b181818"
                 "1818181818181818e4e4e4e4e4000000130000000b0000000100100003000000b80100000000000000000009a809a809"
                 "1800020000000000000000000000000000000000000000000000000000ff"),
         "Unsupported file format: RGB BPP: 0"},
        {"RLE8 of 8192 x 4096, cut after one run", BmpFile(8192, 4096, 8, 1, 2, Cat({Palette(2), {0xFF, 0x01}})),
         "Unexpected end of file."},
        {"RLE4 of 8192 x 4096, cut inside a delta", BmpFile(8192, 4096, 4, 2, 2, Cat({Palette(2), {0x00, 0x02, 0x05}})),
         "Unexpected end of file."},
        {"RLE8 of 2048 x 2048 with its end mark",
         BmpFile(2048, 2048, 8, 1, 2, Cat({Palette(2), {0x04, 0x01, 0x00, 0x01}})), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // The counter is read before and after the decode, and the difference is what the decode
        // asked for, including the small strings of its messages. This is why the limit below is
        // 64 KiB and not 0.
        const long long before = Common::Testing::AllocatedBytes();
        const Common::Result<DecodedBitmap> bmp = DecodeBmp(c.data, &error);
        const long long taken = Common::Testing::AllocatedBytes() - before;
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            ASSERT_TRUE(bmp);
            EXPECT_EQ(bmp->pixels.size(), 2048u * 2048u);
            // The run 04 01 writes pixels 0 to 3 with colour 1. Pixel 4 was never written and
            // keeps an alpha of 0.
            EXPECT_EQ(bmp->pixels[3].b, 1);
            EXPECT_EQ(bmp->pixels[4].a, 0);
        } else {
            EXPECT_FALSE(bmp);
            // 8192 x 4096 is more than 33 million pixels, so a pixel buffer made before the
            // refusal would pass this limit by far.
            EXPECT_LT(taken, 1 << 16);
        }
    }
}

TEST(BitmapDecoder, BitReaderCountsAndOrder) {
    const Bytes data = {0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteReader in(data);
    BitReader bits(in);
    // A read may ask for 1 to 32 bits; the counts just outside both ends throw, and the reads
    // below still start at the first bit.
    EXPECT_THROW(bits.ReadBits(0), std::out_of_range);
    EXPECT_THROW(bits.ReadBits(33), std::out_of_range);
    EXPECT_EQ(bits.ReadBits(32), 0x12345678u);
    // Bits come from the top of each byte: 0x9A is 10011010, so the first three are 100.
    EXPECT_EQ(bits.ReadBits(3), 0b100u);
    // Drops the other five bits of 0x9A. The next of them is a 1, so the 0 read afterwards shows
    // that they are gone.
    bits.Flush();
    EXPECT_EQ(bits.ReadBits(1), 0u);  // a new byte after Flush: the end of the data reads as 0
}

// ---- TGA ----

// ImageMagick writes the rows of its TGA files in the opposite order to what their origin bit
// says (and reads them back the same way), so the decode is compared with ffmpeg's.
TEST(TgaDecoder, FilesFromImageMagickDecodeLikeFfmpeg) {
    Testing::ScratchFolder dir("tga");
    Testing::WriteSourcePng(dir / "src.png", 11, 6, true);
    const std::string src = "'" + dir / "src.png" + "'";
    struct Case {
        const char* file;
        std::string options;
        PixelFormat format;
    };
    // Raw and run-length data are both tried with 24 and 32 bits. The last file has a comment as
    // well, which is stored as the id field in front of the pixels.
    const Case cases[] = {
        {"raw24.tga", "-alpha off -type TrueColor -compress None", PixelFormat::Rgb24},
        {"rle24.tga", "-alpha off -type TrueColor -compress RLE", PixelFormat::Rgb24},
        {"raw32.tga", "-type TrueColorAlpha -compress None", PixelFormat::Bgra32},
        {"rle32-id.tga", "-type TrueColorAlpha -compress RLE -set comment hello", PixelFormat::Bgra32},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Testing::Run("convert " + src + " " + c.options + " '" + dir / c.file + "'")) << c.file;
        const Bytes data = Testing::ReadBytes(dir / c.file);
        ASSERT_TRUE(TgaDecoder::IsTarga(data)) << c.file;
        const Common::Result<RawTexture> raw = TgaDecoder::DecodeRaw(data);
        ASSERT_TRUE(raw) << c.file;
        EXPECT_EQ(raw->format, c.format);
        const int channels = c.format == PixelFormat::Rgb24 ? 3 : 4;
        EXPECT_EQ(
            Testing::MaxChannelDifference(FromBottomRows(raw->data, raw->width, raw->height, channels, channels == 4),
                                          Testing::FfmpegToRgba(dir / c.file)),
            0)
            << c.file;
    }
    // Byte 0 is the length of the id, and "hello" has 5 characters. Without this check the case
    // could pass on a file that has no id field.
    EXPECT_EQ(Testing::ReadBytes(dir / "rle32-id.tga")[0], 5);  // the id field is there, and skipped
}

TEST(TgaDecoder, HeaderIdPacketsAndOrigin) {
    // A 5-byte id: pixels from offset 23. Top origin: rows reversed.
    Bytes raw = TgaHeader(5, 0, 2, 1, 2, 24, 0x20);
    // Two rows of one pixel, stored from the top. The row order is turned round, so 4, 5, 6 comes
    // first, and blue and red change places in each pixel, which gives 6, 5, 4 and then 3, 2, 1.
    raw.insert(raw.end(), {1, 2, 3, 4, 5, 6});
    Common::Result<RawTexture> a = TgaDecoder::DecodeRaw(raw);
    ASSERT_TRUE(a);
    EXPECT_EQ(Bytes(a->data.begin(), a->data.end()), (Bytes{6, 5, 4, 3, 2, 1}));
    // A run packet 0x83 writes its pixel 4 times; a raw packet 0x02 copies 3 pixels.
    Bytes rle = TgaHeader(0, 0, 10, 7, 1, 32, 0);
    // The low 7 bits of a packet's first byte are its pixel count less one: 0x83 stands for 4 and
    // 0x02 for 3. Together they fill the picture of 7 pixels exactly. The bytes keep their order,
    // as 32-bit data stays blue first.
    rle.insert(rle.end(), {0x83, 1, 2, 3, 4, 0x02, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    a = TgaDecoder::DecodeRaw(rle);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->format, PixelFormat::Bgra32);
    EXPECT_EQ(Bytes(a->data.begin(), a->data.end()),
              (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // 8-bit grey passes the header test and gives nothing; a packet past the picture, data
    // that ends early and a colour map give nothing too.
    Bytes grey = TgaHeader(0, 0, 3, 2, 2, 8, 0);
    grey.resize(grey.size() + 4, 7);
    // IsTarga and DecodeRaw draw the line at different places: the header of a grey picture is
    // accepted, and the decode then refuses it. A caller must not take a positive sniffing result
    // for a promise of a picture.
    EXPECT_TRUE(TgaDecoder::IsTarga(grey));
    EXPECT_TRUE(Refused(TgaDecoder::DecodeRaw(grey)));
    Bytes overrun = TgaHeader(0, 0, 10, 2, 1, 24, 0);
    // 0xFF is a run of 128 pixels, while the picture has 2. The packet must be refused before it
    // writes past the buffer.
    overrun.insert(overrun.end(), {0xFF, 1, 2, 3});
    EXPECT_TRUE(Refused(TgaDecoder::DecodeRaw(overrun)));
    Bytes shortRaw = TgaHeader(0, 0, 2, 4, 4, 24, 0);
    // 4 x 4 pixels of 3 bytes need 48 bytes, and this has one less.
    shortRaw.resize(shortRaw.size() + 47);
    EXPECT_TRUE(Refused(TgaDecoder::DecodeRaw(shortRaw)));
    EXPECT_FALSE(TgaDecoder::IsTarga(Padded(TgaHeader(0, 1, 1, 4, 4, 8, 0), 40)));
}

// ---- HEIC ----

Bytes Box(const std::string& type, const Bytes& payload) {
    Bytes out;
    // The size counts the 8 bytes of the head as well and is written with the high byte first,
    // unlike the fields PutU32 writes for the other formats. The 12 bytes of an ispe payload give
    // a size of 20.
    const std::uint32_t size = static_cast<std::uint32_t>(payload.size() + 8);
    out.insert(out.end(), {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                           static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
    for (char c : type) out.push_back(static_cast<std::uint8_t>(c));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TEST(HeicProbe, TheSizeComesFromTheIspeBoxAndIsLoggedOnce) {
    auto log = std::make_shared<Platform::CaptureSink>();
    Platform::World world(log);
    const Bytes ftyp = Box("ftyp", Text("heic\0\0\0\0mif1"));
    // Four bytes of version and flags come before the two sizes: 0x0FC0 is 4032 and 0x0BD0 is
    // 3024.
    const Bytes ispe = Box("ispe", {0, 0, 0, 0, 0, 0, 0x0F, 0xC0, 0, 0, 0x0B, 0xD0});
    // The meta box has 4 bytes in front of its child boxes, which the probe has to skip. The hdlr
    // box lies before iprp, so the search also has to step over a sibling that it does not want.
    const Bytes heic =
        Cat({ftyp, Box("meta", Cat({Bytes(4, 0), Box("hdlr", Bytes(20, 0)), Box("iprp", Box("ipco", ispe))}))});
    ASSERT_TRUE(HeicProbe::IsHeic(heic));
    int width = 0;
    int height = 0;
    EXPECT_TRUE(HeicProbe::TryGetSize(heic, width, height));
    EXPECT_EQ(width, 4032);
    EXPECT_EQ(height, 3024);
    // The size can be read, but no texture is made. The one log entry has to be the error about
    // the platform.
    EXPECT_FALSE(TextureLoader::DetectAndDecode(heic, "photo.heic"));
    EXPECT_EQ(log->Count(Platform::LogLevel::Error, "HEIC is not supported on this platform"), 1u);
    EXPECT_EQ(log->Count(), 1u);

    // The same path down to ipco, but with another box where ispe should be.
    const Bytes noIspe =
        Cat({ftyp, Box("meta", Cat({Bytes(4, 0), Box("iprp", Box("ipco", Box("colr", Bytes(8, 0))))}))});
    EXPECT_FALSE(HeicProbe::TryGetSize(noIspe, width, height));
    // The variable still held 4032 from the file before, so 0 shows that a failed read clears it.
    EXPECT_EQ(width, 0);
    EXPECT_FALSE(TextureLoader::DetectAndDecode(noIspe, "other.heic"));
    // The count is unchanged: a HEIC file whose size cannot be read gives no texture and no log
    // entry.
    EXPECT_EQ(log->Count(), 1u);

    // A box size of 0 ends the search; Skip(4) on a window of 4 bytes gives none.
    Bytes zero = heic;
    // The meta box follows ftyp, so these four bytes are its size field. A size of 0 would never
    // move the search on to the next box, so the search has to stop there.
    zero[ftyp.size()] = zero[ftyp.size() + 1] = zero[ftyp.size() + 2] = zero[ftyp.size() + 3] = 0;
    EXPECT_FALSE(HeicProbe::TryGetSize(zero, width, height));
    const Bytes four(4, 1);
    // A window must keep at least one byte after a skip: 4 of 4 is refused, and 3 of 4 leaves one.
    EXPECT_FALSE(HeicProbe::BoxView(four).Skip(4));
    EXPECT_TRUE(HeicProbe::BoxView(four).Skip(3));
}

// ---- damaged files of every format ----

TEST(DamagedPictures, TruncatedAndHostileFilesGiveNothing) {
    Testing::ScratchFolder dir("damaged");
    Testing::WriteSourcePng(dir / "src.png", 24, 12, true);
    const std::string src = "'" + dir / "src.png" + "'";
    ASSERT_TRUE(Testing::Run("convert " + src + " -alpha off '" + dir / "a.jpg" + "'"));
    ASSERT_TRUE(Testing::Run("convert " + src + " -alpha off -colors 30 -compress RLE BMP3:'" + dir / "a.bmp" + "'"));
    ASSERT_TRUE(Testing::Run("convert " + src + " -compress RLE '" + dir / "a.tga" + "'"));
    ASSERT_TRUE(Testing::Run("convert " + src + " -define dds:compression=dxt5 '" + dir / "a.dds" + "'"));
    ASSERT_TRUE(Testing::Run("cwebp -quiet -lossless " + src + " -o '" + dir / "a.webp" + "'"));
    ASSERT_TRUE(Testing::Run("cwebp -quiet -q 60 " + src + " -o '" + dir / "b.webp" + "'"));
    // Built by hand as a chain of three levels, so that cuts fall into size fields behind the
    // header too.
    Bytes ktx = KtxHeader(0x04030201, 0x1908, 4, 4, 3, 8);
    for (std::uint32_t size : {64u, 16u, 4u}) {
        PutU32(ktx, size);
        ktx.resize(ktx.size() + size, 3);
    }
    struct File {
        const char* name;
        Bytes data;
        // Names the reader that is run on the file directly, without the sniffing in front. It
        // still gets the data when the damage has destroyed the first bytes.
        AssetFuzzing::Reader reader;
    };
    const File files[] = {
        {"png", Testing::ReadBytes(dir / "src.png"), AssetFuzzing::Reader::JpegPng},
        {"jpeg", Testing::ReadBytes(dir / "a.jpg"), AssetFuzzing::Reader::JpegPng},
        {"bmp", Testing::ReadBytes(dir / "a.bmp"), AssetFuzzing::Reader::Bmp},
        {"tga", Testing::ReadBytes(dir / "a.tga"), AssetFuzzing::Reader::Tga},
        {"dds", Testing::ReadBytes(dir / "a.dds"), AssetFuzzing::Reader::Dds},
        {"webp lossless", Testing::ReadBytes(dir / "a.webp"), AssetFuzzing::Reader::WebP},
        {"webp lossy", Testing::ReadBytes(dir / "b.webp"), AssetFuzzing::Reader::WebP},
        {"ktx", ktx, AssetFuzzing::Reader::Ktx},
    };
    for (const File& file : files) {
        // An empty or tiny file from a tool would leave the loops below with almost nothing to do,
        // and they would pass without having tested the reader.
        ASSERT_GT(file.data.size(), 64u) << file.name;
        // Every cut of the header, and cuts through the rest: no reader reads past the end.
        for (std::size_t cut = 0; cut < file.data.size(); cut += cut < 160 ? 1 : 37) {
            // Each cut is a vector of its own and not a view into the whole file, so a read past
            // the cut also leaves the memory that belongs to it.
            const Bytes part(file.data.begin(), file.data.begin() + static_cast<std::ptrdiff_t>(cut));
            AssetFuzzing::RunReader(file.reader, part.data(), part.size());
            AssetFuzzing::RunReader(AssetFuzzing::Reader::Sniffing, part.data(), part.size());
        }
        // Every header byte set to 0xFF (huge sizes, counts, offsets), one at a time.
        for (std::size_t at = 0; at < std::min<std::size_t>(file.data.size(), 160); ++at) {
            Bytes hostile = file.data;
            hostile[at] = 0xFF;
            AssetFuzzing::RunReader(file.reader, hostile.data(), hostile.size());
            // 0x7F in the top byte of a signed field gives a huge positive number, where 0xFF
            // gives a negative one. A negative size may be refused at once, while the positive one
            // goes on to the checks against the data that is left.
            hostile[at] = 0x7F;
            AssetFuzzing::RunReader(file.reader, hostile.data(), hostile.size());
        }
    }
    // Truncated headers give nothing, by each reader.
    EXPECT_TRUE(Refused(KtxReader::Decode(Bytes(ktx.begin(), ktx.begin() + 63))));
    EXPECT_TRUE(Refused(DdsReader::Decode(Bytes(files[4].data.begin(), files[4].data.begin() + 127), 0)));
    EXPECT_FALSE(DecodeBmp(Bytes(files[2].data.begin(), files[2].data.begin() + 53)));
    EXPECT_TRUE(Refused(TgaDecoder::DecodeRaw(Bytes(files[3].data.begin(), files[3].data.begin() + 17))));
    EXPECT_TRUE(Refused(WebPReader::DecodeRgba(Bytes(files[5].data.begin(), files[5].data.begin() + 24))));
    // At 40 bytes the PNG still has its signature and its whole IHDR chunk, 33 bytes together, but
    // no complete picture data. It is therefore recognised and has to fail inside the PNG decoder.
    EXPECT_NE(DecodeImage(Bytes(files[0].data.begin(), files[0].data.begin() + 40)).error(), "");
    EXPECT_NE(DecodeImage(Bytes(files[1].data.begin(), files[1].data.begin() + 100)).error(), "");
}

}  // namespace
}  // namespace Taleweave::App
