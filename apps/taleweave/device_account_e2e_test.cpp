// The device account after damage to the data folder, against the test server program: a first
// start logs in and reads the first line; the folder is then damaged (the secret store's bytes,
// the key folder, or the secret store together with the backed-up ids), and the next start still
// logs in and plays: with the same account where the backup brings the password back, else with
// a new account whose user name and password belong together, said once in the log. A third
// start logs in to that same account again, with no refused login anywhere.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/testing/child_process.h"
#include "tools/testing/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Taleweave::Tools::Testing::ChildEnvironment;
using Taleweave::Tools::Testing::ChildProcess;
using Taleweave::Tools::Testing::CountOf;
using Taleweave::Tools::Testing::ReadText;
using Taleweave::Tools::Testing::ScratchDir;
using Taleweave::Tools::Testing::ServerProcess;
using Taleweave::Tools::Testing::WriteText;

constexpr const char* kFirstLine = "wait text GameUI/TextBox/Text \"The lanterns are lit at last. Stay close, Ren.\"";
constexpr const char* kSecondLine =
    "wait text GameUI/TextBox/Text \"Music drifts over the square. The knight and the dancer both wave to you.\"";
// From the first line on to the next: the story plays.
const std::string kReadOn = std::string("tap at 270 400\n") + kSecondLine + "\n";
// A new account's way into the story: the login bonus, the season, the name.
constexpr const char* kNewReader =
    "wait menu/prize/ok timeout 60\ntap menu/prize/ok\nwait menu/seasons/0\ntap menu/seasons/0\nwait "
    "menu/name/ok\ntap menu/name/ok\n";

class DeviceAccount : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<ServerProcess>(TW_TESTSERVER_EXE,
                                                  std::vector<std::string>{"--state", (dir_ / "state.json").string()},
                                                  dir_ / "server.log");
        ASSERT_TRUE(server_->Started());
        ASSERT_FALSE(server_->Url().empty()) << server_->Log();
    }
    void TearDown() override {
        server_.reset();
        if (HasFailure()) scratch_.Keep();
    }

    // Runs the app headless on the data folder with `script` to its end; its log.
    std::string Start(const std::string& name, const std::string& script) {
        WriteText(dir_ / (name + ".input"), script);
        ChildProcess app({TW_TALEWEAVE_EXE, "--server", server_->Url(), "--data-dir", data_.string(), "--input",
                          (dir_ / (name + ".input")).string(), "--headless", "--frames", "100000"},
                         dir_ / (name + ".log"), ChildEnvironment::WithoutDisplay);
        EXPECT_EQ(app.Wait(std::chrono::seconds(180)), 0) << name << ":\n" << app.Log();
        return app.Log();
    }
    // The server's id of the account the last start logged in to.
    std::string UserId() const {
        const std::string notes = ReadText(data_ / "data" / "crash" / "notes.txt");
        const size_t at = notes.find("userID=");
        return at == std::string::npos ? "none" : notes.substr(at + 7, notes.find('\n', at) - at - 7);
    }

    // A first start, the damage, a start that logs in and plays, and one more start. `newAccount`
    // is the reason logged when the damage leaves no way back to the first account.
    void DamageThenPlay(const std::function<void()>& damage, const std::string& newAccount) {
        Start("first",
              std::string("wait loading/list/ok timeout 60\ntap loading/list/ok\n") + kNewReader + kFirstLine + "\n");
        ASSERT_EQ(UserId(), "100001");
        const size_t refusedBefore = CountOf(server_->Log(), "refused");
        damage();

        const bool same = newAccount.empty();
        const std::string second = Start("second", same ? std::string(kFirstLine) + " timeout 60\n" + kReadOn
                                                        : std::string(kNewReader) + kFirstLine + "\n" + kReadOn);
        EXPECT_EQ(UserId(), same ? "100001" : "100002");
        EXPECT_EQ(CountOf(second, "UserIdentity: a new device account is started: "), same ? 0u : 1u) << second;
        if (!same) {
            EXPECT_EQ(CountOf(second, newAccount), 1u) << second;
        }
        EXPECT_EQ(CountOf(second, "Oauth"), 0u) << second;

        // The store and the backup were written anew: the next start needs neither again, and
        // goes on where the last one left the story.
        const std::string third = Start("third", std::string(kSecondLine) + " timeout 60\n");
        EXPECT_EQ(UserId(), same ? "100001" : "100002");
        EXPECT_EQ(CountOf(third, "UserIdentity:"), 0u) << third;
        EXPECT_EQ(CountOf(third, "Secret store:"), 0u) << third;
        EXPECT_EQ(CountOf(server_->Log(), "refused"), refusedBefore) << server_->Log();
    }

    ScratchDir scratch_ = ScratchDir::ForThisTest("tw_account_");
    fs::path dir_ = scratch_.Path();
    fs::path data_ = dir_ / "data";
    std::unique_ptr<ServerProcess> server_;
};

// The store's bytes are damaged: the password comes back from the backed-up ids, and the
// store is written anew.
TEST_F(DeviceAccount, ADamagedSecretStoreIsRestoredFromTheBackup) {
    DamageThenPlay(
        [&] {
            const fs::path secrets = data_ / "config" / "secrets";
            std::string bytes = ReadText(secrets);
            ASSERT_FALSE(bytes.empty());
            for (char& c : bytes) c = static_cast<char>(c ^ 0x5a);
            WriteText(secrets, bytes);
        },
        "");
}

// The key folder is gone: neither the store nor the backup (sealed with a key of that folder)
// can be read.
TEST_F(DeviceAccount, ALostKeyFolderStartsANewAccount) {
    DamageThenPlay([&] { fs::remove_all(data_ / "config" / "keys"); },
                   "the stored password is lost and the backed-up device ids cannot be read (the sealed record "
                   "does not open)");
}

// The store and the backed-up ids are both gone.
TEST_F(DeviceAccount, ALostStoreAndBackupStartANewAccount) {
    DamageThenPlay(
        [&] {
            fs::remove(data_ / "config" / "secrets");
            fs::remove(data_ / "data" / "usrdata" / "ug");
            fs::remove(data_ / "data" / "usrdata" / "ug.backup");
        },
        "the stored password is lost and there is no backup of the device ids");
}

}  // namespace
