#include "platform/services/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/guid.h"
#include "platform/core/log.h"
#include "platform/services/fake_store.h"
#include "platform/services/frame_tasks.h"
#include "platform/services/local_store.h"

namespace Taleweave::Platform {
namespace {

struct Recorder {
    std::vector<std::string> events;
    std::vector<StoreProduct> delivered;

    StoreClient::Callbacks Callbacks() {
        return {
            [this](const std::vector<StoreProduct>& products) {
                events.push_back("ready " + std::to_string(products.size()));
            },
            [this](const std::string& reason) { events.push_back("init failed " + reason); },
            [this](const StoreProduct& product) {
                delivered.push_back(product);
                events.push_back("delivered " + product.id);
            },
            [this](const std::string& id, const std::string& reason) {
                events.push_back("failed " + id + " " + reason);
            },
        };
    }
};

StoreProduct Product(std::string id, bool available = true) {
    StoreProduct p;
    p.id = std::move(id);
    p.availableToPurchase = available;
    p.localizedPriceText = "¥120";
    p.isoCurrencyCode = "JPY";
    p.localizedPrice = 120;
    return p;
}

TEST(StoreClient, PurchaseChecksInOrder) {
    auto store = std::make_shared<FakeStore>();
    store->SetProducts({Product("ruby100"), Product("off", false)});
    Recorder rec;
    auto client = StoreClient::Create(store, {"ruby100", "off", "gone"}, rec.Callbacks());
    ASSERT_EQ(store->initializations.size(), 1u);
    EXPECT_EQ(store->initializations[0], (std::vector<std::string>{"ruby100", "off", "gone"}));

    client->Purchase(std::string("ruby100"));  // before ready
    store->FinishInitialize();
    client->Purchase(std::nullopt);
    client->Purchase(std::string("gone"));
    client->Purchase(std::string("other"));
    client->Purchase(std::string("off"));
    client->Purchase(std::string("ruby100"));
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"failed ruby100 Not yet initialized", "ready 2", "failed  productId is null",
                                        "failed gone Product not found", "failed other Product not found",
                                        "failed off Product not available to purchase"}));
    EXPECT_EQ(store->purchases, (std::vector<std::string>{"ruby100"}));
}

TEST(StoreClient, DuplicateTransactionCountsAsDeliveredOtherFailuresDoNot) {
    auto store = std::make_shared<FakeStore>();
    store->SetProducts({Product("ruby100")});
    Recorder rec;
    auto client = StoreClient::Create(store, {"ruby100"}, rec.Callbacks());
    store->FinishInitialize();
    const auto paid = store->Deliver("ruby100", "t1");
    store->Fail("ruby100", StorePurchaseFailure::DuplicateTransaction);
    store->Fail("ruby100", StorePurchaseFailure::UserCancelled);
    store->FailInitialize(StoreInitFailure::AppNotKnown);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"ready 1", "delivered ruby100", "delivered ruby100",
                                                    "failed ruby100 UserCancelled", "init failed AppNotKnown"}));
    EXPECT_EQ(rec.delivered[1].transactionId, "t1");  // the open transaction, with its receipt
    EXPECT_EQ(store->OpenTransactions().size(), 1u);
    client->ConfirmPending(paid);
    EXPECT_TRUE(store->OpenTransactions().empty());
}

class LocalStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("local_store_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::unique_ptr<LocalStore> MakeStore() {
        std::vector<LocalStoreProduct> catalogue = {
            {"ruby100", true, "¥120", "JPY", 120.0, std::nullopt},
            {"ticket5", true, "¥240", "JPY", 240.0, StorePurchaseFailure::PaymentDeclined},
            {"closed", false, "¥480", "JPY", 480.0, std::nullopt},
        };
        return std::make_unique<LocalStore>(catalogue, dir_, tasks_, guids_, log_);
    }

    std::filesystem::path dir_;
    ManualFrameTasks tasks_;
    SeededGuidSource guids_{7};
    Logger log_{std::make_shared<CaptureSink>()};
};

