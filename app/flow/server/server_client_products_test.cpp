// ServerClient's goods: the shop lists of the login answer, store purchases with their
// confirmation, exchanges, local products and the reward requests, over a scripted exchange.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/server/server_client.h"
#include "app/flow/server/testing/drama_fixture.h"
#include "app/flow/server/testing/fake_exchange.h"
#include "app/flow/server/testing/test_world.h"

namespace Taleweave::App {
namespace {

using Records::AssetGroup;
using Testing::FakeExchange;

// Checks ServerClient's shop, exchange, purchase, local product and minigame calls by leaving
// every request in a FakeExchange until the test answers it by hand. Small builders make the
// server records, and the fixture joins a RequestSender to that exchange and walks the client
// through language choice and login. A test then makes a call, decodes the body of the pending
// request, feeds in an encoded answer and looks at what the callbacks left behind. Callbacks run
// before Answer returns, so results are checked straight after it. One test needs no exchange and
// examines LocalProduct alone.
Records::ShopProduct StoreProduct(std::string sku, AssetGroup group, int32_t amount, int32_t bonus) {
    Records::ShopProduct p;
    p.store_product_id = std::move(sku);
    p.asset_group_id = group;
    p.amount = amount;
    p.bonus = bonus;
    p.title = "t";
    p.desc = "d";
    p.price = "0.99";
    p.hot_deal = true;
    return p;
}

// The goods are always tickets, and only the payment side varies: Offer(33, 3, AssetGroup::Point,
// 50) gives three tickets for 50 points.
Records::ExchangeOffer Offer(int32_t assetId, int32_t num, AssetGroup payGroup, int32_t payNum) {
    Records::ExchangeOffer o;
    o.asset_id = assetId;
    o.asset_group_id = AssetGroup::Ticket;
    o.asset_num = num;
    o.ex_asset_group_id = payGroup;
    o.ex_asset_num = payNum;
    o.title = "x";
    return o;
}

// The drama id is the 7 that LogIn puts into the login answer, and every product costs 20 rubies
// or one ticket, so tests vary only the key, the place and the owned count.
Records::LocalProduct Choice(std::string key, int32_t episode, int32_t chapter, int32_t owned) {
    Records::LocalProduct p;
    p.key = std::move(key);
    p.drama_id = 7;
    p.episode_id = episode;
    p.chapter_id = chapter;
    p.price = 20;
    p.ticket = 1;
    p.purchased_num = owned;
    return p;
}

// Tests tell one answer's status from another by the ruby count alone; the other values are fixed
// filler.
Records::UserStatus Status(int32_t ruby) {
    Records::UserStatus s;
    s.identifier = "u1";
    s.ruby = ruby;
    s.ticket = 4;
    s.point = 9;
    return s;
}

// Members are declared in the order they depend on each other: the world and the exchange first,
// then the sender that uses them, then the client that is handed the sender.
class ProductsTest : public ::testing::Test {
protected:
    ProductsTest() {
        RequestSender::Settings settings;
        settings.transport = {"pkg", "http://127.0.0.1:1/api", "http://127.0.0.1:1/oauth/token", "2", "s", "u", "g", 0};
        sender_ = std::make_unique<RequestSender>(settings, exchange_, nullptr, test_.world->Log());
        client_ = std::make_unique<ServerClient>("pkg", *sender_, DeviceValues{}, test_.archive, test_.world->Log());
    }
    // Members die in reverse order of declaration, so failures_ and fail_ would go before client_.
    // Resetting the client here ends it while everything its callbacks may reach still exists.
    ~ProductsTest() override { client_.reset(); }

