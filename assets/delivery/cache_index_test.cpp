// The index of verified copies: what it vouches for after reading a file of its own or a
// damaged one, and what survives a save.

#include "assets/delivery/cache_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "assets/delivery/testing/temp_folder.h"
#include "platform/core/log.h"

namespace Taleweave::App {
namespace {

const std::string kHashA(32, 'a');
const std::string kHashB = "0123456789abcdef0123456789abcdef";

TEST(CacheIndex, DamagedLinesAndFilesVouchForNothing) {
    struct Case {
        const char* what;
        std::string text;
        bool vouchesA;  // for "a" of 10 bytes at 20 ns with kHashA
        bool vouchesB;  // for "b.mp4" of 0 bytes at -5 ns with kHashB
    };
    const std::string header = "taleweave cache index 1\n";
    const std::string lineA = "a 10 20 " + kHashA + "\n";
    const std::string lineB = "b.mp4 0 -5 " + kHashB + "\n";
    const Case cases[] = {
        {"two good lines", header + lineA + lineB, true, true},
        {"another header", "taleweave cache index 2\n" + lineA + lineB, false, false},
        {"no header", lineA + lineB, false, false},
        {"a last line cut short", header + lineA + lineB.substr(0, lineB.size() - 3), true, false},
        {"a field missing", header + "a 10 " + kHashA + "\n" + lineB, false, true},
        {"a field too many", header + "a 10 20 " + kHashA + " x\n" + lineB, false, true},
        {"a size that is no number", header + "a 1O 20 " + kHashA + "\n" + lineB, false, true},
        {"an upper-case digest", header + "a 10 20 " + std::string(32, 'A') + "\n" + lineB, false, true},
        {"a name with a folder", header + "x/a 10 20 " + kHashA + "\n" + lineB, false, true},
        {"zero bytes inside", header + std::string(40, '\0') + "\n" + lineB, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::TempFolder dir;
        std::ofstream(dir.Path() / std::string(CacheIndex::kFileName), std::ios::binary) << c.text;
        const CacheIndex index(dir.Path());
        EXPECT_EQ(index.Vouches("a", {10, 20}, kHashA), c.vouchesA);
        EXPECT_EQ(index.Vouches("b.mp4", {0, -5}, kHashB), c.vouchesB);
        // A different stamp or digest is never vouched for.
        EXPECT_FALSE(index.Vouches("a", {11, 20}, kHashA));
        EXPECT_FALSE(index.Vouches("a", {10, 21}, kHashA));
        EXPECT_FALSE(index.Vouches("a", {10, 20}, kHashB));
        EXPECT_FALSE(index.Changed());
    }
}

TEST(CacheIndex, SavesWhatItRecordsAndForgets) {
    Testing::TempFolder dir;
    {
        CacheIndex index(dir.Path());
        EXPECT_TRUE(index.Save());  // unchanged: nothing to write
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / std::string(CacheIndex::kFileName)));
        index.Record("a", {10, 20}, kHashA);
        index.Record("b", {1, 2}, kHashB);
        index.Record("c", {3, 4}, kHashB);
        index.Forget("b");
        index.Retain({"a", "b"});
        EXPECT_TRUE(index.Changed());
        EXPECT_TRUE(index.Save());
        EXPECT_FALSE(index.Changed());
    }
    const CacheIndex again(dir.Path());
    EXPECT_TRUE(again.Vouches("a", {10, 20}, kHashA));
    EXPECT_FALSE(again.Vouches("b", {1, 2}, kHashB));
    EXPECT_FALSE(again.Vouches("c", {3, 4}, kHashB));
    // One index for every provider on a folder while one holds it.
    const auto shared = CacheIndex::For(dir.Path());
    EXPECT_EQ(CacheIndex::For(dir.Path() / "."), shared);
}

// A FIFO or a link in place of the index is refused with one line naming it, never waited on (a
// read that waited would hang the test until its time limit); a link planted at its temporary
// name is replaced by the saved index, never written through.
TEST(CacheIndex, AFifoOrALinkIsNeitherWaitedOnNorFollowed) {
    Testing::TempFolder dir;
    const std::filesystem::path file = dir.Path() / std::string(CacheIndex::kFileName);
    const std::filesystem::path outside = dir.Path() / "outside";
    const std::string planted = "taleweave cache index 1\na 10 20 " + kHashA + "\n";
    std::ofstream(outside, std::ios::binary) << planted;
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link");
        auto sink = std::make_shared<Platform::CaptureSink>();
        Platform::Logger log(sink);
        Platform::ProcessLogBinding binding(log);
        std::filesystem::remove(file);
        if (fifo) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink(outside, file);
        }
        const CacheIndex index(dir.Path());
        EXPECT_FALSE(index.Vouches("a", {10, 20}, kHashA));
        ASSERT_EQ(sink->Count(), 1u);
        EXPECT_EQ(sink->Count(Platform::LogLevel::Warning, file.string()), 1u);
        EXPECT_EQ(sink->Count(fifo ? "not a regular file" : "a link, not followed"), 1u);
    }
    std::filesystem::remove(file);
    std::filesystem::create_symlink(outside, file.string() + ".tmp");
    CacheIndex index(dir.Path());
    index.Record("b", {1, 2}, kHashB);
    EXPECT_TRUE(index.Save());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    EXPECT_TRUE(CacheIndex(dir.Path()).Vouches("b", {1, 2}, kHashB));
    std::ifstream in(outside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), planted);
}

}  // namespace
}  // namespace Taleweave::App
