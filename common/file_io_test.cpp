// Whole-file writes: a link planted at a temporary or final name is replaced, never written
// through; a directory in the way fails the write; stamps follow rewrites. Whole-file reads
// say why they fail.

#include "common/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "common/result.h"
#include "common/user_data_archive.h"

namespace Taleweave::Common {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view s) { return {s.begin(), s.end()}; }

// A file that cannot be opened reads as empty text, so a comparison with non-empty text also
// proves that the file is there.
std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // folders; the removal below clears what an earlier run with the same id left behind.
        root_ = fs::temp_directory_path() / ("tw_file_io_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        // Every planted link points here. A writer that followed one would change this text.
        std::ofstream(root_ / "victim") << "precious";
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(FileIoTest, PlantedLinksAreReplacedNeverWrittenThrough) {
    const UserDataArchive archive(root_);
    struct Case {
        const char* what;
        fs::path target;  // the file the writer is asked for
        fs::path link;    // where the link to the victim is planted
        // Called only inside the loop, after the link is planted; building the table writes
        // nothing.
        std::function<bool()> write;
        // Empty for the archive case: the entry is not compared as raw bytes but loaded back
        // through the archive after the loop.
        std::string expected;  // what `target` holds afterwards
    };
    const fs::path data = root_ / "data";
    const fs::path usr = root_ / "usrdata";
    fs::create_directories(usr);
    const Bytes fresh = B("fresh");
    const Case cases[] = {
        {"durable write over a link", data / "a", data / "a", [&] { return WriteWholeFileDurable(data / "a", fresh); },
         "fresh"},
        {"deferred write over a link", data / "b", data / "b",
         [&] { return WriteNewFile(data / "b", fresh, Durability::Deferred); }, "fresh"},
        {"link at the temporary name", data / "c", data / "c.tmp",
         [&] { return ReplaceFileAtomically(data / "c", fresh); }, "fresh"},
        {"link at the final name", data / "d", data / "d", [&] { return ReplaceFileAtomically(data / "d", fresh); },
         "fresh"},
        {"deferred replace, link at the temporary name", data / "e", data / "e_",
         [&] { return ReplaceFileAtomically(data / "e", fresh, "_", Durability::Deferred); }, "fresh"},
        {"archive save, link at its temporary name", usr / "s", usr / "s.tmp",
         [&] { return archive.SaveBytes("s", fresh); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Most links lead to an existing file, so a writer that merely opened the name would
        // succeed and spoil the victim, not fail.
        fs::create_symlink(root_ / "victim", c.link);
        EXPECT_TRUE(c.write());
        EXPECT_EQ(Text(root_ / "victim"), "precious");
        EXPECT_FALSE(fs::is_symlink(c.target));
        // symlink_status does not follow links. After a replace the temporary name is gone, and
        // after a direct write it holds a regular file; both pass, but a link that is still there
        // does not.
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.link)) && fs::is_symlink(fs::symlink_status(c.link)));
        if (!c.expected.empty()) {
            EXPECT_EQ(Text(c.target), c.expected);
        }
    }
    EXPECT_EQ(archive.LoadBytes("s"), fresh);
    // A backup made through a planted link at its temporary name lands beside the entry too.
    fs::create_symlink(root_ / "victim", usr / "s.backup.tmp");
    // The entry exists by now, so this save has an older version to back up, which is what brings
    // the backup's temporary name into play.
    EXPECT_TRUE(archive.SaveBytes("s", B("newer")));
    EXPECT_EQ(Text(root_ / "victim"), "precious");
    // Renaming the planted link into place would leave the backup itself as a link to the victim.
    EXPECT_FALSE(fs::is_symlink(usr / "s.backup"));
    EXPECT_EQ(archive.LoadBytes("s"), B("newer"));
}

