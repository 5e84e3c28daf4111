/*
 * Runs the archive against a real folder made anew for each test. Entries get there either through
 * the Save calls or as raw bytes put straight into the files, so that a test can plant damage the
 * writer would not produce. Results are then checked through the Load calls, through Unpack, or on
 * the files themselves. Several tests depend on the order of saves, since each one moves a valid
 * current entry into the single backup.
 */
#include "common/user_data_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "common/compression.h"
#include "platform/core/log.h"

namespace Taleweave::Common {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A literal passed here ends at its first NUL, and its terminator is not included.
Bytes B(std::string_view s) { return {s.begin(), s.end()}; }

class UserDataArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs going on at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("tw_usrdata_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left under the same name would bring old entries and backups into the test.
        fs::remove_all(root_);
        fs::create_directories(root_);
        archive_ = UserDataArchive(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The folder name is spelled out, so a change of kDirectoryName shows up as failures here.
    fs::path Dir() const { return root_ / "usrdata"; }
    // A file that is missing or cannot be opened gives an empty result, the same as an empty file.
    Bytes FileBytes(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Goes round the archive: it replaces the file's content with no header, check or rotation.
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a test reads it.
    void WriteRaw(const fs::path& p, const Bytes& bytes) const {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path root_;
    UserDataArchive archive_;
};

TEST_F(UserDataArchiveTest, PackWritesTheTwelveByteHeaderAndRawDeflate) {
    const Bytes packed = UserDataArchive::Pack(B("hello"));
    ASSERT_GE(packed.size(), 12u);
    // The top byte is widened to unsigned before its shift, because as an int a byte of 0x80 or
    // more would reach the sign bit.
    const auto le = [&](std::size_t at) {
        return static_cast<std::uint32_t>(packed[at] | (packed[at + 1] << 8) | (packed[at + 2] << 16) |
                                          (static_cast<std::uint32_t>(packed[at + 3]) << 24));
    };
    EXPECT_EQ(le(0), packed.size() - 12);
    EXPECT_EQ(le(4), 5u);
    EXPECT_EQ(le(8), 0x3610A686u);  // CRC-32 of "hello"
    // The limit of 100 is well above the five bytes expected, so surplus output would show in the
    // comparison.
    const auto inflated = Inflate(std::span(packed).subspan(12), DeflateFormat::Raw, 100);
    EXPECT_EQ(inflated.bytes, B("hello"));
    EXPECT_EQ(UserDataArchive::Unpack(packed), B("hello"));

    const Bytes empty = UserDataArchive::Pack({});
    EXPECT_EQ(empty[8] | empty[9] | empty[10] | empty[11], 0);  // CRC of no bytes is 0
}

// An entry with no content must come back as a present but empty value, since an absent one means
// the load failed.
TEST_F(UserDataArchiveTest, ZeroBytesAreDataNotNone) {
    ASSERT_TRUE(archive_.SaveBytes("x", {}));
    EXPECT_EQ(archive_.LoadBytes("x"), Bytes{});
    EXPECT_EQ(archive_.LoadString("x"), "");
    ASSERT_TRUE(archive_.SaveString("t", ""));
    EXPECT_EQ(archive_.LoadString("t"), "");
}

TEST_F(UserDataArchiveTest, EachSaveRotatesTheValidCurrentVersionIntoTheBackup) {
    ASSERT_TRUE(archive_.SaveString("x", "one"));
    // The first save finds no current version to rotate, so no backup appears.
    EXPECT_FALSE(fs::exists(Dir() / "x.backup"));
    ASSERT_TRUE(archive_.SaveString("x", "two"));
    EXPECT_EQ(UserDataArchive::Unpack(FileBytes(Dir() / "x")), B("two"));
    EXPECT_EQ(UserDataArchive::Unpack(FileBytes(Dir() / "x.backup")), B("one"));
    ASSERT_TRUE(archive_.SaveString("x", "three"));
    // Only one older version is kept: the third save puts "two" over "one".
    EXPECT_EQ(UserDataArchive::Unpack(FileBytes(Dir() / "x.backup")), B("two"));
    EXPECT_EQ(archive_.LoadString("x"), "three");
    EXPECT_FALSE(fs::exists(Dir() / "x.tmp"));
    EXPECT_FALSE(fs::exists(Dir() / "x.backup.tmp"));
}

// The entry holds "newer" and the backup "good", so the text returned tells which file was read.
TEST_F(UserDataArchiveTest, DamagedEntriesFallBackToTheBackup) {
    ASSERT_TRUE(archive_.SaveString("x", "good"));
    ASSERT_TRUE(archive_.SaveString("x", "newer"));
    const Bytes valid = FileBytes(Dir() / "x");

    Bytes badCrc = valid;
    badCrc[8] ^= 1;
    Bytes longN = valid;
    // N now claims one byte more than follows the header.
    longN[0] = static_cast<std::uint8_t>(longN[0] + 1);
    Bytes negativeN = valid;
    // Byte 3 is the top byte of N, so 0x80 sets the sign and N reads as negative. Byte 7 does the
    // same for L below.
    negativeN[3] = 0x80;
    Bytes negativeL = valid;
    negativeL[7] = 0x80;
    Bytes longerThanL = valid;
    // L drops from 5 to 4 while the stream still gives the five bytes of "newer".
    longerThanL[4] = static_cast<std::uint8_t>(longerThanL[4] - 1);
    Bytes badDeflate = valid;
    // The first three bits, all ones, announce a block of type 3, which DEFLATE reserves as
    // invalid.
    for (std::size_t i = 12; i < badDeflate.size(); ++i) badDeflate[i] = 0xFF;
    const Bytes damaged[] = {
        badCrc, longN, negativeN, negativeL, longerThanL, badDeflate, Bytes(valid.begin(), valid.begin() + 11),
        Bytes{}};
    for (const Bytes& file : damaged) {
        // Loading writes nothing, so the backup stays good from one damaged form to the next.
        WriteRaw(Dir() / "x", file);
        EXPECT_EQ(archive_.LoadString("x"), "good");
    }
    // With the backup damaged too, nothing.
    WriteRaw(Dir() / "x.backup", badCrc);
    EXPECT_EQ(archive_.LoadBytes("x"), std::nullopt);
}

TEST_F(UserDataArchiveTest, ExtraBytesAndShortDataFollowTheFormat) {
    Bytes file = UserDataArchive::Pack(B("abc"));
    file.push_back(0x55);
    file.push_back(0x66);
    WriteRaw(Dir() / "extra", file);
    // Unpack inflates just the N bytes the header names, so the two bytes after them are ignored.
    EXPECT_EQ(archive_.LoadString("extra"), "abc");

    // Inflated data shorter than L leaves zeros; the CRC covers them.
    Bytes shortData = UserDataArchive::Pack(B("abc"));
    // L goes from 3 to 6 while the stream still gives 3 bytes, which leaves a tail of 3 zeros. The
    // stored CRC has to be redone over all six.
    shortData[4] = 6;
    const Bytes padded = {'a', 'b', 'c', 0, 0, 0};
    const std::uint32_t crc = Crc32(padded);
    for (int i = 0; i < 4; ++i) shortData[8 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    WriteRaw(Dir() / "short", shortData);
    EXPECT_EQ(archive_.LoadBytes("short"), padded);

    // A claimed length far beyond the data is refused without allocating it.
    Bytes huge = UserDataArchive::Pack(B("abc"));
    // With the next line this makes L 0x7FFFFFFF: still positive as an int32, so it is the
    // kMaxEntryBytes limit that refuses it and not the sign check.
    huge[4] = huge[5] = huge[6] = 0xFF;
    huge[7] = 0x7F;
    WriteRaw(Dir() / "huge", huge);
    EXPECT_EQ(archive_.LoadBytes("huge"), std::nullopt);
}

// An entry longer than its DEFLATE stream could inflate to is refused before its length is
// allocated, also when its CRC is that of the zeros that would pad it; what the writer makes,
// at the best ratio DEFLATE reaches, still reads.
TEST_F(UserDataArchiveTest, AnEntryLongerThanItsStreamCouldGiveIsRefused) {
    // 19 bytes: N 7 (an empty final block, then bytes past the stream), L 224 MiB of zeros.
    constexpr std::size_t kClaimed = std::size_t{224} << 20;
    // The CRC matches the padded result, and 224 MiB is under the 256 MiB limit, so neither of
    // those checks can be what refuses the entry. The ratio does: 7 x 1032 is 7224 bytes.
    const std::uint32_t zerosCrc = Crc32WithZeroTail({}, kClaimed);
    Bytes small = {7, 0, 0, 0};
    for (int i = 0; i < 4; ++i) small.push_back(static_cast<std::uint8_t>(kClaimed >> (8 * i)));
    for (int i = 0; i < 4; ++i) small.push_back(static_cast<std::uint8_t>(zerosCrc >> (8 * i)));
    small.insert(small.end(), {0x03, 0x00, 1, 2, 3, 4, 5});
    ASSERT_EQ(small.size(), 19u);
    EXPECT_EQ(UserDataArchive::Unpack(small), std::nullopt);

    // Zeros compress close to the limit: 8388608 bytes pass only if the stream has at least 8129
    // bytes.
    const Bytes zeros(std::size_t{8} << 20, 0);
    const Bytes packed = UserDataArchive::Pack(zeros);
    EXPECT_EQ(UserDataArchive::Unpack(packed), zeros);
    // And short data padded with zeros within that bound, as the format allows.
    Bytes padded = UserDataArchive::Pack(B("abc"));
    // Exactly the bound, which passes because Unpack refuses only what is greater. A stream of 5
    // bytes would give 5160.
    const std::size_t length = (padded.size() - 12) * 1032;
    for (int i = 0; i < 4; ++i) padded[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    const std::uint32_t crc = Crc32WithZeroTail(B("abc"), length - 3);
    for (int i = 0; i < 4; ++i) padded[8 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    const auto unpacked = UserDataArchive::Unpack(padded);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->size(), length);
}

TEST_F(UserDataArchiveTest, SavingOverADamagedEntryKeepsTheBackup) {
    ASSERT_TRUE(archive_.SaveString("x", "first"));
    ASSERT_TRUE(archive_.SaveString("x", "second"));
    WriteRaw(Dir() / "x", B("garbage garbage"));
    const Bytes backup = FileBytes(Dir() / "x.backup");
    for (int i = 0; i < 3; ++i) {
        // Damaged again in each round, since the save before left a valid "third" that would
        // otherwise be rotated into the backup. The text is longer than a header, so it is read as
        // one: "age " becomes an L of about 543 million, over the limit.
        WriteRaw(Dir() / "x", B("garbage garbage"));
        ASSERT_TRUE(archive_.SaveString("x", "third"));
        EXPECT_EQ(FileBytes(Dir() / "x.backup"), backup);
    }
    EXPECT_EQ(archive_.LoadString("x"), "third");
}

TEST_F(UserDataArchiveTest, OnlyTheBackupLeft) {
    WriteRaw(Dir() / "x.backup", UserDataArchive::Pack(B("saved")));
    EXPECT_EQ(archive_.LoadString("x"), "saved");
    ASSERT_TRUE(archive_.SaveString("x", "new"));
    // With no current entry there is nothing to rotate, so the save leaves the old backup alone.
    EXPECT_EQ(UserDataArchive::Unpack(FileBytes(Dir() / "x.backup")), B("saved"));
    EXPECT_EQ(archive_.LoadString("x"), "new");
}

TEST_F(UserDataArchiveTest, SubdirectoriesAreCreatedOnFirstSave) {
    ASSERT_TRUE(archive_.SaveString("en/save.data", "s1"));
    EXPECT_TRUE(fs::is_regular_file(Dir() / "en" / "save.data"));
    ASSERT_TRUE(archive_.SaveString("en/save.data", "s2"));
    // The suffix is added to the whole file name and does not replace ".data".
    EXPECT_TRUE(fs::is_regular_file(Dir() / "en" / "save.data.backup"));
    EXPECT_EQ(archive_.LoadString("en/save.data"), "s2");
}

// A FIFO or a link in place of an entry (the save) is refused with one line naming it, never
// waited on (a read that waited would hang the test until its time limit), and the backup is
// read; the next save puts a file in its place and leaves the backup and the link's target.
TEST_F(UserDataArchiveTest, AFifoOrALinkInPlaceOfAnEntryIsRefusedInOneLine) {
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    Platform::ProcessLogBinding binding(log);
    const fs::path entry = Dir() / "en" / "save.data";
    const fs::path outside = root_ / "outside";
    // The link's target is a valid entry, so a read that followed the link would return "planted"
    // instead of "saved".
    WriteRaw(outside, UserDataArchive::Pack(B("planted")));
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link");
        WriteRaw(Dir() / "en" / "save.data.backup", UserDataArchive::Pack(B("saved")));
        // In the second round this removes the regular file that the first round's save left, as
        // the link cannot be created over it.
        fs::remove(entry);
        if (fifo) {
            ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
        } else {
            fs::create_symlink(outside, entry);
        }
        // Cleared just before the load, so the count covers that one read. The valid backup adds
        // no line of its own.
        sink->Clear();
        EXPECT_EQ(archive_.LoadString("en/save.data"), "saved");
        ASSERT_EQ(sink->Count(), 1u);
        EXPECT_EQ(sink->Count(Platform::LogLevel::Warning, entry.string()), 1u);
        EXPECT_EQ(sink->Count(fifo ? "not a regular file" : "a link, not followed"), 1u);

        // The save also reads the entry before rotating it. That read is refused, so the backup
        // keeps "saved", and the rename then replaces the FIFO or the link itself.
        ASSERT_TRUE(archive_.SaveString("en/save.data", "new"));
        // symlink_status does not follow links, so a link left in place would fail here even
        // though its target is a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
        EXPECT_EQ(archive_.LoadString("en/save.data"), "new");
        EXPECT_EQ(UserDataArchive::Unpack(FileBytes(Dir() / "en" / "save.data.backup")), B("saved"));
        EXPECT_EQ(UserDataArchive::Unpack(FileBytes(outside)), B("planted"));
    }
}

TEST_F(UserDataArchiveTest, NamesThatWouldLeaveTheFolderAreRefused) {
    // The last name is given its length, as the view would otherwise end at the NUL and become the
    // plain name "a".
    const std::string_view refused[] = {
        "",
        "/etc/passwd",
        "../x",
        "a/../../x",
        "a/..",
        "..",
        ".",
        "a/./b",
        "a//b",
        "a/",
        "/",
        "a\\..\\b",
        std::string_view("a\0b", 3),
    };
    // The shared temporary folder may hold another program's "x"; only a new one would be ours.
    const bool outsideBefore = fs::exists(root_.parent_path() / "x");
    for (const auto name : refused) {
        EXPECT_FALSE(archive_.SaveString(name, "x")) << name;
        EXPECT_FALSE(archive_.LoadString(name)) << name;
        EXPECT_FALSE(archive_.EntryPath(name)) << name;
    }
    // This is where "../x" and "a/../../x" would land if they were joined to the entry folder.
    EXPECT_FALSE(fs::exists(root_ / "x"));
    if (!outsideBefore) {
        EXPECT_FALSE(fs::exists(root_.parent_path() / "x"));
    }
    EXPECT_EQ(archive_.EntryPath("en/save.data"), Dir() / "en" / "save.data");
}

TEST_F(UserDataArchiveTest, WithoutADataDirectoryNothingIsReadOrWritten) {
    // Its path is empty, so EntryPath gives none and both loads and saves stop before touching the
    // disk.
    const UserDataArchive none;
    EXPECT_FALSE(none.SaveString("x", "y"));
    EXPECT_FALSE(none.LoadString("x"));
    EXPECT_FALSE(none.EntryPath("x"));
    EXPECT_EQ(none.DirectoryPath(), fs::path());
}

TEST_F(UserDataArchiveTest, AFailingWriteNeverLosesTheLastGoodCopy) {
    ASSERT_TRUE(archive_.SaveString("x", "one"));
    ASSERT_TRUE(archive_.SaveString("x", "two"));
    const Bytes current = FileBytes(Dir() / "x");
    const Bytes backup = FileBytes(Dir() / "x.backup");

    // The new file cannot be written: a folder stands where its temporary file goes.
    fs::create_directories(Dir() / "x.tmp" / "blocker");
    // The folder at "x.tmp" is not empty, so the cleanup after the failed write cannot remove it,
    // and the test has to.
    EXPECT_FALSE(archive_.SaveString("x", "three"));
    EXPECT_EQ(FileBytes(Dir() / "x"), current);
    EXPECT_EQ(FileBytes(Dir() / "x.backup"), backup);
    EXPECT_EQ(archive_.LoadString("x"), "two");
    fs::remove_all(Dir() / "x.tmp");

    // The backup cannot be rotated: nothing changes, the new data is not written.
    fs::create_directories(Dir() / "x.backup.tmp" / "blocker");
    // By now the new data is already in "x.tmp". The failed rotation must delete that file and
    // stop before the entry is replaced.
    EXPECT_FALSE(archive_.SaveString("x", "three"));
    EXPECT_EQ(FileBytes(Dir() / "x"), current);
    EXPECT_EQ(FileBytes(Dir() / "x.backup"), backup);
    EXPECT_FALSE(fs::exists(Dir() / "x.tmp"));
    fs::remove_all(Dir() / "x.backup.tmp");

    // The entry itself cannot be replaced (a folder stands in its place): the backup stays.
    fs::remove(Dir() / "x");
    fs::create_directories(Dir() / "x" / "blocker");
    // A folder is no valid current version, so the rotation is skipped, and a file cannot be
    // renamed over a folder.
    EXPECT_FALSE(archive_.SaveString("x", "three"));
    EXPECT_EQ(FileBytes(Dir() / "x.backup"), backup);
    EXPECT_EQ(archive_.LoadString("x"), "one");

    fs::remove_all(Dir() / "x");
    // Once the obstacle is gone a save works again, so the failures before it leave nothing that
    // blocks the entry.
    ASSERT_TRUE(archive_.SaveString("x", "four"));
    EXPECT_EQ(archive_.LoadString("x"), "four");
}

TEST_F(UserDataArchiveTest, LoadStringRepairsMalformedText) {
    // The literal is split because "\xFFb" would take the b as another hex digit. 0xFF occurs
    // nowhere in valid UTF-8; SaveBytes stores it unchanged, and the repair happens on loading as
    // text.
    ASSERT_TRUE(archive_.SaveBytes("t", B("a\xFF"
                                          "b")));
    EXPECT_EQ(archive_.LoadString("t"),
              "a\xEF\xBF\xBD"
              "b");
}

}  // namespace
}  // namespace Taleweave::Common
