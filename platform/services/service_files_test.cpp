// The files the platform services keep: a link planted at a temporary name is replaced, never
// written through, and a FIFO or a link in place of a file they read is refused with one line
// naming it. A read that waited on a FIFO would hang the test until its time limit.

#include "platform/services/service_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/guid.h"
#include "platform/core/log.h"
#include "platform/services/crash_reporter.h"
#include "platform/services/desktop_key_store.h"
#include "platform/services/desktop_notifications.h"
#include "platform/services/desktop_secret_store.h"
#include "platform/services/fake_key_store.h"
#include "platform/services/frame_tasks.h"
#include "platform/services/local_store.h"
#include "platform/services/store.h"

namespace Taleweave::Platform {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes and follows links. A file that cannot be opened gives an empty
// string, so a missing file shows up as a failed comparison, not as an exception.
std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stands in for the desktop's notifier, so the tests put nothing on the screen.
struct SilentPresenter final : NotificationPresenter {
    std::optional<std::string> Show(const std::string&, const std::string&) override { return std::nullopt; }
};

// Gives each test its own folder with a `data_` part for the services and a victim file outside
// it. The services are never told of the victim, so a change to its text means that something
// wrote through a link.
class ServiceFilesTest : public ::testing::Test {
protected:
    // Removes first what an interrupted run may have left under the same name. Creating `data_`
    // also creates `root_`, which the victim file needs.
    void SetUp() override {
        fs::remove_all(root_);
        fs::create_directories(data_);
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the test body runs.
        std::ofstream(victim_) << "precious";
    }
    void TearDown() override { fs::remove_all(root_); }

    // A store with one product, started; `buy` also pays for it, which writes the open
    // transaction before the purchase is delivered.
    void RunStore(bool buy) {
        // A new store is built on each call over the same `data_`, so what one run leaves for the
        // next is in the files.
        auto store = std::make_shared<LocalStore>(
            std::vector<LocalStoreProduct>{{"ruby100", true, "¥120", "JPY", 120.0, std::nullopt}}, data_, tasks_,
            guids_, log_);
        // No callbacks are given, so nothing here confirms the purchase and its transaction stays
        // open in the pending file.
        auto client = StoreClient::Create(store, {"ruby100"}, {});
        // Lets the store finish starting; until it has, the client refuses a purchase with "Not
        // yet initialized".
        tasks_.EndFrame();
        if (buy) client->Purchase(std::string("ruby100"));
        tasks_.EndFrame();
    }

