#include "common/user_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "common/binary_serializer.h"
#include "common/testing/refused.h"
#include "common/user_data_archive.h"
#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/services/fake_game_services.h"
#include "platform/services/fake_key_store.h"

namespace Taleweave::Common {
namespace {

namespace fs = std::filesystem;
using Testing::Refused;

// Device ids kept in memory; new values are numbered so that tests can tell them apart.
class FakeDeviceIds final : public IDeviceIds {
public:
    std::string uuid;
    std::string guid;
    int created = 0;
    int restores = 0;

    std::string GetOrCreateUuid() override { return GetOrCreate(uuid); }
    std::string GetOrCreateGuid() override { return GetOrCreate(guid); }
    std::string GetUuid() override { return uuid; }
    std::string GetGuid() override { return guid; }
    bool Restore(std::string_view u, std::string_view g) override {
        ++restores;
        uuid = u;
        guid = g;
        return true;
    }

private:
    std::string GetOrCreate(std::string& value) {
        if (value.empty()) {
            char text[33];
            std::snprintf(text, sizeof text, "%032x", ++created);
            value = text;
        }
        return value;
    }
};

class UserIdentityTest : public ::testing::Test {
protected:
    // A fresh context: what the test wires ends with it.
    Platform::Context::Scope context_;
    static void SetUpTestSuite() { RegisterUserIdentityTypes(); }
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tw_identity_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        UserDataArchive::SetPersistentDataPath(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    UserIdentity Make(std::string gameKey = {}) {
        return UserIdentity(UserIdentity::Services{ids_, keys_,
                                                   [gameKey] { return std::optional<std::string>(gameKey); },
                                                   [this](std::string_view s) { states_.emplace_back(s); }, &games_});
    }
    std::optional<Data::UG> StoredUG() {
        const auto bytes = UserDataArchive::LoadBytes("ug");
        if (!bytes) return std::nullopt;
        return UserIdentity::DecodeUG(*bytes, keys_).Take();
    }
    void StoreUG(const Data::UG& record) {
        ASSERT_TRUE(UserDataArchive::SaveBytes("ug", *UserIdentity::EncodeUG(record, keys_)));
    }

    fs::path root_;
    FakeDeviceIds ids_;
    Platform::FakeKeyStore keys_;
    Platform::FakeGameServices games_;
    std::vector<std::string> states_;
};

TEST_F(UserIdentityTest, FirstStartMakesThePairAndBacksItUpSealed) {
    const auto identity = Make();
    EXPECT_EQ(ids_.created, 2);
    EXPECT_EQ(identity.Uuid(), ids_.uuid);
    EXPECT_EQ(identity.Guid(), ids_.guid);
    const auto ug = StoredUG();
    ASSERT_TRUE(ug);
    EXPECT_EQ(ug->u, identity.Uuid());
    EXPECT_EQ(ug->g, identity.Guid());
    // The password is not in the entry in the clear.
    const auto raw = *UserDataArchive::LoadBytes("ug");
    const std::string text(raw.begin(), raw.end());
    EXPECT_EQ(text.find(identity.Guid()), std::string::npos);
    EXPECT_EQ(text.substr(0, 4), "TWS1");
}

TEST_F(UserIdentityTest, LostSettingsAreRestoredFromTheBackup) {
    StoreUG({"aaaa", "bbbb"});
    const auto identity = Make();
    EXPECT_EQ(identity.Uuid(), "aaaa");
    EXPECT_EQ(identity.Guid(), "bbbb");
    EXPECT_EQ(ids_.created, 0);

    // Only the guid lost: both are rewritten from the record.
    ids_.uuid = "changed";
    ids_.guid.clear();
    Make();
    EXPECT_EQ(ids_.uuid, "aaaa");
    EXPECT_EQ(ids_.guid, "bbbb");
    EXPECT_EQ(ids_.restores, 2);

    // Both present: nothing is read or rewritten.
    ids_.uuid = "kept";
    Make();
    EXPECT_EQ(ids_.uuid, "kept");
    EXPECT_EQ(ids_.restores, 2);
}

TEST_F(UserIdentityTest, AnUnusableRecordRestoresNothingAndStays) {
    StoreUG({"aaaa", ""});
    const auto identity = Make();
    EXPECT_EQ(ids_.restores, 0);
    EXPECT_EQ(ids_.created, 2);
    EXPECT_EQ(StoredUG()->g, "");  // it exists, so it is not rewritten
}

TEST_F(UserIdentityTest, ADamagedRecordFallsBackToItsBackupAndOldPlainRecordsAreRead) {
    StoreUG({"old-u", "old-g"});
    StoreUG({"new-u", "new-g"});
    fs::resize_file(root_ / "usrdata" / "ug", 5);
    Make();
    EXPECT_EQ(ids_.uuid, "old-u");

    // A record written before sealing: a plain image.
    ids_ = FakeDeviceIds();
    fs::remove_all(root_);
    WriteOptions options;
    options.compression = Compression::DeflateCompression;
    Data::UG plain{"plain-u", "plain-g"};
    ASSERT_TRUE(UserDataArchive::SaveBytes("ug", *BinarySerializer::Serialize(plain, options)));
    Make();
    EXPECT_EQ(ids_.uuid, "plain-u");
    EXPECT_EQ(ids_.guid, "plain-g");
}

TEST_F(UserIdentityTest, AnUnreadableRecordIsLoggedAndNewIdsAreMade) {
    const std::vector<std::uint8_t> junk{'T', 'W', 'S', '1', 9, 9, 9, 9};
    EXPECT_TRUE(Refused(UserIdentity::DecodeUG(junk, keys_)));
    EXPECT_TRUE(Refused(UserIdentity::DecodeUG(std::vector<std::uint8_t>{1, 2, 3}, keys_)));
    ASSERT_TRUE(UserDataArchive::SaveBytes("ug", junk));
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    Platform::ProcessLogBinding binding(log);
    Make();
    EXPECT_EQ(ids_.restores, 0);
    EXPECT_EQ(ids_.created, 2);
    EXPECT_EQ(sink->Count(Platform::LogLevel::Warning, "UserIdentity: the backed-up device ids cannot be read ("), 1u);
}

TEST_F(UserIdentityTest, WithoutAKeyTheRecordIsNotWritten) {
    keys_.failing = true;
    const auto identity = Make();
    EXPECT_FALSE(identity.Uuid().empty());
    EXPECT_FALSE(UserDataArchive::LoadBytes("ug"));
    keys_.failing = false;
    Make();
    EXPECT_EQ(StoredUG()->u, identity.Uuid());
}

TEST_F(UserIdentityTest, ClampStr) {
    EXPECT_EQ(UserIdentity::ClampStr("abcdefgh", 4), "abcd");
    EXPECT_EQ(UserIdentity::ClampStr("abc", 4), "abc");
    EXPECT_EQ(UserIdentity::ClampStr("", 4), "");
    EXPECT_EQ(UserIdentity::ClampStr("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
}

TEST_F(UserIdentityTest, WithoutGameServicesNothingStartsAndSignInGivesNone) {
    auto identity = Make();
    EXPECT_TRUE(games_.calls.empty());
    int calls = 0;
    identity.AuthGPG([&](std::optional<std::string> id) {
        ++calls;
        EXPECT_FALSE(id);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(states_.empty());
}

TEST_F(UserIdentityTest, GameServicesStartAndSignInStates) {
    auto identity = Make("app-id");
    EXPECT_EQ(games_.calls, (std::vector<std::string>{"Initialize", "Activate"}));
    EXPECT_EQ(states_, (std::vector<std::string>{"in", "pr"}));

    const auto signIn = [&]() {
        states_.clear();
        std::vector<std::optional<std::string>> results;
        identity.AuthGPG([&results](std::optional<std::string> id) { results.push_back(std::move(id)); });
        return results;
    };

    games_.userAuthenticated = true;
    games_.userId = "abcdefgh";
    EXPECT_EQ(signIn(), (std::vector<std::optional<std::string>>{"abcdefgh"}));
    EXPECT_EQ(states_, (std::vector<std::string>{"au", "abcd"}));
    games_.userId = "xyz";
    signIn();
    EXPECT_EQ(states_, (std::vector<std::string>{"au", "xyz"}));

    games_.userAuthenticated = false;
    games_.userId.clear();
    games_.hasLocalUser = false;
    EXPECT_EQ(signIn(), (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(states_, (std::vector<std::string>{"au", "ln"}));
    games_.hasLocalUser = true;

    games_.failToStartAuthentication = true;
    EXPECT_EQ(signIn(), (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(states_, (std::vector<std::string>{"au", "ex"}));
    games_.failToStartAuthentication = false;
    games_.throwOnAuthentication = true;
    {
        auto sink = std::make_shared<Platform::CaptureSink>();
        Platform::Logger log(sink);
        Platform::ProcessLogBinding binding(log);
        EXPECT_EQ(signIn(), (std::vector<std::optional<std::string>>{std::nullopt}));
        EXPECT_EQ(sink->Count(Platform::LogLevel::Warning, "UserIdentity: the sign-in cannot start ("), 1u);
    }
    EXPECT_EQ(states_, (std::vector<std::string>{"au", "ex"}));
    games_.throwOnAuthentication = false;

    // A sign-in that completes later.
    states_.clear();
    std::vector<std::optional<std::string>> later;
    identity.AuthGPG([&later](std::optional<std::string> id) { later.push_back(std::move(id)); });
    EXPECT_TRUE(later.empty());
    games_.CompleteAuthentication(false);
    EXPECT_EQ(later, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_EQ(states_, (std::vector<std::string>{"au", "an"}));

    states_.clear();
    later.clear();
    identity.AuthGPG([&later](std::optional<std::string> id) { later.push_back(std::move(id)); });
    games_.CompleteAuthentication(true, "player42");
    EXPECT_EQ(later, (std::vector<std::optional<std::string>>{"player42"}));
    EXPECT_EQ(states_, (std::vector<std::string>{"au", "play"}));
}

}  // namespace
}  // namespace Taleweave::Common
