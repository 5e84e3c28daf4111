/*
 * Tests PNG writing and reading on real files in a temporary directory made for each test. A
 * generated gradient is written and read back to compare pixels and row order. The refusal tests
 * use bad images, unreadable paths, a truncated file and a header patched by hand, and they check
 * the error text.
 */
#include "platform/host/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace Taleweave::Platform {
namespace {

// SetUp and TearDown run around each test. The process id and the test name in the directory name
// keep tests apart when they run in parallel.
class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tw_png_test_" + std::to_string(getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

// Red depends on the column, green on the row, and blue and alpha mix in the position, so swapped
// rows, columns or channels are noticed. The casts wrap at 256: column 7 has red 280 - 256 = 24.
PixelImage Gradient(int width, int height) {
    PixelImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.rgba.push_back(static_cast<uint8_t>(x * 40));
            image.rgba.push_back(static_cast<uint8_t>(y * 40));
            image.rgba.push_back(static_cast<uint8_t>(x + y));
            image.rgba.push_back(static_cast<uint8_t>(255 - x));
        }
    }
    return image;
}

TEST_F(PngFileTest, RoundTripKeepsEveryPixelAndRowOrder) {
    const PixelImage image = Gradient(5, 3);
    ASSERT_EQ(WritePng(Path("a.png"), image), "");
    const Result<PixelImage> read = ReadPng(Path("a.png"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->width, 5);
    EXPECT_EQ(read->height, 3);
    EXPECT_EQ(read->rgba, image.rgba);
    // The last pixel, at byte (2 * 5 + 4) * 4 = 56: red 4 * 40, green 2 * 40, blue 4 + 2, alpha
    // 255 - 4.
    EXPECT_EQ(read->At(4, 2), (std::array<uint8_t, 4>{160, 80, 6, 251}));
}

TEST_F(PngFileTest, BadImagesAndFilesGiveErrors) {
    PixelImage empty;
    EXPECT_NE(WritePng(Path("e.png"), empty), "");
    PixelImage wrongSize = Gradient(4, 4);
    // Leaves 63 bytes where a 4 x 4 image needs 64.
    wrongSize.rgba.pop_back();
    EXPECT_NE(WritePng(Path("w.png"), wrongSize), "");
    EXPECT_NE(WritePng((dir_ / "missing" / "x.png").string(), Gradient(2, 2)), "");

    // Each refusal names the file and says why: the system's reason where the system refused.
    std::ofstream(Path("text.png")) << "not a png at all";
    ASSERT_EQ(WritePng(Path("full.png"), Gradient(64, 64)), "");
    const auto size = std::filesystem::file_size(Path("full.png"));
    // The signature and header survive the cut, so the failure comes from decoding the pixels and
    // not from the earlier checks.
    std::filesystem::resize_file(Path("full.png"), size * 2 / 3);  // a real file cut in its pixels
    const std::pair<std::string, std::string> cases[] = {
        {Path("none.png"), "No such file or directory"},
        {dir_.string(), "Is a directory"},
        {Path("text.png"), "the data is not a PNG image"},
        {Path("full.png"), "the PNG image cannot be decoded: "},
    };
    for (const auto& [path, reason] : cases) {
        const std::string error = "cannot read " + path + ": " + reason;
        EXPECT_EQ(ReadPng(path).error().substr(0, error.size()), error);
    }
}

TEST_F(PngFileTest, RefusesHugeDimensionsBeforeDecoding) {
    ASSERT_EQ(WritePng(Path("big.png"), Gradient(1, 1)), "");
    // Claim a width of 100000 in the header (IHDR data starts at byte 16) with a valid CRC, so
    // that only the size check stands between the file and a 40 GB buffer.
    std::fstream file(Path("big.png"), std::ios::in | std::ios::out | std::ios::binary);
    // The 4-byte chunk type and the 13 bytes of IHDR data, which is what the chunk's CRC covers.
    // They start at byte 12, after the 8-byte signature and the 4-byte length.
    unsigned char chunk[17];
    file.seekg(12);
    file.read(reinterpret_cast<char*>(chunk), sizeof(chunk));
    // 100000 is 0x000186A0, stored with the high byte first as PNG requires. It goes in at chunk +
    // 4, just past the type.
    const unsigned char width[4] = {0x00, 0x01, 0x86, 0xA0};
    std::memcpy(chunk + 4, width, 4);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk, sizeof(chunk));
    const unsigned char crcBytes[4] = {static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                       static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
    // Returns to the start of the chunk; a file stream also needs a seek between reading and
    // writing. The new CRC then lands right after the 17 bytes, over the old one.
    file.seekp(12);
    file.write(reinterpret_cast<const char*>(chunk), sizeof(chunk));
    file.write(reinterpret_cast<const char*>(crcBytes), 4);
    // Flushes the patch to disk before ReadPng opens the file.
    file.close();
    const std::string error = ReadPng(Path("big.png")).error();
    EXPECT_NE(error.find("100000x1 is out of range"), std::string::npos) << error;
}

}  // namespace
}  // namespace Taleweave::Platform
