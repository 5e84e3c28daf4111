/*
 * Runs the key store against a real folder under the system's temporary directory and checks the
 * files on disk as well as the returned keys. The fixture removes that folder before and after a
 * test, so a key left by an earlier run can't pass for a new one.
 */
#include "platform/services/desktop_key_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace Taleweave::Platform {
namespace {

class DesktopKeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes running side by side out of each
        // other's folder.
        dir_ =
            std::filesystem::temp_directory_path() / ("tw_keys_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(DesktopKeyStoreTest, MakesAKeyOnceAndKeepsItAcrossInstances) {
    const auto first = DesktopKeyStore(dir_).GetOrCreateKey("ug");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), IKeyStore::kKeyBytes);
    EXPECT_EQ(DesktopKeyStore(dir_).GetOrCreateKey("ug"), first);
    EXPECT_NE(DesktopKeyStore(dir_).GetOrCreateKey("other"), first);

    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "ug.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DesktopKeyStoreTest, RefusesBadAliasesAndNeverReplacesADamagedKey) {
    DesktopKeyStore store(dir_);
    for (const char* alias : {"", ".", "..", "../x", "a/b", "a b"}) {
        EXPECT_FALSE(store.GetOrCreateKey(alias)) << alias;
    }
    std::filesystem::create_directories(dir_);
    // Five bytes of text play the damaged key. The size still being 5 afterwards shows that no
    // fresh key was written over the refused file.
    std::ofstream(dir_ / "bad.key") << "short";
    EXPECT_FALSE(store.GetOrCreateKey("bad"));
    EXPECT_EQ(std::filesystem::file_size(dir_ / "bad.key"), 5u);
}

}  // namespace
}  // namespace Taleweave::Platform