    // The process id and test name keep tests that run at the same time out of each other's
    // folders. Declared before `data_` and `victim_`, whose initialisers use it.
    fs::path root_ = fs::temp_directory_path() / ("tw_service_files_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path data_ = root_ / "data";
    fs::path victim_ = root_ / "victim";
    std::shared_ptr<CaptureSink> sink_ = std::make_shared<CaptureSink>();
    Logger log_{sink_};
    // Starts below the fire time of 2'000'000 used in the link test, so that notice is still to
    // come when it is written.
    ManualClock clock_{1'000'000};
    SilentPresenter presenter_;
    ManualFrameTasks tasks_;
    SeededGuidSource guids_{7};
    FakeKeyStore keys_;
};

TEST_F(ServiceFilesTest, ALinkAtATemporaryNameIsReplacedNeverWrittenThrough) {
    struct Case {
        const char* what;
        fs::path file;  // the file written, with ".tmp" its temporary name
        std::function<void()> write;
        std::string written;  // a part of what the file holds afterwards
    };
    // The lambdas run only when the loop calls them, after the link has been planted.
    const Case cases[] = {
        {"scheduled notifications", data_ / DesktopNotificationCenter::kFileName,
         [&] {
             DesktopNotificationCenter center(data_, clock_, presenter_, log_);
             EXPECT_EQ(center.RegisterChannel({"default", "Game", " ", 3}), std::nullopt);
             Notification notice;
             notice.title = "Tickets are back";
             notice.fireTimeUtcMs = 2'000'000;
             EXPECT_EQ(center.Send(notice, 10001, "default"), std::nullopt);
         },
         "Tickets are back"},
        {"the open purchase and its receipt", data_ / LocalStore::kPendingFileName, [&] { RunStore(true); },
         "TransactionID"},
        {"secrets", data_ / "secrets", [&] { EXPECT_TRUE(DesktopSecretStore(data_ / "secrets", keys_).Set("k", "v")); },
         ""},
        {"a key", data_ / "keys" / "ug.key", [&] { EXPECT_TRUE(DesktopKeyStore(data_ / "keys").GetOrCreateKey("ug")); },
         ""},
        {"crash notes", data_ / "crash" / DesktopCrashReporter::kNotesFile,
         [&] {
             // A failed ASSERT in a lambda leaves only the lambda, so the checks in the loop below
             // still run.
             std::string error;
             auto reporter = DesktopCrashReporter::Install(data_ / "crash", &error);
             ASSERT_TRUE(reporter) << error;
             reporter->SetNote("userID", "100001");
         },
         "userID=100001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path temp = c.file;
        // Appends to the name without a separator: `keys/ug.key` becomes `keys/ug.key.tmp`.
        temp += ".tmp";
        // The `keys` and `crash` folders do not exist yet, and the link could not be created
        // without them.
        fs::create_directories(temp.parent_path());
        fs::create_symlink(victim_, temp);
        c.write();
        EXPECT_EQ(Text(victim_), "precious");
        // symlink_status looks at the entry itself. With plain status, a link moved into the final
        // place would pass as the regular file it points to.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.file)));
        // Also looks at the entry itself, so a leftover link counts as present even if its target
        // were gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
        EXPECT_NE(Text(c.file).find(c.written), std::string::npos) << Text(c.file);
    }
}

TEST_F(ServiceFilesTest, AFifoOrALinkInPlaceOfAFileReadIsRefusedInOneLine) {
    struct Case {
        const char* what;
        fs::path file;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"scheduled notifications", data_ / DesktopNotificationCenter::kFileName,
         [&] {
             DesktopNotificationCenter center(data_, clock_, presenter_, log_);
             EXPECT_TRUE(center.Scheduled().empty());
         }},
        {"open purchases", data_ / LocalStore::kPendingFileName, [&] { RunStore(false); }},
    };
    for (const Case& c : cases) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (fifo ? ", a FIFO" : ", a link"));
            // The log is shared by all rounds, so without this the count of one line would include
            // earlier refusals.
            sink_->Clear();
            // Takes away the FIFO of the round before so that the link can be made at the same
            // path; removing a missing file is no error.
            fs::remove(c.file);
            fs::remove(fs::path(c.file.string() + ".damaged"));
            if (fifo) {
                ASSERT_EQ(::mkfifo(c.file.c_str(), 0600), 0);
            } else {
                // The link leads to a readable regular file, so a reader that followed it would
                // find text and not report the link.
                fs::create_symlink(victim_, c.file);
            }
            c.read();
            // With exactly one line in all, the two counts below must match that same line: it
            // names the file and gives the reason.
            ASSERT_EQ(sink_->Count(), 1u);
            EXPECT_EQ(sink_->Count(c.file.string()), 1u);
            EXPECT_EQ(sink_->Count(fifo ? "not a regular file" : "a link, not followed"), 1u);
            EXPECT_EQ(Text(victim_), "precious");
        }
    }
}

// A key is never made over a file in its place, nor read through one.
TEST_F(ServiceFilesTest, AFifoOrALinkInPlaceOfAKeyGivesNoKey) {
    // Both entries are put where the key store looks: a key named `fifo` lives in `fifo.key`, as
    // `ug` did in `ug.key` above.
    fs::create_directories(data_ / "keys");
    ASSERT_EQ(::mkfifo((data_ / "keys" / "fifo.key").c_str(), 0600), 0);
    fs::create_symlink(victim_, data_ / "keys" / "link.key");
    EXPECT_FALSE(DesktopKeyStore(data_ / "keys").GetOrCreateKey("fifo"));
    EXPECT_FALSE(DesktopKeyStore(data_ / "keys").GetOrCreateKey("link"));
    // Shows that no new key was written through the link.
    EXPECT_EQ(Text(victim_), "precious");
}

}  // namespace
}  // namespace Taleweave::Platform
