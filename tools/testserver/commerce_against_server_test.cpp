// The shop against the test server started in this process, through the app's own layers:
// the project's HTTP client, the request sender, the server client and the desktop shop (the
// local store with its pending-transactions file, the purchase flow on the task runner's
// frames). A purchase is credited once; an answer lost after the server credited leaves the
// purchase pending, and the next start delivers it again and completes it without a second
// credit. An exchange whose connection breaks after sending is a failure the reader sees and
// is never sent again.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/flow/commerce/desktop_shop.h"
#include "app/flow/commerce/runner_frame_tasks.h"
#include "app/flow/commerce/testing/fake_commerce.h"
#include "app/flow/server/http_exchange.h"
#include "app/flow/server/request_sender.h"
#include "app/flow/server/server_client.h"
#include "app/flow/server/testing/test_world.h"
#include "platform/net/http_client.h"
#include "platform/services/device_info.h"
#include "tools/testserver/sender_settings.h"
#include "tools/testserver/test_server.h"

namespace Taleweave::Tools {
namespace {

using namespace std::chrono_literals;
namespace Fakes = App::Commerce::Testing;
namespace fs = std::filesystem;

constexpr const char* kPackage = "com.taleweave.demo";
constexpr const char* kUser = "uuid-shop";

// One start of the app: its network, server session (its files in `archive`) and desktop shop
// over `storeDir`.
struct AppStart {
    AppStart(const std::string& base, const fs::path& storeDir, const Common::UserDataArchive& archive,
             Platform::World& world)
        : sender(Settings(base), exchange, nullptr, world.Log()),
          client(kPackage, sender, App::DeviceValues{}, archive, world.Log()),
          tasks(world.Log(), world),
          shop({client, menu, loading, host, nullptr, tasks, world.Log(), storeDir}) {}

    static App::RequestSender::Settings Settings(const std::string& base) {
        return Testing::SenderSettings(base, kPackage, kUser, "guid-shop", Platform::DeviceInfo::GetVersionName());
    }
    std::vector<Platform::StoreProduct> Open() const { return shop.Store().OpenTransactions(); }

    Platform::HttpClient http;
    App::HttpClientExchange exchange{http};
    App::RequestSender sender;
    App::ServerClient client;
    App::Commerce::RunnerFrameTasks tasks;
    Fakes::Journal journal;
    Fakes::FakeMenu menu{journal};
    Fakes::FakeLoading loading{journal};
    Fakes::FakeHost host{journal};
    App::Commerce::DesktopShop shop;
};

class CommerceAgainstServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<TestServer>(ServerOptions{});
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }

    // A new start of the app, after the one before has gone: signed in, the shop set up.
    AppStart& Start() {
        app_.reset();
        app_ = std::make_unique<AppStart>(server_->BaseUrl(), test_.dir / "store", test_.archive, *test_.world);
        bool listed = false, chosen = false, loggedIn = false;
        std::vector<std::string> failures;
        auto fail = [&](std::string m) { failures.push_back(std::move(m)); };
        app_->client.DownloadLanguageList([&](std::vector<std::string>) { listed = true; }, fail);
        EXPECT_TRUE(PumpUntil([&] { return listed || !failures.empty(); }));
        app_->client.SetLanguage(
            "English", [&] { chosen = true; }, fail);
        EXPECT_TRUE(PumpUntil([&] { return chosen || !failures.empty(); }));
        app_->client.Login(
            std::nullopt, kPackage, std::nullopt, [&](const App::LoginResult&) { loggedIn = true; }, fail);
        EXPECT_TRUE(PumpUntil([&] { return loggedIn || !failures.empty(); }));
        EXPECT_TRUE(failures.empty()) << failures.front();
        bool shopReady = false;
        app_->shop.Step()([&] { shopReady = true; });
        EXPECT_TRUE(PumpUntil([&] { return shopReady; }));
        return *app_;
    }

    // Frames (network polled, then the world ticked) until `done` or ten seconds have gone.
    bool PumpUntil(const std::function<bool()>& done, double frameSeconds = 0.02) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame(frameSeconds);
        }
        return true;
    }
    void Frame(double seconds) {
        if (app_) app_->http.Poll(2ms);
        test_.clock->Advance(seconds);
        test_.world->Tick(static_cast<float>(seconds));
    }

    Tools::Account Balances() const { return server_->AccountOf(kUser).value_or(Tools::Account{}); }
    std::size_t ServerNotes(const std::string& part) const {
        std::size_t count = 0;
        for (const auto& line : server_->Log().Lines()) count += line.find(part) != std::string::npos;
        return count;
    }
    static bool Shown(const AppStart& app, const std::string& text, std::size_t times = 1) {
        std::size_t count = 0;
        for (const auto& m : app.menu.messages) count += m == text;
        return count >= times;
    }
    // The shop entry of a store product or the exchange tab.
    static std::function<void()> Entry(const AppStart& app, int tab) {
        for (const auto& item : app.menu.items) {
            if (item.tab == tab) return item.onSelect;
        }
        return nullptr;
    }

    App::Testing::TestWorld test_{"shop-against-server"};
    std::unique_ptr<TestServer> server_;
    std::unique_ptr<AppStart> app_;
};

