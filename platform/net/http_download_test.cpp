// The file a body goes to: the network's small pieces reach it in whole pieces of
// HttpBodyFile::kPieceBytes, the last one when it is kept, every byte in its order.

#include "platform/net/http_download.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Taleweave::Platform {
namespace {

namespace fs = std::filesystem;

TEST(HttpBodyFile, WritesTheBodyInWholePieces) {
    const fs::path folder = fs::temp_directory_path() / ("tw-body-file-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    constexpr std::size_t kPiece = HttpBodyFile::kPieceBytes;
    // Pieces as the network hands them over (16 KiB), then one larger than a whole piece.
    const struct {
        std::size_t writeBytes;
        int writes;
    } cases[] = {{16 * 1024, 40}, {kPiece * 2 + 1000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writeBytes);
        const fs::path path = folder / "body";
        auto file = HttpBodyFile::Create(path);
        ASSERT_TRUE(file);
        std::vector<std::uint8_t> expected;
        for (int i = 0; i < c.writes; ++i) {
            std::vector<std::uint8_t> piece(c.writeBytes);
            for (std::size_t b = 0; b < piece.size(); ++b) piece[b] = static_cast<std::uint8_t>(b * 7 + i);
            ASSERT_TRUE(file->Write(piece));
            expected.insert(expected.end(), piece.begin(), piece.end());
            // On the device: the whole pieces taken so far, never a part of one.
            EXPECT_EQ(fs::file_size(path), expected.size() / kPiece * kPiece);
        }
        EXPECT_EQ(file->Size(), expected.size());
        ASSERT_TRUE(file->Keep());
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> kept{std::istreambuf_iterator<char>(in), {}};
        EXPECT_TRUE(kept == expected);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace Taleweave::Platform
