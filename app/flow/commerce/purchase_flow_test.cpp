/*
 * Runs PurchaseFlow against fakes of the server, the store, the menu, the loading indicator and
 * the offer wall. The tests act as the reader, mostly through the rows' onSelect, and then play
 * the other side: they start the store, deliver or fail a payment, and let the server answer held
 * requests with Flush. server.next picks the answer, so it is set before the request it is meant
 * for is sent. The checks follow a purchase through credit, confirmation, status and message, and
 * through refused or lost answers and a restart.
 */
#include "app/flow/commerce/purchase_flow.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/flow/commerce/testing/fake_commerce.h"
#include "platform/core/guid.h"
#include "platform/core/log.h"
#include "platform/services/ads_service.h"
#include "platform/services/fake_ad_networks.h"
#include "platform/services/fake_store.h"
#include "platform/services/frame_tasks.h"
#include "platform/services/local_store.h"

namespace Taleweave::App::Commerce {
namespace {

using namespace Testing;
using Platform::StoreProduct;

// Each product gets the numeric price 120.0, whatever its price text says, so a row showing ¥240
// proves that the shop takes the store's text and does not format the number.
StoreProduct Sellable(std::string id, std::string price, bool available = true) {
    StoreProduct p;
    p.id = std::move(id);
    p.availableToPurchase = available;
    p.localizedPriceText = std::move(price);
    p.isoCurrencyCode = "JPY";
    p.localizedPrice = 120.0;
    return p;
}

// A flow keeps references to these fakes and a bare pointer to the ads service, so the fixture has
// to outlive it; the tests hold their flows as locals, which see to that.
class PurchaseFlowTest : public ::testing::Test, protected CommerceFakes {
protected:
    void SetUp() override {
        // ruby100 carries a bonus: 100 + 20 makes the 120 rubies that the shop shows and the
        // server credits.
        server.products = std::vector<ShopProduct>{
            {"ruby100", Currency::Ruby, 100, 20, "", "", "", true},
            {"ticket5", Currency::Ticket, 5, 0, "", "", "", false},
            {"ruby999", Currency::Ruby, 999, 0, "", "", "", false},
        };
        // Item 2 has a price in a currency the app does not know, item 3 a price of exactly one
        // ruby, for the two special forms of the price text.
        server.exchangeItems = std::vector<ExchangeItem>{
            {"0", Currency::Ticket, 3, Currency::Points, 50, "", ""},
            {"1", Currency::Ruby, 1, Currency::Ticket, 50, "", ""},
            {"2", Currency::Ticket, 1, static_cast<Currency>(7), 50, "", ""},
            {"3", Currency::Ticket, 1, Currency::Ruby, 1, "", ""},
        };
        // The price words of the reader's language, with the form for one where it has one.
        host.texts["SHOP_RUBIES_FORMAT"] = "{0} rubies";
        host.texts["SHOP_RUBIES_FORMAT_ONE"] = "1 ruby";
        host.texts["SHOP_TICKETS_FORMAT"] = "{0} tickets";
        host.texts["SHOP_POINTS_FORMAT"] = "{0} points";
        // ruby999 is not among the store's products, so it must get no row although the server
        // offers it.
        store_->SetProducts({Sellable("ruby100", "¥120"), Sellable("ticket5", "¥240")});
        wall_->connected = true;
        ads_ = Platform::AdsService::Create("u", {"offer", "", "", "", ""}, {nullptr, wall_, nullptr}, tasks_, {});
    }

    // The store is a parameter so that the restart test can pass a LocalStore, which keeps its
    // transactions on disk.
    std::unique_ptr<PurchaseFlow> MakeFlow(std::shared_ptr<Platform::StoreService> s) {
        return std::make_unique<PurchaseFlow>(server, std::move(s), menu, loading, host, ads_.get(), log_);
    }
    // A flow on the fake store whose shop is filled.
    std::unique_ptr<PurchaseFlow> Ready() {
        auto flow = MakeFlow(store_);
        flow->InitIAP([this] { ++finished_; });
        // Until this call the store is not ready, and a purchase made then fails.
        store_->FinishInitialize();
        return flow;
    }
    // Rows 0 and 1 are the store's products, rows 2 to 5 the exchange items. at() throws for a
    // missing row, so a shop that was not filled fails the test instead of reading past the end.
    void Tap(int index) { menu.items.at(static_cast<std::size_t>(index)).onSelect(); }