TEST_F(CommerceAgainstServerTest, APurchaseWhoseAnswerIsLostIsCompletedAtTheNextStartAndCreditedOnce) {
    AppStart& first = Start();
    ASSERT_EQ(first.menu.items.size(), 3u);             // two store products and the exchange item
    EXPECT_EQ(first.menu.items[0].priceText, "$0.99");  // the server's price in the store's currency
    EXPECT_EQ(first.menu.items[0].amount, 110);
    const int32_t rubiesAtStart = Balances().ruby;

    // Bought and credited: the transaction is confirmed to the store and to the server.
    auto buyRubies = Entry(first, 0);
    ASSERT_TRUE(buyRubies);
    buyRubies();
    ASSERT_TRUE(
        PumpUntil([&] { return Shown(first, "PURCHASE_COMPLETE") && Balances().confirmed_transactions.size() == 1; }));
    EXPECT_EQ(Balances().ruby, rubiesAtStart + 110);
    EXPECT_TRUE(first.Open().empty());
    EXPECT_FALSE(first.loading.Up());

    // The server credits the second purchase, and its answer never arrives.
    auto drop = ParseFault("drop-after@purchase*1");
    ASSERT_TRUE(drop) << drop.error();
    server_->Faults().Add(*drop);
    buyRubies();
    ASSERT_TRUE(PumpUntil([&] { return Shown(first, "PURCHASE_FAILED"); }));
    EXPECT_EQ(Balances().ruby, rubiesAtStart + 220);
    EXPECT_EQ(Balances().transactions.size(), 2u);
    ASSERT_EQ(first.Open().size(), 1u);  // still pending, in the store's file
    const std::string pendingId = first.Open().front().transactionId;
    EXPECT_FALSE(first.loading.Up());

    // The next start delivers it again: the server answers without a second credit, the store
    // and the server are told it is complete.
    AppStart& second = Start();
    ASSERT_TRUE(PumpUntil([&] {
        return Shown(second, "PURCHASE_COMPLETE") && second.Open().empty() &&
               Balances().confirmed_transactions.size() == 2;
    }));
    EXPECT_EQ(Balances().ruby, rubiesAtStart + 220);
    EXPECT_EQ(Balances().transactions.size(), 2u);
    EXPECT_EQ(Balances().confirmed_transactions.back(), pendingId);
    EXPECT_EQ(ServerNotes("purchase repeated, not credited again"), 1u);

    // And the start after that has nothing left to deliver.
    AppStart& third = Start();
    for (int i = 0; i < 20; ++i) Frame(0.05);
    EXPECT_TRUE(third.menu.messages.empty());
    EXPECT_EQ(Balances().transactions.size(), 2u);
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u);
}

TEST_F(CommerceAgainstServerTest, AnExchangeWhoseConnectionBreaksIsShownAsFailedAndNeverSentAgain) {
    AppStart& app = Start();
    auto buyRubies = Entry(app, 0);
    ASSERT_TRUE(buyRubies);
    buyRubies();
    ASSERT_TRUE(PumpUntil([&] { return Shown(app, "PURCHASE_COMPLETE"); }));
    const Tools::Account before = Balances();

    auto drop = ParseFault("drop-after@exchange*1");
    ASSERT_TRUE(drop) << drop.error();
    server_->Faults().Add(*drop);
    auto exchange = Entry(app, 2);
    ASSERT_TRUE(exchange);
    exchange();
    ASSERT_TRUE(PumpUntil([&] { return Shown(app, "EXCHANGE_FAILED"); }));
    EXPECT_FALSE(app.loading.Up());
    // Long enough for every retry wait of the request layer to have run out.
    for (int i = 0; i < 80; ++i) Frame(0.5);
    EXPECT_EQ(Balances().ruby, before.ruby - 10);  // the server applied it once
    EXPECT_EQ(Balances().ticket, before.ticket + 1);
    EXPECT_EQ(server_->Log().CountOf("FAULT"), 1u);

    // The next exchange goes through as usual.
    exchange();
    ASSERT_TRUE(PumpUntil([&] { return Shown(app, "EXCHANGE_COMPLETE"); }));
    EXPECT_EQ(Balances().ruby, before.ruby - 20);
    EXPECT_EQ(Balances().ticket, before.ticket + 2);
}

}  // namespace
}  // namespace Taleweave::Tools
