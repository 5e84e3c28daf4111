#include "platform/services/desktop_secret_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/services/fake_key_store.h"

namespace Taleweave::Platform {
namespace {

class DesktopSecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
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

TEST_F(DesktopSecretStoreTest, AStoreItCannotOpenIsNeitherReadNorOverwritten) {
    ASSERT_TRUE(DesktopSecretStore(file_, keys_).Set("guid", "g"));
    const std::string before = FileText();
    keys_.Clear();  // the key is gone: the file can no longer be opened
    DesktopSecretStore store(file_, keys_);
    EXPECT_FALSE(store.Get("guid"));
    EXPECT_FALSE(store.Set("guid", "new"));
    EXPECT_EQ(FileText(), before);

    FakeKeyStore failing;
    failing.failing = true;
    std::filesystem::remove(file_);
    EXPECT_FALSE(DesktopSecretStore(file_, failing).Set("guid", "g"));
    EXPECT_FALSE(std::filesystem::exists(file_));
}

}  // namespace
}  // namespace Taleweave::Platform