    // A language chosen, then a login whose answer carries `answer`'s shop lists.
    void LogIn(Records::LoginResponse answer) {
        client_->DownloadLanguageList([](std::vector<std::string>) {}, nullptr);
        // The first request of a session is for a token, so the token is answered before the
        // language list. The later steps of the login reuse it and are answered directly with
        // their records.
        exchange_.Answer(FakeExchange::Token());
        Records::LanguageListResponse list;
        Records::LanguageInfo info;
        info.id = 1;
        info.title = "English";
        list.languages = std::vector<Records::Nullable<Records::LanguageInfo>>{info};
        exchange_.Answer(FakeExchange::Record(list));
        client_->SetLanguage(
            "English", [] {}, nullptr);
        exchange_.Answer(FakeExchange::Record(Records::SetLanguageResponse{}));
        bool loggedIn = false;
        client_->Login(
            std::nullopt, "pkg", std::nullopt, [&](const LoginResult&) { loggedIn = true; }, fail_);
        // A drama record is added only when the test brought none, so an episode list set by the
        // caller survives. The id and the manifest list are overwritten in either case.
        if (!answer.drama) answer.drama = Records::DramaInfo{};
        answer.drama->drama_id = 7;
        answer.drama->manifest_list = std::vector<Records::Nullable<Records::ManifestInfo>>{Records::ManifestInfo{}};
        exchange_.Answer(FakeExchange::Record(answer));
        // A fatal assertion in a helper leaves only the helper, so after a failed login the test
        // body still runs on and reports further errors of its own.
        ASSERT_TRUE(loggedIn);
    }
    // Answers the front request only if it asks for a token, which lets a loop call this on each
    // round although just the first round needs a token. The empty check has to come first because
    // front() on an empty container is undefined.
    void AnswerToken() {
        if (!exchange_.pending.empty() && exchange_.pending.front().request.url.ends_with("/oauth/token")) {
            exchange_.Answer(FakeExchange::Token());
        }
    }
    // The lists hold the awkward cases on purpose of the tests below: a product whose asset group
    // 7 has no matching currency, and a hole at position 1 between two real offers.
    void LogInWithShop() {
        Records::LoginResponse answer;
        answer.shop_products = std::vector<Records::Nullable<Records::ShopProduct>>{
            StoreProduct("ruby_100", AssetGroup::Ruby, 100, 20), StoreProduct("ticket_5", AssetGroup::Ticket, 5, 0),
            StoreProduct("odd", static_cast<AssetGroup>(7), 1, 0)};
        answer.exchange_offers = std::vector<Records::Nullable<Records::ExchangeOffer>>{
            Offer(11, 1, AssetGroup::Ruby, 10), std::nullopt, Offer(33, 3, AssetGroup::Point, 50)};
        LogIn(answer);
    }
    // Decodes a waiting request without answering it, so the request stays pending. It yields
    // nothing when fewer requests are waiting than the index needs, which is why callers assert on
    // the result before reading it.
    template <class Request>
    std::optional<Request> Sent(std::size_t index = 0) {
        if (exchange_.pending.size() <= index) return std::nullopt;
        return Records::DecodeRecord<Request>(exchange_.pending[index].request.body).Take();
    }

    Testing::TestWorld test_{"products"};
    FakeExchange exchange_;
    std::unique_ptr<RequestSender> sender_;
    std::unique_ptr<ServerClient> client_;
    std::vector<std::string> failures_;
    // Each message is appended, so a test can check how often a failure was reported as well as
    // its text.
    ServerClient::Failure fail_ = [this](std::string m) { failures_.push_back(std::move(m)); };
};

TEST_F(ProductsTest, ShopListsComeFromTheLoginWithCurrenciesConvertedAndPositionsAsIds) {
    bool answered = false;
    // Before the login there are no lists, yet the callback still runs, at once and with two empty
    // optionals; no request has to be answered for it.
    client_->GetShopProducts([&](auto products, auto items) {
        answered = true;
        EXPECT_FALSE(products);
        EXPECT_FALSE(items);
    });
    EXPECT_TRUE(answered);

    LogInWithShop();
    std::optional<std::vector<ShopProduct>> products;
    std::optional<std::vector<ExchangeItem>> items;
    client_->GetShopProducts([&](auto p, auto i) {
        products = std::move(p);
        items = std::move(i);
    });
    ASSERT_TRUE(products && items);
    // A product with an unknown currency is kept in the list and marked Currency::Unknown, so all
    // three come through, unlike the empty offer, which is dropped.
    ASSERT_EQ(products->size(), 3u);
    EXPECT_EQ((*products)[0].sku, "ruby_100");
    EXPECT_EQ((*products)[0].currency, Currency::Ruby);
    EXPECT_EQ((*products)[0].bonusAmount, 20);
    EXPECT_EQ((*products)[0].priceText, "0.99");
    EXPECT_TRUE((*products)[0].hotDeal);
    EXPECT_EQ((*products)[1].currency, Currency::Ticket);
    EXPECT_EQ((*products)[2].currency, Currency::Unknown);
    // The missing second entry keeps its place: the third item is "2".
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].id, "0");
    EXPECT_EQ((*items)[0].priceCurrency, Currency::Ruby);
    EXPECT_EQ((*items)[1].id, "2");
    EXPECT_EQ((*items)[1].priceCurrency, Currency::Points);
    EXPECT_EQ((*items)[1].price, 50);
}

