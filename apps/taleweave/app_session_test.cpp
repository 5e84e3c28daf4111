// The app session against the loopback server started in-process on a free port, with frames
// stepped by the test: the start chain to the main menu, and one table of server faults with
// the screen each shows and what its OK does.

#include "apps/taleweave/app_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/flow/testing/recording_ui.h"
#include "common/user_data_archive.h"
#include "platform/core/clock.h"
#include "tools/testserver/fault_plan.h"
#include "tools/testserver/test_server.h"

namespace Taleweave::App {
namespace {

namespace fs = std::filesystem;
using Testing::RecordingUI;

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tw-session-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        ::unsetenv("TW_SERVICE_CONFIG");
        Tools::ServerOptions options;
        options.clientSecret = "dev-secret";
        server_ = std::make_unique<Tools::TestServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }
    void TearDown() override {
        session_.reset();
        if (server_) server_->Stop();
        fs::remove_all(dir_);
    }

    void Open(std::string serverUrl = {}) {
        AppSessionOptions options;
        options.serverUrl = serverUrl.empty() ? server_->BaseUrl() : serverUrl;
        options.dataDir = dir_;
        options.packageName = "com.taleweave.demo";
        options.clock = clock_;
        options.logSink = sink_;
        options.loading = &ui_;
        options.menu = &ui_;
        options.urls = &ui_;
        std::string error;
        session_ = AppSession::Create(options, &error);
        ASSERT_TRUE(session_) << error;
    }

    void Fault(const std::string& written) {
        std::string error;
        auto fault = Tools::ParseFault(written, &error);
        ASSERT_TRUE(fault) << error;
        server_->Faults().Add(*fault);
    }

    // Frames of 0.25 s until `done` holds or `seconds` of frame time have passed.
    template <class F>
    bool RunUntil(F done, double seconds = 10) {
        for (double t = 0; t < seconds; t += 0.25) {
            if (done()) return true;
            session_->Frame(0.25f, std::chrono::milliseconds(20));
            clock_->Advance(0.25);
        }
        return done();
    }
    bool AtMainMenu(int count = 1) {
        return RunUntil([&] { return ui_.mainMenus >= count; });
    }
    bool ModalShown() {
        return RunUntil([&] { return !ui_.modals.empty(); }, 60);
    }

    fs::path dir_;
    std::shared_ptr<Platform::ManualClock> clock_ = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    std::unique_ptr<Tools::TestServer> server_;
    std::unique_ptr<AppSession> session_;
    RecordingUI ui_;
};

TEST_F(SessionTest, TheChainReachesTheMainMenuWithoutProtocolFaultsAndASecondStartKeepsTheAccount) {
    Open();
    session_->Start();
    ASSERT_TRUE(AtMainMenu());
    EXPECT_TRUE(ui_.Contains("settings:English|English"));
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().Lines());
    EXPECT_EQ(server_->Log().CountOf("ERROR"), 0u) << ::testing::PrintToString(server_->Log().Lines());
    auto user = session_->Client().UserId();
    ASSERT_TRUE(user);

    session_.reset();
    ui_ = RecordingUI{};
    Open();
    session_->Start();
    ASSERT_TRUE(AtMainMenu());
    EXPECT_EQ(session_->Client().UserId(), user);  // the same device account
    // The account pair is backed up in the sealed "ug" entry, the password never in clear.
    auto ug = Common::UserDataArchive::LoadBytes("ug");
    ASSERT_TRUE(ug);
    const std::string& guid = session_->Identity().guid();
    EXPECT_EQ(std::search(ug->begin(), ug->end(), guid.begin(), guid.end()), ug->end());
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u);
}

TEST_F(SessionTest, ServerFaultsShowTheirScreensAndOkRetries) {
    struct Case {
        const char* fault;
        const char* screen;  // the modal's text starts so; empty: no modal, the menu shows
        bool blocking;
    };
    const Case cases[] = {
        {"xstatus=2@010001*1", "Something went wrong", false},
        {"status=500@010001*6", "Something went wrong", false},
        {"xstatus=4@010001*1", "", false},
        {"force-update@010001", "Seems like you are using an older app version", true},
        {"maintenance=1700003600@070001", "We\u2019re currently performing maintenance", true},
        {"drop-before@070001*6", "Something went wrong", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        server_->Faults().Clear();
        Fault(c.fault);
        session_.reset();
        ui_ = RecordingUI{};
        fs::remove_all(dir_);
        Open();
        session_->Start();
        if (!*c.screen) {
            ASSERT_TRUE(AtMainMenu());
            EXPECT_TRUE(ui_.modals.empty());
            continue;
        }
        ASSERT_TRUE(ModalShown());
        EXPECT_EQ(ui_.modals.front().text.rfind(c.screen, 0), 0u) << ui_.modals.front().text;
        if (c.blocking) {
            ui_.PressOk();
            RunUntil([] { return false; }, 1);
            EXPECT_EQ(ui_.modals.size(), 1u);  // back again
            EXPECT_EQ(ui_.mainMenus, 0);
            continue;
        }
        server_->Faults().Clear();
        ui_.PressOk();
        EXPECT_TRUE(AtMainMenu());
    }
    // The rejected login was reported once; its log line carries no values.
    ASSERT_EQ(server_->ErrorReports().size(), 1u);
    EXPECT_EQ(server_->ErrorReports()[0].second, "X_RESPONSE_STATUS: Error");
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "Request error: X_RESPONSE_STATUS: Error\nwith request:\n"), 1u);
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().Lines());
}

TEST_F(SessionTest, AClosedPortIsTriedSixTimesWithDoublingWaits) {
    int port = server_->Port();
    server_->Stop();
    Open("http://127.0.0.1:" + std::to_string(port));
    session_->Start();
    double started = clock_->MonotonicSeconds();
    ASSERT_TRUE(ModalShown());
    double waited = clock_->MonotonicSeconds() - started;
    EXPECT_GE(waited, 31.0);  // 1 + 2 + 4 + 8 + 16 seconds of frames
    EXPECT_LT(waited, 33.0);
    EXPECT_EQ(ui_.modals.front().text, "Something went wrong. Please try again later.");
}

TEST_F(SessionTest, ADroppedConnectionOnASpendingRequestIsNotSentAgain) {
    Open();
    session_->Start();
    ASSERT_TRUE(AtMainMenu());
    Fault("drop-after@060004*2");  // a re-send would use the second hit
    std::vector<std::string> failures;
    Records::ExchangeRequest exchange;
    session_->Sender().Send<Records::ExchangeApi>(
        exchange, nullptr, [&](std::string m) { failures.push_back(m); });
    ASSERT_TRUE(RunUntil([&] { return !failures.empty(); }, 40));
    RunUntil([] { return false; }, 20);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(server_->Log().CountOf("FAULT"), 1u) << ::testing::PrintToString(server_->Log().Lines());
    ASSERT_EQ(server_->Faults().List().size(), 1u);
    EXPECT_EQ(server_->Faults().List()[0].remaining, 1);
}

TEST_F(SessionTest, PlainHttpToAnotherHostIsRefused) {
    AppSessionOptions options;
    options.serverUrl = "http://api.example";
    options.dataDir = dir_;
    options.loading = &ui_;
    options.menu = &ui_;
    options.urls = &ui_;
    options.logSink = sink_;
    std::string error;
    EXPECT_FALSE(AppSession::Create(options, &error));
    EXPECT_NE(error.find("https"), std::string::npos);
}

}  // namespace
}  // namespace Taleweave::App
