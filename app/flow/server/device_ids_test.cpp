/*
 * Runs DeviceIds over a real settings file and a fake secret store, and checks what each holds
 * after a value is made, moved or replaced. A second settings object on the same file stands for
 * the next run of the app, while the fixture's secret store stays the same. The store's failing
 * switch gives the case of a password that cannot be kept.
 */
#include "app/flow/server/device_ids.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "platform/services/fake_secret_store.h"

namespace Taleweave::App {
namespace {

namespace fs = std::filesystem;

class DeviceIdsTest : public ::testing::Test {
protected:
    // The process id in the name keeps test runs at the same time apart, and a leftover file is
    // removed before it can be read.
    DeviceIdsTest() : file_(fs::temp_directory_path() / ("tw-ids-" + std::to_string(::getpid()) + ".json")) {
        fs::remove(file_);
    }
    ~DeviceIdsTest() override { fs::remove(file_); }
    fs::path file_;
    Platform::Logger log_{std::make_shared<Platform::CaptureSink>()};
    Platform::FakeSecretStore secrets_;
};

TEST_F(DeviceIdsTest, ValuesAreMadeOnceKeptAcrossRunsAndLookLikeVersion4) {
    std::string uuid;
    std::string guid;
    {
        // The scope ends this object before the file is opened again below.
        Platform::PersistentSettings settings(file_, log_);
        DeviceIds ids(settings, secrets_, log_);
        EXPECT_EQ(ids.GetUuid(), "");
        EXPECT_EQ(ids.GetGuid(), "");
        EXPECT_FALSE(secrets_.Get("guid"));
        uuid = ids.GetOrCreateUuid();
        guid = ids.GetOrCreateGuid();
        EXPECT_EQ(ids.GetOrCreateUuid(), uuid);
        EXPECT_EQ(ids.GetGuid(), guid);
    }
    // Twelve digits, the version digit 4, three digits, a variant digit from 8 to b and fifteen
    // more make the 32.
    std::regex form("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
    EXPECT_TRUE(std::regex_match(uuid, form)) << uuid;
    EXPECT_TRUE(std::regex_match(guid, form)) << guid;
    EXPECT_NE(uuid, guid);

    Platform::PersistentSettings again(file_, log_);
    DeviceIds ids(again, secrets_, log_);
    EXPECT_EQ(ids.GetUuid(), uuid);
    EXPECT_EQ(ids.GetOrCreateGuid(), guid);
    EXPECT_FALSE(again.HasKey("guid"));  // the password never reaches the plain settings
}

TEST_F(DeviceIdsTest, APlainGuidOfAnEarlierInstallationMovesToTheSecretStore) {
    {
        Platform::PersistentSettings settings(file_, log_);
        settings.SetString("guid", "0123456789abcdef0123456789abcdef");
        settings.Save();
    }
    Platform::PersistentSettings settings(file_, log_);
    DeviceIds ids(settings, secrets_, log_);
    EXPECT_EQ(ids.GetGuid(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(secrets_.Get("guid"), "0123456789abcdef0123456789abcdef");
    EXPECT_FALSE(settings.HasKey("guid"));
    // A fresh object reads the file, so the deletion must have been saved and not just made in
    // memory.
    Platform::PersistentSettings reread(file_, log_);
    EXPECT_FALSE(reread.HasKey("guid"));
    EXPECT_EQ(ids.GetOrCreateGuid(), "0123456789abcdef0123456789abcdef");
}

TEST_F(DeviceIdsTest, ANewPairReplacesBothValuesOrNeither) {
    Platform::PersistentSettings settings(file_, log_);
    DeviceIds ids(settings, secrets_, log_);
    const std::string uuid = ids.GetOrCreateUuid();
    const std::string guid = ids.GetOrCreateGuid();
    const Common::DevicePair pair = ids.CreateNewPair();
    EXPECT_TRUE(pair.kept);
    std::regex form("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
    EXPECT_TRUE(std::regex_match(pair.uuid, form)) << pair.uuid;
    EXPECT_TRUE(std::regex_match(pair.guid, form)) << pair.guid;
    EXPECT_NE(pair.uuid, uuid);
    EXPECT_NE(pair.guid, guid);
    EXPECT_EQ(Platform::PersistentSettings(file_, log_).GetString("uuid"), pair.uuid);
    EXPECT_EQ(secrets_.Get("guid"), pair.guid);

    // A password that cannot be kept: the stored user name stays as it was.
    secrets_.failing = true;
    // The pair is still handed back, marked as not kept, so a caller can tell it from the stored
    // one.
    const Common::DevicePair lost = ids.CreateNewPair();
    EXPECT_FALSE(lost.kept);
    EXPECT_NE(lost.uuid, pair.uuid);
    EXPECT_EQ(ids.GetUuid(), pair.uuid);
    EXPECT_EQ(Platform::PersistentSettings(file_, log_).GetString("uuid"), pair.uuid);
    secrets_.failing = false;
    EXPECT_EQ(secrets_.Get("guid"), pair.guid);
}

}  // namespace
}  // namespace Taleweave::App