TEST_F(ProductsTest, AnExchangeSendsTheOfferOfItsPositionAndBadIdsFailWithoutARequest) {
    LogInWithShop();
    // Each id fails for its own reason: "1" is the empty entry, "3" lies past the last position 2,
    // "-1" is below the first, "x" and "" hold no number, and "2 " has a trailing space although
    // "2" itself is valid.
    for (std::string id : {"1", "3", "-1", "x", "", "2 "}) {
        client_->RequestExchange(id, nullptr, fail_);
        ASSERT_FALSE(failures_.empty()) << id;
        EXPECT_EQ(failures_.back(), "Product with id " + id + " not Found");
    }
    EXPECT_TRUE(exchange_.pending.empty());

    std::optional<UserStatus> status;
    client_->RequestExchange(
        "2", [&](const UserStatus& s) { status = s; }, fail_);
    // Id "2" picks the entry at position 2, Offer(33, 3, AssetGroup::Point, 50). Its numbers
    // travel as text, with the paying group sent as its enum value, "4" for Point.
    auto request = Sent<Records::ExchangeRequest>();
    ASSERT_TRUE(request && request->params);
    EXPECT_EQ(request->params->asset_id, "33");
    EXPECT_EQ(request->params->asset_num, "3");
    EXPECT_EQ(request->params->exchange_asset_group_id, "4");
    EXPECT_EQ(request->params->exchange_asset_num, "50");
    Records::ExchangeResponse answer;
    answer.user_status = Status(5);
    exchange_.Answer(FakeExchange::Record(answer));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->rubies, 5);
}

// When the connection breaks after sending, the client cannot know whether the server already
// carried out the exchange, so a repeat could make the reader pay twice.
TEST_F(ProductsTest, AnExchangeWhoseConnectionBreaksAfterSendingFailsAndIsNotSentAgain) {
    LogInWithShop();
    client_->RequestExchange("0", nullptr, fail_);
    ASSERT_EQ(exchange_.pending.size(), 1u);
    exchange_.Answer(FakeExchange::Broken(Platform::HttpError::Network));
    // Frames are run after the failure so that a delayed resend would have the chance to show up
    // in pending.
    test_.Frames(60.0, 1.0);
    EXPECT_TRUE(exchange_.pending.empty());
    EXPECT_EQ(failures_.size(), 1u);
}

TEST_F(ProductsTest, APurchaseAnswersFirstThenConfirmsEveryIdOnce) {
    LogInWithShop();
    std::vector<std::string> events;
    // The price is an unscaled number with its count of decimals: 150 with 2 decimals must reach
    // the server as "1.50", trailing zero included.
    client_->RequestPurchase(
        "ruby_100", "{receipt}", "USD", Records::Decimal{150, 2},
        [&](std::vector<std::string> ids, const UserStatus& s) {
            events.push_back("success " + std::to_string(ids.size()) + " " + std::to_string(s.rubies));
            // The pending count is taken inside the callback. Zero there and one after Answer
            // returns prove that the caller hears of the purchase before the confirmation is sent.
            events.push_back("pending " + std::to_string(exchange_.pending.size()));
        },
        fail_);
    auto request = Sent<Records::PurchaseReceiptRequest>();
    ASSERT_TRUE(request && request->params);
    EXPECT_EQ(request->params->receipt, "{receipt}");
    EXPECT_EQ(request->params->currency_code, "USD");
    EXPECT_EQ(request->params->localized_price, "1.50");
    Records::PurchaseReceiptResponse answer;
    answer.transaction_ids = std::vector<Records::String>{"t1", "t2"};
    answer.user_status = Status(120);
    exchange_.Answer(FakeExchange::Record(answer));
    EXPECT_EQ(events, (std::vector<std::string>{"success 2 120", "pending 0"}));
    ASSERT_EQ(exchange_.pending.size(), 1u);
    auto confirm = Sent<Records::PurchaseCompleteRequest>();
    ASSERT_TRUE(confirm && confirm->params);
    // Both ids go out in a single confirmation, in the order of the answer.
    EXPECT_EQ(confirm->params->transaction_ids, (std::vector<Records::String>{"t1", "t2"}));

    // A failed confirmation is one error line and reaches nobody.
    exchange_.Answer(FakeExchange::Ok("", {{"X-Status", "2"}}));
    EXPECT_TRUE(failures_.empty());
    EXPECT_EQ(test_.sink->Count("RequestPurchaseComplete Error "), 1u);
}

