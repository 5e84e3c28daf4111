// ServerCommerce over a real server client and a scripted exchange: answers never arrive
// from inside the call, prices go out as the fewest decimals, statuses are carried over; and
// the frame tasks on the task runner run at the end of the frame or after their time.

#include "app/flow/commerce/server_commerce.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/flow/commerce/desktop_shop.h"
#include "app/flow/commerce/runner_frame_tasks.h"
#include "app/flow/server/testing/fake_exchange.h"
#include "app/flow/server/testing/test_world.h"

namespace Taleweave::App::Commerce {
namespace {

using App::Testing::FakeExchange;

// Units and scale are compared separately, so 120 sent as {1200, 1} would fail although its value
// is equal.
TEST(ServerCommercePriceTest, PricesKeepTheFewestDecimalsThatHoldThem) {
    struct Case {
        double price;
        int64_t units;
        uint8_t scale;
    };
    // 1.23456 fits no scale up to 4, so 12345.6 is rounded to 12346. -2.5 shows that the sign
    // stays in the units.
    const Case cases[] = {{120.0, 120, 0}, {0.99, 99, 2},       {1.5, 15, 1},  {4.99, 499, 2},
                          {0.0, 0, 0},     {1.23456, 12346, 4}, {-2.5, -25, 1}};
    for (const Case& c : cases) {
        const Records::Decimal d = ServerCommerce::PriceDecimal(c.price);
        EXPECT_EQ(d.units, c.units) << c.price;
        EXPECT_EQ(d.scale, c.scale) << c.price;
    }
    // Neither value may reach the scaling loop, where it would end in a cast to an integer that
    // cannot hold it.
    EXPECT_EQ(ServerCommerce::PriceDecimal(std::numeric_limits<double>::quiet_NaN()).units, 0);
    EXPECT_EQ(ServerCommerce::PriceDecimal(std::numeric_limits<double>::infinity()).units, 0);
}

// The numeric price is read out of the price text: "$1.99" gives 1.99, "120 yen" gives 120, and
// "free", which has no number, gives 0 but stays in the catalogue.
TEST(DesktopShopTest, WithoutACatalogueTheStoreSellsTheServersProductsAtTheirPriceTexts) {
    const std::vector<ShopProduct> products = {{"ruby_100", Currency::Ruby, 100, 10, "", "", "$1.99", false},
                                               {"", Currency::Ruby, 1, 0, "", "", "1", false},
                                               {"ticket_5", Currency::Ticket, 5, 0, "", "", "120 yen", false},
                                               {"odd", Currency::Ticket, 5, 0, "", "", "free", false}};
    const auto catalogue = DesktopShop::CatalogueOf(products, "EUR");
    ASSERT_EQ(catalogue.size(), 3u);  // a product without a store id cannot be sold
    EXPECT_EQ(catalogue[0].id, "ruby_100");
    EXPECT_EQ(catalogue[0].priceText, "$1.99");
    // The currency code is the one passed in, even where the text carries another currency's sign.
    // The text itself is left as the server wrote it.
    EXPECT_EQ(catalogue[0].currencyCode, "EUR");
    EXPECT_DOUBLE_EQ(catalogue[0].price, 1.99);
    EXPECT_TRUE(catalogue[0].available);
    EXPECT_FALSE(catalogue[0].outcome);
    EXPECT_DOUBLE_EQ(catalogue[1].price, 120.0);
    EXPECT_DOUBLE_EQ(catalogue[2].price, 0.0);

    // A bare number is shown with its currency, as a store shows its prices.
    const std::vector<ShopProduct> bare = {{"ruby_100", Currency::Ruby, 100, 10, "", "", "0.99", false}};
    // A known sign goes in front, a code without one follows after a space, and an empty code
    // leaves the number alone. The numeric price is 0.99 in each case.
    for (const auto& [code, text] : std::vector<std::pair<std::string, std::string>>{
             {"USD", "$0.99"}, {"EUR", "€0.99"}, {"JPY", "¥0.99"}, {"SEK", "0.99 SEK"}, {"", "0.99"}}) {
        const auto priced = DesktopShop::CatalogueOf(bare, code);
        ASSERT_EQ(priced.size(), 1u);
        EXPECT_EQ(priced[0].priceText, text) << code;
        EXPECT_DOUBLE_EQ(priced[0].price, 0.99) << code;
    }
}

// The sender, the client and the commerce object are built in that order, each on the one before.
// Members are destroyed in reverse order of declaration, so `commerce_` goes before the client and
// the frame tasks it refers to; keep the declarations in this order.
class ServerCommerceTest : public ::testing::Test {
protected:
    ServerCommerceTest() {
        RequestSender::Settings settings;
        settings.transport = {"pkg", "http://127.0.0.1:1/api", "http://127.0.0.1:1/oauth/token", "2", "s", "u", "g", 0};
        sender_ = std::make_unique<RequestSender>(settings, exchange_, nullptr, test_.world->Log());
        client_ = std::make_unique<ServerClient>("pkg", *sender_, DeviceValues{}, test_.archive, test_.world->Log());
        commerce_ = std::make_unique<ServerCommerce>(*client_, tasks_);
    }