    std::shared_ptr<Platform::FakeStore> store_ = std::make_shared<Platform::FakeStore>();
    std::shared_ptr<Platform::FakeOfferWallNetwork> wall_ = std::make_shared<Platform::FakeOfferWallNetwork>();
    Platform::ManualFrameTasks tasks_;
    std::shared_ptr<Platform::AdsService> ads_;
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log_{sink_};
    int finished_ = 0;
};

TEST_F(PurchaseFlowTest, ShopListsWhatTheStoreSellsAndEveryExchangeItem) {
    auto flow = Ready();
    // The store is asked for all three product ids of the server. It knows two of them, which with
    // the four exchange items makes six rows.
    EXPECT_EQ(store_->initializations.at(0), (std::vector<std::string>{"ruby100", "ticket5", "ruby999"}));
    EXPECT_EQ(finished_, 1);
    ASSERT_EQ(menu.items.size(), 6u);
    EXPECT_FALSE(menu.retry);
    struct Row {
        int tab, kind;
        const char* price;
        int amount;
        bool hot;
    };
    // Products are on tab 0 for rubies and tab 1 for tickets, exchange items on tab 2; kind is 0
    // when the reader gets rubies and 1 for tickets. The first amount is 100 + 20 with the bonus,
    // not the price. The unknown currency shows a plain 50, and the price of one takes the "_ONE"
    // text.
    const Row rows[] = {{0, 0, "¥120", 120, true},      {1, 1, "¥240", 5, false}, {2, 1, "50 points", 3, false},
                        {2, 0, "50 tickets", 1, false}, {2, 1, "50", 1, false},   {2, 1, "1 ruby", 1, false}};
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        EXPECT_EQ(menu.items[i].tab, rows[i].tab) << i;
        EXPECT_EQ(menu.items[i].kind, rows[i].kind) << i;
        EXPECT_EQ(menu.items[i].priceText, rows[i].price) << i;
        EXPECT_EQ(menu.items[i].amount, rows[i].amount) << i;
        EXPECT_EQ(menu.items[i].hotDeal, rows[i].hot) << i;
    }
}

TEST_F(PurchaseFlowTest, StoreStartFailureLeavesARetryThatSetsTheStoreUpAgain) {
    auto flow = MakeFlow(store_);
    flow->InitIAP([this] { ++finished_; });
    store_->FailInitialize(Platform::StoreInitFailure::PurchasingUnavailable);
    // A failed store start still finishes this step, so the start sequence can go on without a
    // shop.
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "failed to init purchasing: PurchasingUnavailable"), 1u);
    ASSERT_TRUE(menu.retry);
    EXPECT_TRUE(menu.items.empty());
    bool continued = false;
    // The retry starts the store a second time on the same flow, and the loading indicator stays
    // up until the store answers.
    menu.retry([&] { continued = true; });
    EXPECT_TRUE(loading.Up());
    EXPECT_EQ(store_->initializations.size(), 2u);
    store_->FinishInitialize();
    EXPECT_FALSE(loading.Up());
    EXPECT_TRUE(continued);
    EXPECT_EQ(menu.items.size(), 6u);
}

TEST_F(PurchaseFlowTest, CreditedPurchaseIsConfirmedBeforeTheStatusThenTheMessage) {
    auto flow = Ready();
    Tap(0);
    EXPECT_TRUE(loading.Up());
    Tap(0);  // a second tap while the first is under way
    EXPECT_EQ(store_->purchases, (std::vector<std::string>{"ruby100"}));
    // The delivered product is kept so that the same transaction, t1, can be delivered a second
    // time.
    const auto paid = store_->Deliver("ruby100", "t1");
    store_->Redeliver(paid);  // delivered again while crediting: not sent twice
    EXPECT_EQ(server.HeldRequests(), 1u);
    // 99 is no count this test can reach, so the check also fails if no status was applied. A 1
    // means the store's transaction was confirmed before the status reached the host.
    size_t confirmedAtStatus = 99;
    host.onApply = [&] { confirmedAtStatus = store_->confirmed.size(); };
    server.Flush();
    EXPECT_EQ(confirmedAtStatus, 1u);
    EXPECT_LT(journal.IndexOf("status points 0 rubies 120 tickets 0"), journal.IndexOf("message PURCHASE_COMPLETE"));
    EXPECT_FALSE(loading.Up());
    EXPECT_TRUE(journal.Has("analytics purchase ruby100"));
    ASSERT_EQ(wall_->tracked.size(), 1u);
    EXPECT_EQ(wall_->tracked[0].currencyCode, "JPY");
    EXPECT_TRUE(store_->OpenTransactions().empty());
    EXPECT_FALSE(flow->PurchaseUnderWay());
}