TEST_F(FileIoTest, ADirectoryInTheWayFailsTheWriteAndStays) {
    // The inner folder makes the directory non-empty, and its survival shows that nothing was
    // cleared away to make room.
    fs::create_directories(root_ / "data" / "x" / "inner");
    EXPECT_FALSE(WriteWholeFileDurable(root_ / "data" / "x", B("data")));
    EXPECT_TRUE(fs::is_directory(root_ / "data" / "x" / "inner"));
    fs::create_directories(root_ / "data" / "y.tmp" / "inner");
    // Here the directory blocks the temporary name, so the write fails before the rename and no
    // target appears. The clean-up after the failure uses unlink, which leaves a directory alone.
    EXPECT_FALSE(ReplaceFileAtomically(root_ / "data" / "y", B("data")));
    EXPECT_FALSE(fs::exists(root_ / "data" / "y"));
    EXPECT_TRUE(fs::is_directory(root_ / "data" / "y.tmp" / "inner"));
}

TEST_F(FileIoTest, StampsFollowRewritesAndDeferredWritesReadBack) {
    const fs::path file = root_ / "data" / "f";
    ASSERT_TRUE(ReplaceFileAtomically(file, B("one"), ".tmp", Durability::Deferred));
    // The missing name must be skipped without trouble, as WaitForWriteback passes over files it
    // cannot open.
    const fs::path files[] = {file, root_ / "data" / "missing"};
    WaitForWriteback(files);
    EXPECT_EQ(Text(file), "one");
    const auto first = StampOf(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 3u);
    ASSERT_TRUE(ReplaceFileAtomically(file, B("three"), ".tmp"));
    const auto second = StampOf(file);
    ASSERT_TRUE(second);
    // The sizes 3 and 5 differ, so the stamps differ even when both writes fall within one tick of
    // the file system's clock.
    EXPECT_NE(*first, *second);
    EXPECT_EQ(second->size, 5u);
    EXPECT_FALSE(StampOf(root_ / "data" / "missing"));
    EXPECT_FALSE(StampOf(root_ / "data"));  // not a regular file
    fs::create_symlink(file, root_ / "data" / "link");
    // The link's target has a stamp, but the link is examined itself and gets none.
    EXPECT_FALSE(StampOf(root_ / "data" / "link"));
}

// A read gives the bytes or why not: the system's reason where the system refused, the
// reader's own where it refused; only a file that need not be there reads as none when missing.
TEST_F(FileIoTest, AReadThatFailsSaysWhy) {
    const fs::path data = root_ / "data";
    std::ofstream(data / "file") << "12345";
    // Asserted, because without the FIFO its case below would fail for the wrong reason.
    ASSERT_EQ(::mkfifo((data / "fifo").c_str(), 0600), 0);
    fs::create_symlink(data / "file", data / "link");
    struct Case {
        const char* what;
        fs::path path;
        Links links;
        std::string reason;  // empty: read
    };
    const Case cases[] = {
        {"a file", data / "file", Links::Follow, ""},
        {"nothing there", data / "missing", Links::Follow, "No such file or directory"},
        {"a folder", data, Links::Follow, "Is a directory"},
        {"below a file", data / "file" / "x", Links::Follow, "Not a directory"},
        {"a FIFO", data / "fifo", Links::Follow, "not a regular file"},
        {"a link, refused", data / "link", Links::Refuse, "a link, not followed"},
        {"a link, followed", data / "link", Links::Follow, ""},
        {"too large", data / "file", Links::Follow, "larger than 4 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file holds 5 bytes: a limit of 4 refuses it, while 100 lets every other case get
        // past the size check.
        const std::uint64_t max = std::string_view(c.what) == "too large" ? 4 : 100;
        const Result<Bytes> read = ReadWholeFile(c.path, max, c.links);
        // A successful read must have an empty error text, so this one comparison covers both
        // outcomes.
        EXPECT_EQ(read.error(), c.reason);
        if (c.reason.empty()) {
            EXPECT_EQ(read.value(), B("12345"));
        }
        const auto present = ReadFileIfPresent(c.path, max, c.links);
        // Only this reason turns into success with nothing inside: the outer result holds, the
        // inner optional is empty. A path below a regular file is also absent, yet it stays an
        // error.
        if (c.reason == "No such file or directory") {
            ASSERT_TRUE(present);
            EXPECT_FALSE(*present);
        } else {
            // In all other cases both readers must agree, either on the same reason or on the
            // empty text of a successful read.
            EXPECT_EQ(present.error(), c.reason);
        }
    }
}

}  // namespace
}  // namespace Taleweave::Common