    Testing::TestWorld test_{"server-commerce"};
    FakeExchange exchange_;
    Platform::ManualFrameTasks tasks_;
    std::unique_ptr<RequestSender> sender_;
    std::unique_ptr<ServerClient> client_;
    std::unique_ptr<ServerCommerce> commerce_;
    std::vector<std::string> events_;
};

// Covers the path in which the client calls back while `Calling` is still on the stack, so `Later`
// has to queue the answer.
TEST_F(ServerCommerceTest, AnswersGivenAtOnceByTheClientArriveAtTheEndOfTheFrame) {
    commerce_->GetShopProducts([this](auto products, auto items) {
        events_.push_back(std::string("lists ") + (products ? "some" : "none") + (items ? " some" : " none"));
    });
    // The client refuses id "0" itself, with no exchange answered in this test. The null success
    // callback is allowed because `Later` wraps it in a function that does nothing when it is
    // empty.
    commerce_->RequestExchange("0", nullptr, [this](const std::string& m) { events_.push_back(m); });
    commerce_->GetLocalProducts(nullptr, [this](const std::string& m) { events_.push_back(m); });
    // The three answers already exist here but wait in `tasks_`. `EndFrame` then runs them in the
    // order of the calls.
    EXPECT_TRUE(events_.empty());
    tasks_.EndFrame();
    EXPECT_EQ(events_, (std::vector<std::string>{"lists none none", "Product with id 0 not Found",
                                                 "Unable to get local products"}));

    // Gone before the end of the frame: nothing arrives.
    events_.clear();
    commerce_->GetShopProducts([this](auto, auto) { events_.push_back("late"); });
    // The queued task stays in `tasks_` after the reset. It holds `life_` only weakly, finds it
    // expired and skips the callback.
    commerce_.reset();
    tasks_.EndFrame();
    EXPECT_TRUE(events_.empty());
}

TEST_F(ServerCommerceTest, APurchaseSendsThePriceAsDecimalTextAndCarriesTheStatusOver) {
    std::vector<std::string> ids;
    UserStatus status;
    commerce_->RequestPurchase(
        "ruby_100", "{r}", "JPY", 120.0,
        [&](std::vector<std::string> got, UserStatus s) {
            ids = std::move(got);
            status = s;
        },
        nullptr);
    // A token is asked for first. The purchase stands in `pending` only after that exchange has
    // been answered.
    exchange_.Answer(FakeExchange::Token());
    ASSERT_EQ(exchange_.pending.size(), 1u);
    auto sent = Records::DecodeRecord<Records::PurchaseReceiptRequest>(exchange_.pending.front().request.body);
    ASSERT_TRUE(sent && sent->params);
    // The price travels as text, so the double 120.0 has to arrive without a decimal point.
    EXPECT_EQ(sent->params->localized_price, "120");
    Records::PurchaseReceiptResponse answer;
    answer.transaction_ids = std::vector<Records::String>{"t1"};
    Records::UserStatus server;
    server.identifier = "u1";
    server.ruby = 130;
    server.ticket = 2;
    server.point = 5;
    server.free_ticket_time_stamp = 1700000100;
    answer.user_status = server;
    // This answer comes after `RequestPurchase` has returned, so `calling_` is zero and the
    // callback runs inside `Answer`. That is why the results can be checked without an `EndFrame`.
    exchange_.Answer(FakeExchange::Record(answer));
    EXPECT_EQ(ids, (std::vector<std::string>{"t1"}));
    EXPECT_EQ(status.userId, "u1");
    EXPECT_EQ(status.rubies, 130);
    EXPECT_EQ(status.tickets, 2);
    EXPECT_EQ(status.points, 5);
    EXPECT_EQ(status.freeTicketTimeStamp, 1700000100);
}

// One task of each kind is queued before any frame has run, and the growing list shows when each
// one ran.
TEST(RunnerFrameTasksTest, TasksRunAtTheEndOfTheFrameOrAfterTheirTime) {
    Testing::TestWorld test{"runner-tasks"};
    RunnerFrameTasks tasks(test.world->Log(), *test.world);
    std::vector<std::string> ran;
    tasks.AtEndOfFrame([&] { ran.push_back("end"); });
    tasks.After(1.0, [&] { ran.push_back("timed"); });
    EXPECT_TRUE(ran.empty());
    test.Frames(0.25);
    EXPECT_EQ(ran, (std::vector<std::string>{"end"}));
    // The clock now stands at 0.25 + 0.5 = 0.75 seconds, short of the 1.0 asked for. The next step
    // takes it to 1.25 and the timed task runs.
    test.Frames(0.5);
    EXPECT_EQ(ran.size(), 1u);
    test.Frames(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"end", "timed"}));
}

TEST(RunnerFrameTasksTest, WithoutAWorldATaskIsDroppedAndLogged) {
    // A story context that was given no world: the task runner has none to run on.
    Player::StoryContext::Scope story;
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    // This world only serves as the clock that `RunnerFrameTasks` needs. Creating it does not give
    // the task runner a world.
    Platform::World world(sink);
    RunnerFrameTasks tasks(log, world);
    bool ran = false;
    tasks.AtEndOfFrame([&] { ran = true; });
    // A delay of zero is no exception: the task is not run on the spot but dropped like the other
    // one.
    tasks.After(0.0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    // One error for each of the two tasks.
    EXPECT_EQ(sink->Count(Platform::LogLevel::Error, "dropped"), 2u);
}

}  // namespace
}  // namespace Taleweave::App::Commerce
