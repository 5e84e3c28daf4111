/*
 * Drives PersistentSettings through real files in a fresh folder per test and reads the outcome
 * from three places: the getters, the file system and the log lines kept by the fixture's sink.
 * The constructor does the load, so a second object on the same path shows what Save wrote, as a
 * restart would. Unusable files are put in place before an object is built, and the load must then
 * leave exactly one warning.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "platform/core/log.h"
#include "platform/core/persistent_settings.h"

namespace Taleweave::Platform {
namespace {
namespace fs = std::filesystem;

// The settings file's own folder does not exist at first, so Save has to make it unless the test
// does.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        std::string pattern = (fs::path(::testing::TempDir()) / "tw-settings-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        file_ = dir_ / "config" / "settings.json";
    }
    ~SettingsTest() override { fs::remove_all(dir_); }

    void WriteRaw(const std::string& bytes) {
        fs::create_directories(file_.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a test loads it.
        std::ofstream(file_, std::ios::binary) << bytes;
    }

    fs::path dir_, file_;
    // Declared before log_, which is built from it: members are initialised in this order.
    std::shared_ptr<CaptureSink> sink_ = std::make_shared<CaptureSink>();
    Logger log_{sink_};
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
    {
        PersistentSettings s(file_, log_);
        EXPECT_FALSE(s.HasKey("ep_count"));
        EXPECT_EQ(s.GetInt("ep_count", -1), -1);
        s.SetInt("ep_count", 12);
        s.SetInt("min", INT_MIN);
        s.SetInt("max", INT_MAX);
        // JSON has no NaN or infinity, and 0.1f needs enough digits to read back as the same
        // float; the round trip must not lose any of the three.
        s.SetFloat("volume", 0.1f);
        s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s.SetFloat("inf", -std::numeric_limits<float>::infinity());
        s.SetString("uuid", "0123abcd");
        s.SetString("quote \"key\"", "l\u00e4ngere Zeile\n\u3042");
        s.SetString("gone", "x");
        s.DeleteKey("gone");
        ASSERT_TRUE(s.Save());
    }
    PersistentSettings again(file_, log_);
    EXPECT_EQ(again.GetInt("ep_count"), 12);
    EXPECT_EQ(again.GetInt("min"), INT_MIN);
    EXPECT_EQ(again.GetInt("max"), INT_MAX);
    EXPECT_EQ(again.GetFloat("volume"), 0.1f);  // exactly the same float
    EXPECT_TRUE(std::isnan(again.GetFloat("nan")));
    EXPECT_EQ(again.GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(again.GetString("uuid"), "0123abcd");
    EXPECT_EQ(again.GetString("quote \"key\""), "l\u00e4ngere Zeile\n\u3042");
    EXPECT_FALSE(again.HasKey("gone"));
    // Also covers the first load above: a missing file logs nothing.
    EXPECT_EQ(sink_->Entries().size(), 0u);

    // A value read as another type gives the fallback; setting replaces the type.
    EXPECT_EQ(again.GetInt("volume", 7), 7);
    EXPECT_EQ(again.GetString("ep_count", "none"), "none");
    again.SetString("ep_count", "twelve");
    EXPECT_EQ(again.GetInt("ep_count", -1), -1);
    EXPECT_EQ(again.GetString("ep_count"), "twelve");
}

TEST_F(SettingsTest, SaveIsAtomicAndPrivate) {
    PersistentSettings s(file_, log_);
    s.SetString("guid", "secret-ish");
    ASSERT_TRUE(s.Save());
    struct stat st {};
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
    s.SetString("guid", "changed");
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(PersistentSettings(file_, log_).GetString("guid"), "changed");
}

TEST_F(SettingsTest, DamagedFileGivesDefaultsAndOneLogLine) {
    // From bytes that are no JSON, over a wrong top level, version or values, to single entries: a
    // fraction or 99999999999 as an int, 1e300 as a float, two types at once, an unknown type.
    // Last come nesting 5000 deep and one byte over the size limit. The explicit length keeps the
    // NUL at the start of the fourth case, which would otherwise end the string.
    const std::string cases[] = {
        "",
        "{",
        "not json at all",
        std::string("\0\xff\xfe garbage", 12),
        "[1, 2, 3]",
        R"({"version": 2, "values": {}})",
        R"({"version": 1})",
        R"({"version": 1, "values": []})",
        R"({"version": 1, "values": {"a": 5}})",
        R"({"version": 1, "values": {"a": {"int": 1.5}}})",
        R"({"version": 1, "values": {"a": {"int": 99999999999}}})",
        R"({"version": 1, "values": {"a": {"float": "fast"}}})",
        R"({"version": 1, "values": {"a": {"float": 1e300}}})",
        R"({"version": 1, "values": {"a": {"string": 3}}})",
        R"({"version": 1, "values": {"a": {"int": 1, "string": "x"}}})",
        R"({"version": 1, "values": {"ok": {"int": 1}, "a": {"bool": true}}})",
        R"({"version": 1, "values": {"a": {"string": "x"}}, "deep": )" + std::string(5000, '[') +
            std::string(5000, ']') + "}",
        std::string(PersistentSettings::kMaxFileBytes + 1, ' '),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 60));
        sink_->Clear();
        WriteRaw(bytes);
        PersistentSettings s(file_, log_);
        EXPECT_FALSE(s.HasKey("a"));
        EXPECT_FALSE(s.HasKey("ok"));  // no half-read file
        EXPECT_EQ(s.GetInt("a", 42), 42);
        ASSERT_EQ(sink_->Entries().size(), 1u);
        EXPECT_EQ(sink_->Entries()[0].level, LogLevel::Warning);
        // The next save replaces the damaged file.
        s.SetInt("a", 1);
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(PersistentSettings(file_, log_).GetInt("a"), 1);
    }
}

TEST_F(SettingsTest, UnreadablePathAndFailedSave) {
    fs::create_directories(file_);  // a folder where the file should be
    PersistentSettings s(file_, log_);
    EXPECT_EQ(sink_->Count(LogLevel::Warning, "could not be read"), 1u);
    s.SetInt("a", 1);
    // The folder in the way cannot be replaced by a file; Save reports this by its result and one
    // error line.
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(sink_->Count(LogLevel::Error, "could not be saved"), 1u);

    // A folder that cannot be made.
    sink_->Clear();
    const fs::path blocker = dir_ / "blocker";
    std::ofstream(blocker) << "x";
    // blocker is a plain file, so nothing can lie beneath it. The load counts this as a failed
    // read, not as a missing file, hence the one warning checked below.
    PersistentSettings t(blocker / "settings.json", log_);
    EXPECT_FALSE(t.Save());
    EXPECT_EQ(sink_->Count(LogLevel::Error, "could not be saved"), 1u);
    EXPECT_EQ(sink_->Count(LogLevel::Warning), 1u);  // the read, once

    // A missing file is a first run, not damage.
    sink_->Clear();
    PersistentSettings fresh(dir_ / "nowhere" / "settings.json", log_);
    EXPECT_EQ(sink_->Entries().size(), 0u);
}

// A FIFO or a link in place of the file is refused with one line, never waited on (a read that
// waited would hang the test until its time limit); a link planted at the temporary name is
// replaced, never written through.
TEST_F(SettingsTest, AFifoOrALinkIsNeitherWaitedOnNorFollowed) {
    // A valid settings file, so that following a link to it would show up as key a.
    const fs::path victim = dir_ / "victim";
    std::ofstream(victim) << R"({"version": 1, "values": {"a": {"int": 7}}})";
    fs::create_directories(file_.parent_path());
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link");
        sink_->Clear();
        fs::remove(file_);
        if (fifo) {
            ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
        } else {
            fs::create_symlink(victim, file_);
        }
        PersistentSettings s(file_, log_);
        EXPECT_FALSE(s.HasKey("a"));
        ASSERT_EQ(sink_->Entries().size(), 1u);
        EXPECT_EQ(sink_->Count(LogLevel::Warning, file_.string()), 1u);
        EXPECT_EQ(sink_->Count(fifo ? "not a regular file" : "a link, not followed"), 1u);
    }
    // Takes away the link of the last round, so the object below starts from a missing file and
    // only the temporary name is a link.
    fs::remove(file_);
    fs::create_symlink(victim, file_.string() + ".tmp");
    PersistentSettings s(file_, log_);
    s.SetInt("b", 2);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(PersistentSettings(file_, log_).GetInt("b"), 2);
    // symlink_status looks at the name itself: status would follow a link and see the regular file
    // behind it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(file_.string() + ".tmp")));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), R"({"version": 1, "values": {"a": {"int": 7}}})");
}

}  // namespace
}  // namespace Taleweave::Platform