// Refused fails before the server credits, the other two after it. All three must end alike: one
// confirmation, one credit, 120 rubies.
TEST_F(PurchaseFlowTest, PurchaseOutcomes) {
    enum class Path { Refused, LostAfterCommit, Duplicate };
    for (Path path : {Path::Refused, Path::LostAfterCommit, Path::Duplicate}) {
        SCOPED_TRACE(static_cast<int>(path));
        // The passes share one fixture. Without these resets a message or credit from the pass
        // before could satisfy the checks of this one. The new store must be in place before
        // Ready, which hands store_ to the flow.
        journal.events.clear();
        server.credited.clear();
        server.creditCount = 0;
        server.status = {};
        store_ = std::make_shared<Platform::FakeStore>();
        store_->SetProducts({Sellable("ruby100", "¥120"), Sellable("ticket5", "¥240")});
        auto flow = Ready();
        Tap(0);
        StoreProduct paid;
        if (path == Path::Duplicate) {
            // Credited, but the answer was lost; the next purchase meets the open transaction.
            server.next = FakeCommerceServer::Answer::LoseAfterCommit;
            paid = store_->Deliver("ruby100", "t9");
            server.Flush();
            server.next = FakeCommerceServer::Answer::Ok;
            Tap(0);
            // There is no Redeliver in this path: the report of a duplicate alone must lead to the
            // open transaction being credited and confirmed.
            store_->Fail("ruby100", Platform::StorePurchaseFailure::DuplicateTransaction);
            server.Flush();
        } else {
            server.next = path == Path::Refused ? FakeCommerceServer::Answer::Refuse
                                                : FakeCommerceServer::Answer::LoseAfterCommit;
            paid = store_->Deliver("ruby100", "t2");
            server.Flush();
            // The flow can't tell a refusal from a lost credit by its outcome here, so it leaves
            // the transaction open in both cases; confirming it now would lose a refused purchase
            // for good.
            EXPECT_TRUE(journal.Has("message PURCHASE_FAILED"));
            EXPECT_FALSE(loading.Up());
            EXPECT_TRUE(store_->confirmed.empty());
            EXPECT_EQ(store_->OpenTransactions().size(), 1u);
            // The store delivers it again later: completed, credited once.
            server.next = FakeCommerceServer::Answer::Ok;
            store_->Redeliver(paid);
            server.Flush();
        }
        EXPECT_EQ(store_->confirmed.size(), 1u);
        // Where the first answer was lost, the server has met the transaction twice; 240 rubies
        // would mean it was credited twice.
        EXPECT_EQ(server.creditCount, 1);
        EXPECT_EQ(server.status.rubies, 120);
        EXPECT_TRUE(journal.Has("message PURCHASE_COMPLETE"));
    }
}

TEST_F(PurchaseFlowTest, PurchasesTheStoreCannotStartFail) {
    auto flow = MakeFlow(store_);
    flow->InitIAP([] {});
    const ShopProduct ruby = server.products->at(0);
    flow->Purchase(ruby);  // store not ready yet
    EXPECT_EQ(menu.messages, (std::vector<std::string>{"PURCHASE_FAILED"}));
    EXPECT_FALSE(loading.Up());
    store_->FinishInitialize();
    flow->Purchase(server.products->at(2));  // unknown to the store
    // The product becomes unavailable after the store has started, so the purchase must go by the
    // store's present state and not by what it sold at the start.
    store_->SetProducts({Sellable("ruby100", "¥120", false)});
    flow->Purchase(ruby);  // not purchasable
    store_->Fail("ruby100", Platform::StorePurchaseFailure::UserCancelled);
    // One message for each case: not ready, unknown, not purchasable and cancelled by the reader.
    EXPECT_EQ(menu.messages.size(), 4u);
    EXPECT_TRUE(store_->purchases.empty());
    EXPECT_EQ(server.HeldRequests(), 0u);
}

