/*
 * Runs UserIdentity against an in-memory id store, a fake key store, fake game services and a
 * UserDataArchive in a temporary directory. The fixture owns all of these, so each Make() within a
 * test acts as another start of the app on the same device, and tests change the stored ids, the
 * entry or the keys between starts. Results are checked through the reported ids, the entry "ug",
 * the captured log and the recorded sign-in states.
 */
#include "common/user_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include "common/binary_serializer.h"
#include "common/testing/refused.h"
#include "common/user_data_archive.h"
#include "platform/core/log.h"
#include "platform/services/fake_game_services.h"
#include "platform/services/fake_key_store.h"

namespace Taleweave::Common {
namespace {

namespace fs = std::filesystem;
using Testing::Refused;

// Device ids kept in memory; new values are numbered so that tests can tell them apart. With
// `guidKept` off, the guid's store keeps nothing, as a secret store that cannot be written.
class FakeDeviceIds final : public IDeviceIds {
public:
    std::string uuid;
    std::string guid;
    bool guidKept = true;
    int created = 0;
    int restores = 0;

    std::string GetOrCreateUuid() override { return GetOrCreate(uuid); }
    // With `guidKept` off the value goes into a local that is dropped, so each call returns a new
    // guid and `guid` stays as it was.
    std::string GetOrCreateGuid() override {
        if (guidKept) return GetOrCreate(guid);
        std::string lost;
        return GetOrCreate(lost);
    }
    std::string GetUuid() override { return uuid; }
    std::string GetGuid() override { return guid; }
    // Stores the uuid even when the guid cannot be kept, and reports false for the whole; that is
    // what makes BackupUUID warn and go on with the restored pair.
    bool Restore(std::string_view u, std::string_view g) override {
        ++restores;
        uuid = u;
        if (guidKept) guid = g;
        return guidKept;
    }
    // Numbers are drawn from `created` either way, but the stored values change only when the guid
    // can be kept. A failed pair therefore leaves the old uuid in place.
    DevicePair CreateNewPair() override {
        DevicePair pair;
        GetOrCreate(pair.uuid);
        GetOrCreate(pair.guid);
        pair.kept = guidKept;
        if (pair.kept) {
            uuid = pair.uuid;
            guid = pair.guid;
        }
        return pair;
    }

private:
    std::string GetOrCreate(std::string& value) {
        if (value.empty()) {
            // Room for 32 hex digits and the terminator. The counter goes up first, so the first
            // value is 31 zeros and a 1.
            char text[33];
            std::snprintf(text, sizeof text, "%032x", ++created);
            value = text;
        }
        return value;
    }
};

class UserIdentityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterUserIdentityTypes(); }
    void SetUp() override {
        // The process id and test name keep parallel runs and other tests out of this directory;
        // what an earlier run left there is removed before the archive is set up.
        root_ = fs::temp_directory_path() / ("tw_identity_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        archive_ = UserDataArchive(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    UserIdentity Make(std::string gameKey = {}) {
        // ids_, keys_ and games_ are shared with the identity, not copied, so what one start
        // stores is there for the next. The default empty key is passed on as an empty string,
        // which counts as no game services.
        return UserIdentity(UserIdentity::Services{ids_, keys_, archive_,
                                                   [gameKey] { return std::optional<std::string>(gameKey); },
                                                   [this](std::string_view s) { states_.emplace_back(s); }, &games_});
    }
    std::optional<Data::UG> StoredUG() {
        const auto bytes = archive_.LoadBytes("ug");
        if (!bytes) return std::nullopt;
        return UserIdentity::DecodeUG(*bytes, keys_).Take();
    }
    void StoreUG(const Data::UG& record) {
        ASSERT_TRUE(archive_.SaveBytes("ug", *UserIdentity::EncodeUG(record, keys_)));
    }

    fs::path root_;
    UserDataArchive archive_;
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
    const auto raw = *archive_.LoadBytes("ug");
    const std::string text(raw.begin(), raw.end());
    EXPECT_EQ(text.find(identity.Guid()), std::string::npos);
    // The sealed form starts with this mark; the junk record further down carries it to be taken
    // for a sealed one.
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
    // Readable but without a guid, so it offers no pair, yet it is not marked unreadable. With
    // both stored values empty no replacement is asked for, and the two ids are created
    // separately.
    StoreUG({"aaaa", ""});
    const auto identity = Make();
    EXPECT_EQ(ids_.restores, 0);
    EXPECT_EQ(ids_.created, 2);
    EXPECT_EQ(StoredUG()->g, "");  // it exists, so it is not rewritten
}

TEST_F(UserIdentityTest, ADamagedRecordFallsBackToItsBackupAndOldPlainRecordsAreRead) {
    StoreUG({"old-u", "old-g"});
    // The second save leaves the first record as the archive's backup copy, which is what the load
    // returns once the file is cut to 5 bytes.
    StoreUG({"new-u", "new-g"});
    fs::resize_file(root_ / "usrdata" / "ug", 5);
    Make();
    EXPECT_EQ(ids_.uuid, "old-u");

    // A record written before sealing: a plain image.
    ids_ = FakeDeviceIds();
    // Clears the archive's backup copy too, so nothing but the plain record can supply the ids.
    fs::remove_all(root_);
    WriteOptions options;
    options.compression = Compression::DeflateCompression;
    Data::UG plain{"plain-u", "plain-g"};
    // Saved without EncodeUG, so DecodeUG meets no seal and hands the bytes straight to the
    // deserialiser.
    ASSERT_TRUE(archive_.SaveBytes("ug", *BinarySerializer::Serialize(plain, options)));
    Make();
    EXPECT_EQ(ids_.uuid, "plain-u");
    EXPECT_EQ(ids_.guid, "plain-g");
}

TEST_F(UserIdentityTest, AnUnreadableRecordIsLoggedAndReplacedByTheNewIds) {
    // Has the mark of a sealed record but nothing that opens, so DecodeUG fails at Open. The three
    // bytes tried after it carry no mark and fail in the deserialiser instead.
    const std::vector<std::uint8_t> junk{'T', 'W', 'S', '1', 9, 9, 9, 9};
    EXPECT_TRUE(Refused(UserIdentity::DecodeUG(junk, keys_)));
    EXPECT_TRUE(Refused(UserIdentity::DecodeUG(std::vector<std::uint8_t>{1, 2, 3}, keys_)));
    ASSERT_TRUE(archive_.SaveBytes("ug", junk));
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    // Sends ProcessLog() to the sink, so it has to be in place before Make().
    Platform::ProcessLogBinding binding(log);
    const auto identity = Make();
    EXPECT_EQ(ids_.restores, 0);
    EXPECT_EQ(ids_.created, 2);
    EXPECT_EQ(sink->Count(Platform::LogLevel::Warning,
                          "UserIdentity: a new device account is started: the stored device ids are lost and the "
                          "backed-up device ids cannot be read (the sealed record does not open)"),
              1u);
    // Unlike an incomplete record, an unreadable one is replaced even when both stored values were
    // lost.
    const auto ug = StoredUG();
    ASSERT_TRUE(ug);
    EXPECT_EQ(ug->u, identity.Uuid());
    EXPECT_EQ(ug->g, identity.Guid());
}

// Half the pair survives and nothing brings the other half back: the old user name cannot log
// in again, so a whole new pair is made, backed up and logged once, without a secret.
TEST_F(UserIdentityTest, HalfAPairWithoutAUsableBackupBecomesANewAccount) {
    // Each case loses one value and prepares the archive; `why` is the rest of the warning after
    // its fixed opening words.
    struct Case {
        const char* name;
        bool guidLost;  // else the uuid is lost
        std::function<void()> backup;
        const char* why;
    } cases[] = {
        {"no backup", true, [] {}, "the stored password is lost and there is no backup of the device ids"},
        {"sealed with a key that is gone", true,
         [this] {
             // Sealed first and cleared after: the entry exists, but the key the next start gets
             // is another one.
             StoreUG({"old-u", "old-g"});
             keys_.Clear();
         },
         "the stored password is lost and the backed-up device ids cannot be read (the sealed record does not open)"},
        {"incomplete backup", true,
         [this] {
             StoreUG({"old-u", ""});
         },
         "the stored password is lost and the backed-up device ids are incomplete"},
        {"user name lost", false, [] {}, "the stored user name is lost and there is no backup of the device ids"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the directory and the ids are reset before the case
        // writes its backup.
        fs::remove_all(root_);
        ids_ = FakeDeviceIds();
        ids_.uuid = c.guidLost ? "old-u" : "";
        ids_.guid = c.guidLost ? "" : "old-g";
        c.backup();
        auto sink = std::make_shared<Platform::CaptureSink>();
        Platform::Logger log(sink);
        Platform::ProcessLogBinding binding(log);
        const auto identity = Make();
        // The surviving value is given up as well; keeping it would join it to a partner it was
        // not made with.
        EXPECT_NE(identity.Uuid(), "old-u");
        EXPECT_NE(identity.Guid(), "old-g");
        EXPECT_FALSE(identity.Uuid().empty());
        EXPECT_FALSE(identity.Guid().empty());
        EXPECT_EQ(ids_.uuid, identity.Uuid());
        EXPECT_EQ(ids_.guid, identity.Guid());
        const auto ug = StoredUG();
        ASSERT_TRUE(ug);
        EXPECT_EQ(ug->u, identity.Uuid());
        EXPECT_EQ(ug->g, identity.Guid());
        EXPECT_EQ(sink->Count(std::string("UserIdentity: a new device account is started: ") + c.why), 1u);
        EXPECT_EQ(sink->Count(identity.Guid()), 0u);
        EXPECT_EQ(sink->Count(identity.Uuid()), 0u);

        // The next start finds the new pair whole and keeps it.
        const auto next = Make();
        // Both values are stored now, so the backup is not consulted and no second warning
        // appears.
        EXPECT_EQ(next.Uuid(), identity.Uuid());
        EXPECT_EQ(next.Guid(), identity.Guid());
        EXPECT_EQ(sink->Count("a new device account"), 1u);
    }
}

// Where the guid cannot be kept, the run still logs in with a pair that belongs together, and
// "ug" holds the pair the run uses or stays as it was.
TEST_F(UserIdentityTest, APasswordThatCannotBeKeptNeverSplitsThePair) {
    ids_.guidKept = false;
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    Platform::ProcessLogBinding binding(log);
    // First start: the backup holds the pair this run uses.
    const auto first = Make();
    // No value was stored and no entry existed, so this is not half a pair: the uuid numbered 1 is
    // kept, the guid numbered 2 is not, and "ug" is written with both.
    ASSERT_TRUE(StoredUG());
    EXPECT_EQ(StoredUG()->u, first.Uuid());
    EXPECT_EQ(StoredUG()->g, first.Guid());
    EXPECT_EQ(sink->Count("a new device account"), 0u);

    // Next start: restored from the backup, used as it is.
    const auto second = Make();
    // This start finds uuid 1 and no guid, takes both from "ug" and fails to store them again,
    // hence the warning below.
    EXPECT_EQ(second.Uuid(), first.Uuid());
    EXPECT_EQ(second.Guid(), first.Guid());
    EXPECT_EQ(sink->Count(Platform::LogLevel::Warning,
                          "UserIdentity: the device ids restored from the backup cannot be stored; this run uses them"),
              1u);

    // No backup: a new pair for this run, stored nowhere, the old user name left in place.
    fs::remove_all(root_);
    // With "ug" gone, the surviving uuid is half a pair. The new pair gets numbers 3 and 4, is
    // reported as not kept, and therefore reaches neither the stored ids nor the entry.
    const std::string oldUuid = ids_.uuid;
    const auto third = Make();
    EXPECT_NE(third.Uuid(), oldUuid);
    EXPECT_EQ(ids_.uuid, oldUuid);
    EXPECT_FALSE(archive_.LoadBytes("ug"));
    EXPECT_EQ(sink->Count(Platform::LogLevel::Warning,
                          "UserIdentity: the new device ids cannot be stored; they last for this run only"),
              1u);
}

TEST_F(UserIdentityTest, WithoutAKeyTheRecordIsNotWritten) {
    // EncodeUG returns nothing without a key, so the start succeeds and the entry stays missing.
    // The next start has both values, finds no entry and writes it.
    keys_.failing = true;
    const auto identity = Make();
    EXPECT_FALSE(identity.Uuid().empty());
    EXPECT_FALSE(archive_.LoadBytes("ug"));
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
    // The callback runs inside AuthGPG here, so the count is settled as soon as it returns. No
    // state is recorded, not even "au".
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

    // Works only for sign-ins that end within AuthGPG: the callback writes to a local vector by
    // reference, and that vector is returned at once.
    const auto signIn = [&]() {
        states_.clear();
        std::vector<std::optional<std::string>> results;
        identity.AuthGPG([&results](std::optional<std::string> id) { results.push_back(std::move(id)); });
        return results;
    };

    // An authenticated user with an id is answered without calling Authenticate. The state gets at
    // most four characters of the id, so "xyz" is passed whole.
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

    // A refusal to start and an exception end alike, in "ex" and no id; only the exception is
    // logged.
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
    // Declared outside the call because the completion writes to it after AuthGPG has returned.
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