TEST_F(ProductsTest, LocalProductsComeWithTheProgressLoadAndEachPurchase) {
    // No list has been loaded yet. Asking for it fails, a purchase without a key is refused for
    // the key, and a purchase with a key finds no product; none of the three sends a request.
    client_->GetLocalProducts(nullptr, fail_);
    client_->RequestLocalPurchase(std::nullopt, 1, nullptr, fail_);
    client_->RequestLocalPurchase("gown", 1, nullptr, fail_);
    EXPECT_EQ(failures_, (std::vector<std::string>{"Unable to get local products", "Invalid local product",
                                                   "Local product not found"}));
    EXPECT_TRUE(exchange_.pending.empty());

    const auto entries = ServerClient::ConvertLocalProducts(
        std::vector<Records::Nullable<Records::LocalProduct>>{Choice("gown", 101, 2, 0), Choice("ring", 202, 3, 1)});
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[1].Id(), "ring");
    EXPECT_EQ((*entries)[1].episodeId, 202);
    EXPECT_EQ((*entries)[1].chapterId, 3);
    EXPECT_EQ((*entries)[1].OwnedCount(), 1);
    // Only the key decides whether two products are the same: this one differs in both prices and
    // in its owned count and still matches.
    EXPECT_TRUE((*entries)[0].SameProduct(LocalProduct{"gown", 0, 0, 5}));
    EXPECT_FALSE((*entries)[0].SameProduct((*entries)[1]));
    // A default-made record list converts to no value, not to an empty vector, so callers can tell
    // "no list came" from "nothing for sale".
    EXPECT_FALSE(ServerClient::ConvertLocalProducts(Records::List<Records::Nullable<Records::LocalProduct>>{}));
}

// A local product's key and counts are held masked (the record's own bytes never show them),
// and a product is found by its key's holder. A copy keeps its values when the original is
// set again.
TEST(LocalProductRecord, HoldsItsKeyAndCountsMaskedAndIsFoundByItsKey) {
    // Each value consists of four different non-zero bytes, so finding them in the object would
    // hardly be chance. A small number such as 1 is mostly zero bytes and could match by accident.
    constexpr std::int32_t kRubies = 0x2468ACE1;
    constexpr std::int32_t kTickets = 0x13579BDF;
    constexpr std::int32_t kOwned = 0x0FEDCBA9;
    LocalProduct product{"gown", kRubies, kTickets, kOwned};
    // The view covers the object's own storage only, not memory it may point to. A short string
    // kept inline in a plain std::string would show up here.
    const std::string_view bytes(reinterpret_cast<const char*>(&product), sizeof product);
    EXPECT_EQ(bytes.find("gown"), std::string_view::npos);
    for (std::int32_t value : {kRubies, kTickets, kOwned}) {
        const std::string_view plain(reinterpret_cast<const char*>(&value), sizeof value);
        EXPECT_EQ(bytes.find(plain), std::string_view::npos) << value;
    }
    EXPECT_EQ(product.Id(), "gown");
    EXPECT_EQ(product.RubyPrice(), kRubies);
    EXPECT_EQ(product.TicketPrice(), kTickets);
    EXPECT_EQ(product.OwnedCount(), kOwned);
    EXPECT_TRUE(product.HasId(Common::ProtectedString("gown")));
    EXPECT_FALSE(product.HasId(Common::ProtectedString("gowns")));
    // A holder without a value must not match a product that has a key.
    EXPECT_FALSE(product.HasId(Common::ProtectedString(std::nullopt)));

    // The copy is made before the setters run, so its old count and key show that the two objects
    // share no state.
    const LocalProduct copy = product;
    product.SetOwnedCount(1);
    product.SetId("ring");
    EXPECT_EQ(copy.OwnedCount(), kOwned);
    EXPECT_EQ(copy.Id(), "gown");
    EXPECT_FALSE(copy.SameProduct(product));
    EXPECT_TRUE(LocalProduct().SameProduct(LocalProduct{"", 1, 2, 3}));  // both without a key
}