TEST_F(PurchaseFlowTest, PaidPurchaseWhoseAnswerWasLostIsCompletedAfterARestart) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "purchase_restart";
    // Files of an aborted earlier run could bring back an open transaction and upset the counts.
    std::filesystem::remove_all(dir);
    Platform::SeededGuidSource guids(3);
    const std::vector<Platform::LocalStoreProduct> catalogue = {{"ruby100", true, "¥120", "JPY", 120.0, std::nullopt},
                                                                {"ticket5", true, "¥240", "JPY", 240.0, std::nullopt}};
    {
        // Each block is one run of the app. Its end destroys the flow and the store, so only the
        // directory carries the transaction on, while the fake server lives through all three
        // runs.
        auto local = std::make_shared<Platform::LocalStore>(catalogue, dir, tasks_, guids, log_);
        auto flow = MakeFlow(local);
        flow->InitIAP([] {});
        // This frame's end makes the store ready; the one after the tap delivers the payment.
        tasks_.EndFrame();
        Tap(0);
        server.next = FakeCommerceServer::Answer::LoseAfterCommit;
        tasks_.EndFrame();
        server.Flush();
        EXPECT_EQ(server.creditCount, 1);
        EXPECT_EQ(menu.messages.back(), "PURCHASE_FAILED");
        EXPECT_EQ(local->OpenTransactions().size(), 1u);
    }
    server.next = FakeCommerceServer::Answer::Ok;
    {
        auto local = std::make_shared<Platform::LocalStore>(catalogue, dir, tasks_, guids, log_);
        auto flow = MakeFlow(local);
        flow->InitIAP([] {});
        tasks_.EndFrame();  // ready, then the open transaction again
        server.Flush();
        EXPECT_EQ(menu.messages.back(), "PURCHASE_COMPLETE");
        EXPECT_TRUE(local->OpenTransactions().empty());
    }
    {
        auto local = std::make_shared<Platform::LocalStore>(catalogue, dir, tasks_, guids, log_);
        auto flow = MakeFlow(local);
        flow->InitIAP([] {});
        tasks_.EndFrame();
        // The confirmation of the second run was kept on disk too, so the third finds nothing to
        // send.
        EXPECT_EQ(server.HeldRequests(), 0u);
    }
    EXPECT_EQ(server.creditCount, 1);
    EXPECT_EQ(server.status.rubies, 120);
    std::filesystem::remove_all(dir);
}

TEST_F(PurchaseFlowTest, Exchange) {
    auto flow = Ready();
    menu.points = 49;
    Tap(2);  // 50 points, the reader has 49: no request
    EXPECT_EQ(server.exchangeRequests, 0);
    EXPECT_TRUE(journal.Has("message MS_NOT_ENOUGH_POINT"));
    EXPECT_EQ(loading.shown, 0);
    server.next = FakeCommerceServer::Answer::Refuse;
    Tap(3);  // paid in tickets: the server decides
    server.Flush();
    EXPECT_EQ(menu.messages.back(), "EXCHANGE_FAILED");
    // Both balances are raised: the menu's lets the request out, the server's pays for it. 50 - 50
    // leaves 0 points, and the item adds 3 tickets.
    menu.points = 50;
    server.status.points = 50;
    server.next = FakeCommerceServer::Answer::Ok;
    Tap(2);
    EXPECT_TRUE(loading.Up());
    server.Flush();
    EXPECT_FALSE(loading.Up());
    EXPECT_EQ(menu.messages.back(), "EXCHANGE_COMPLETE");
    EXPECT_EQ(host.applied.back().tickets, 3);
    EXPECT_EQ(host.applied.back().points, 0);
}

}  // namespace
}  // namespace Taleweave::App::Commerce
