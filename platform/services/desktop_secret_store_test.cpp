/*
 * Exercises the secret store on a real file, with a fake key store in place of the desktop one.
 * Most checks write through one store instance and read through a new one, because an instance
 * reads the file only once and would otherwise answer from memory. The raw bytes are searched as
 * well, to show that values are not stored as plain text.
 */
#include "platform/services/desktop_secret_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/core/log.h"
#include "platform/services/fake_key_store.h"

namespace Taleweave::Platform {
namespace {

class DesktopSecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file gets a folder of its own, which SetUp removes, so the first write also has to
        // create the folder.
        file_ = std::filesystem::temp_directory_path() /
                ("tw_secrets_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
                "secrets";
        std::filesystem::remove_all(file_.parent_path());
    }
    void TearDown() override { std::filesystem::remove_all(file_.parent_path()); }

    std::string FileText() {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path file_;
    // Shared by the stores of a test, so a later instance can open what an earlier one sealed.
    FakeKeyStore keys_;
};

TEST_F(DesktopSecretStoreTest, KeepsValuesAcrossInstancesAndNeverInTheClear) {
    {
        DesktopSecretStore store(file_, keys_);
        EXPECT_FALSE(store.Get("guid"));
        ASSERT_TRUE(store.Set("guid", "0123456789abcdef0123456789abcdef"));
        ASSERT_TRUE(store.Set("token", "t"));
        ASSERT_TRUE(store.Remove("token"));
        ASSERT_TRUE(store.Remove("never-set"));
    }
    DesktopSecretStore again(file_, keys_);
    EXPECT_EQ(again.Get("guid"), "0123456789abcdef0123456789abcdef");
    EXPECT_FALSE(again.Get("token"));
    EXPECT_EQ(FileText().find("0123456789abcdef"), std::string::npos);
}

TEST_F(DesktopSecretStoreTest, AStoreItCannotOpenReadsEmptyAndTheNextWriteReplacesIt) {
    // Each case harms a good file or its key in one way. The last one grows the file to 2 << 20 =
    // 2,097,152 bytes, over the store's limit of 1,048,576, so it is refused by size before any
    // attempt to open it.
    struct Case {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"the key is gone", [&] { keys_.Clear(); }},
        {"garbage", [&] { std::ofstream(file_, std::ios::binary | std::ios::trunc) << "not a sealed store"; }},
        {"truncated", [&] { std::filesystem::resize_file(file_, std::filesystem::file_size(file_) - 3); }},
        {"empty", [&] { std::filesystem::resize_file(file_, 0); }},
        {"one bit flipped",
         [&] {
             std::string bytes = FileText();
             // Flipping the lowest bit of the middle byte keeps the length the same, so only the
             // content can give the damage away.
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
             std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"too large", [&] { std::filesystem::resize_file(file_, 2 << 20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without the file the previous one left behind.
        std::filesystem::remove(file_);
        ASSERT_TRUE(DesktopSecretStore(file_, keys_).Set("guid", "0123456789abcdef0123456789abcdef"));
        c.damage();
        auto sink = std::make_shared<CaptureSink>();
        Logger log(sink);
        ProcessLogBinding binding(log);
        {
            DesktopSecretStore store(file_, keys_);
            EXPECT_FALSE(store.Get("guid"));
            EXPECT_FALSE(store.Get("token"));
            ASSERT_TRUE(store.Set("token", "fedcba9876543210"));
        }
        // One warning for three calls: the first Get marks the store as loaded, so the file isn't
        // tried again. "secrets" is the file's name.
        EXPECT_EQ(sink->Count(LogLevel::Warning, "Secret store: secrets cannot be opened"), 1u);
        DesktopSecretStore again(file_, keys_);
        EXPECT_EQ(again.Get("token"), "fedcba9876543210");
        EXPECT_FALSE(again.Get("guid"));
        EXPECT_EQ(FileText().find("fedcba9876543210"), std::string::npos);
        // The lost value must not have leaked into the log either.
        EXPECT_EQ(sink->Count("0123456789abcdef"), 0u);
    }
}

TEST_F(DesktopSecretStoreTest, WithoutAKeyTheStoreIsNeitherReadNorWritten) {
    ASSERT_TRUE(DesktopSecretStore(file_, keys_).Set("guid", "g"));
    const std::string before = FileText();
    // A second key store that fails, while the file stays sealed with a key from keys_.
    FakeKeyStore failing;
    failing.failing = true;
    DesktopSecretStore store(file_, failing);
    EXPECT_FALSE(store.Get("guid"));
    EXPECT_FALSE(store.Set("guid", "new"));
    EXPECT_FALSE(store.Remove("guid"));
    EXPECT_EQ(FileText(), before);

    // With no file, Load succeeds without asking for a key, so this Set is refused in Save
    // instead.
    std::filesystem::remove(file_);
    EXPECT_FALSE(DesktopSecretStore(file_, failing).Set("guid", "g"));
    EXPECT_FALSE(std::filesystem::exists(file_));
}

}  // namespace
}  // namespace Taleweave::Platform