TEST_F(LocalStoreTest, PaidPurchaseSurvivesARestartUntilConfirmed) {
    std::string firstTransaction;
    {
        auto store = std::shared_ptr<LocalStore>(MakeStore());
        Recorder rec;
        auto client = StoreClient::Create(store, {"ruby100", "ticket5", "closed", "nothere"}, rec.Callbacks());
        EXPECT_TRUE(rec.events.empty());  // answers come at the end of the frame
        tasks_.EndFrame();
        client->Purchase(std::string("ruby100"));
        client->Purchase(std::string("ruby100"));  // a second one while the first is under way
        tasks_.EndFrame();
        client->Purchase(std::string("ruby100"));  // paid, not confirmed: the open one again
        client->Purchase(std::string("ticket5"));
        tasks_.EndFrame();
        EXPECT_EQ(rec.events,
                  (std::vector<std::string>{"ready 3", "delivered ruby100", "failed ruby100 ExistingPurchasePending",
                                            "delivered ruby100", "failed ticket5 PaymentDeclined"}));
        ASSERT_EQ(rec.delivered.size(), 2u);
        firstTransaction = rec.delivered[0].transactionId;
        EXPECT_EQ(rec.delivered[1].transactionId, firstTransaction);
        EXPECT_NE(rec.delivered[0].receipt.find(firstTransaction), std::string::npos);
        EXPECT_EQ(rec.delivered[0].localizedPriceText, "¥120");
        EXPECT_TRUE(std::filesystem::exists(store->PendingFile()));
    }
    {
        // The next start delivers the open transaction again after initialisation.
        auto store = std::shared_ptr<LocalStore>(MakeStore());
        Recorder rec;
        auto client = StoreClient::Create(store, {"ruby100"}, rec.Callbacks());
        tasks_.EndFrame();
        EXPECT_EQ(rec.events, (std::vector<std::string>{"ready 1", "delivered ruby100"}));
        ASSERT_EQ(rec.delivered.size(), 1u);
        EXPECT_EQ(rec.delivered[0].transactionId, firstTransaction);
        client->ConfirmPending(rec.delivered[0]);
    }
    {
        auto store = std::shared_ptr<LocalStore>(MakeStore());
        Recorder rec;
        auto client = StoreClient::Create(store, {"ruby100"}, rec.Callbacks());
        tasks_.EndFrame();
        EXPECT_EQ(rec.events, (std::vector<std::string>{"ready 1"}));
    }
}

TEST_F(LocalStoreTest, NoKnownProductFailsTheStartAndAGoneListenerHearsNothing) {
    auto store = std::shared_ptr<LocalStore>(MakeStore());
    Recorder rec;
    auto client = StoreClient::Create(store, {"nothere"}, rec.Callbacks());
    tasks_.EndFrame();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"init failed NoProductsAvailable"}));
    client->Purchase(std::string("ruby100"));
    EXPECT_EQ(rec.events.back(), "failed ruby100 Not yet initialized");

    Recorder late;
    auto second = StoreClient::Create(store, {"ruby100"}, late.Callbacks());
    second.reset();
    tasks_.EndFrame();
    EXPECT_TRUE(late.events.empty());
}

TEST_F(LocalStoreTest, DamagedPendingFileIsKeptAsideNotOverwritten) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / LocalStore::kPendingFileName) << "{not json";
    auto store = std::shared_ptr<LocalStore>(MakeStore());
    Recorder rec;
    auto client = StoreClient::Create(store, {"ruby100"}, rec.Callbacks());
    tasks_.EndFrame();
    EXPECT_TRUE(std::filesystem::exists(dir_ / "store_pending.json.damaged"));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"ready 1"}));
}

TEST(LocalStoreCatalogue, ReadsAFileAndRefusesBadOnes) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "local_store_catalogue";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "good.json")
        << R"({"products":[{"id":"ruby100","priceText":"$0.99","currency":"USD","price":0.99},)"
        << R"({"id":"t","available":false,"outcome":"UserCancelled"}]})";
    std::ofstream(dir / "bad.json") << R"({"products":[{"id":"x","outcome":"Nope"}]})";
    auto good = LocalStore::ReadCatalogue(dir / "good.json");
    ASSERT_TRUE(good) << good.error();
    ASSERT_EQ(good->size(), 2u);
    EXPECT_EQ((*good)[0].currencyCode, "USD");
    EXPECT_DOUBLE_EQ((*good)[0].price, 0.99);
    EXPECT_FALSE((*good)[1].available);
    EXPECT_EQ((*good)[1].outcome, StorePurchaseFailure::UserCancelled);
    EXPECT_EQ(LocalStore::ReadCatalogue(dir / "bad.json").error(),
              (dir / "bad.json").string() + ": product x: unknown outcome");
    EXPECT_EQ(LocalStore::ReadCatalogue(dir / "missing.json").error(),
              (dir / "missing.json").string() + ": No such file or directory");
    EXPECT_EQ(LocalStore::ReadCatalogue(dir).error(), dir.string() + ": Is a directory");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Taleweave::Platform