TEST_F(ProductsTest, ALocalPurchaseNamesItsPlaceAndReplacesTheList) {
    // Loading progress needs two sources: the server's episode list, which comes with this login,
    // and the drama data set afterwards. Without either, LoadGameProgress fails before it sends
    // anything.
    Records::LoginResponse login;
    Records::EpisodeInfo episode;
    episode.episode_id = 101;
    login.drama = Records::DramaInfo{};
    login.drama->episode_list = std::vector<Records::Nullable<Records::EpisodeInfo>>{episode};
    LogIn(login);
    client_->SetDramaData(std::make_shared<DramaData>(Testing::TwoEpisodeDrama()));

    client_->LoadGameProgress(
        "e1", [](Data::SaveData) {}, fail_);
    Records::ProgressLoadResponse loaded;
    loaded.products =
        std::vector<Records::Nullable<Records::LocalProduct>>{Choice("gown", 101, 2, 0), Choice("ring", 101, 3, 0)};
    exchange_.Answer(FakeExchange::Record(loaded));
    std::vector<LocalProduct> listed;
    client_->GetLocalProducts([&](std::vector<LocalProduct> p) { listed = std::move(p); }, fail_);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].Id(), "ring");
    EXPECT_EQ(listed[1].RubyPrice(), 20);

    std::vector<LocalProduct> after;
    std::optional<UserStatus> status;
    client_->RequestLocalPurchase(
        "ring", 1,
        [&](std::vector<LocalProduct> p, const UserStatus& s) {
            after = std::move(p);
            status = s;
        },
        fail_);
    auto request = Sent<Records::LocalPurchaseRequest>();
    ASSERT_TRUE(request && request->purchase && request->product_list);
    // The caller passes only the key and the number. The place is taken from the kept entry:
    // chapter "3" belongs to "ring", while "gown" sits in chapter 2.
    EXPECT_EQ(request->purchase->product_key, "ring");
    EXPECT_EQ(request->purchase->product_num, "1");
    EXPECT_EQ(request->purchase->drama_id, "7");
    EXPECT_EQ(request->purchase->episode_id, "101");
    EXPECT_EQ(request->purchase->chapter_id, "3");
    Records::LocalPurchaseResponse bought;
    // The answer lists "ring" alone, so a client that merged lists instead of replacing them would
    // report two products.
    bought.products = std::vector<Records::Nullable<Records::LocalProduct>>{Choice("ring", 101, 3, 1)};
    bought.user_status = Status(0);
    exchange_.Answer(FakeExchange::Record(bought));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].OwnedCount(), 1);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->rubies, 0);
    // The answer's list is the one kept: "gown" is gone.
    client_->RequestLocalPurchase("gown", 1, nullptr, fail_);
    EXPECT_EQ(failures_, (std::vector<std::string>{"Local product not found"}));
}

TEST_F(ProductsTest, ASpinShowsTheSymbolOfItsPrizeAndNeverNegativePoints) {
    struct Case {
        int32_t prize;
        int32_t point;
        bool second;
        std::optional<std::string> icon;
        int32_t points;
    };
    // Prize 1 appears with both values of the flag and gives "cherry" or "heart", so the flag
    // picks the symbol there. Prize 9 has no symbol but keeps its 40 points, and -5 points are
    // raised to 0.
    const Case cases[] = {{3, -5, false, "vantor", 0}, {9, 40, false, std::nullopt, 40}, {1, 10, false, "cherry", 10},
                          {1, 10, true, "heart", 10},  {4, 1, true, "chan", 1},          {5, 7, true, "seven", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prize);
        client_->SetSymbolCoin([second = c.second] { return second; });
        std::optional<MinigameResult> result;
        client_->RequestMinigameStart([&](const MinigameResult& r, const UserStatus&) { result = r; }, fail_);
        // This test never logs in, so the first spin has to fetch a token. Later rounds find the
        // spin request at the front and this call does nothing.
        AnswerToken();
        Records::MinigameStartResponse answer;
        // The record takes the points before the prize, the reverse of the order in Case.
        answer.result = Records::MinigameStartResult{c.point, c.prize, 2, "video", false, 1234};
        answer.user_status = Status(1);
        exchange_.Answer(FakeExchange::Record(answer));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->icon, c.icon);
        EXPECT_EQ(result->points, c.points);
        EXPECT_EQ(result->extraMultiplier, 2);
        EXPECT_EQ(result->adNetwork, "video");
        EXPECT_FALSE(result->available);
        EXPECT_EQ(result->availableAt, 1234);
    }
    // An answer without the spin's entry is a failure, not an empty win.
    client_->RequestMinigameStart([](const MinigameResult&, const UserStatus&) { FAIL(); }, fail_);
    // The token from the loop still holds, so this answer goes directly to the spin request.
    exchange_.Answer(FakeExchange::Record(Records::MinigameStartResponse{}));
    EXPECT_EQ(failures_, (std::vector<std::string>{"invalid response data"}));
}

}  // namespace
}  // namespace Taleweave::App
