/*
 * Fills the shop and takes purchases and exchanges through to the reader's new balance. InitIAP
 * gets the goods from the server and opens a store client for their ids; OnStoreReady joins both
 * lists into menu entries, whose taps lead to Purchase or Exchange. A paid purchase comes back
 * through OnPurchaseFinished, is credited by the server and is then confirmed to the store, in
 * that order. Callbacks given to the server, the store client and the menu hold a weak reference
 * to life_ and do nothing once the flow is gone.
 */
#include "app/flow/commerce/purchase_flow.h"

#include <algorithm>
#include <utility>

#include "platform/core/log.h"
#include "platform/services/ads_service.h"

namespace Taleweave::App::Commerce {

// Keeps references to all but the store, so those objects must outlive the flow; ads may be null.
PurchaseFlow::PurchaseFlow(CommerceServer& server, std::shared_ptr<Platform::StoreService> store, CommerceMenu& menu,
                           LoadingIndicator& loading, CommerceHost& host, Platform::AdsService* ads,
                           Platform::Logger& log)
    : server_(server), store_(std::move(store)), menu_(menu), loading_(loading), host_(host), ads_(ads), log_(log) {}

PurchaseFlow::~PurchaseFlow() = default;

// Null for an unknown currency, whose price is then shown as a bare number.
const char* PurchaseFlow::PriceKeyOf(Currency currency) {
    switch (currency) {
        case Currency::Ruby: return "SHOP_RUBIES_FORMAT";
        case Currency::Ticket: return "SHOP_TICKETS_FORMAT";
        case Currency::Points: return "SHOP_POINTS_FORMAT";
        case Currency::Unknown: break;
    }
    return nullptr;
}

std::string PurchaseFlow::TextOf(const std::string& key) const { return host_.Text(key).value_or(key); }

void PurchaseFlow::InitIAP(std::function<void()> finished) {
    // Kept in a member because the store's success and its failure both end the run through it.
    finished_ = std::move(finished);
    std::weak_ptr<int> life = life_;
    server_.GetShopProducts(
        [this, life](std::optional<std::vector<ShopProduct>> products, std::optional<std::vector<ExchangeItem>> items) {
            if (life.expired()) return;
            // A list the server does not have counts as empty; the store client is created all the
            // same.
            products_ = products.value_or(std::vector<ShopProduct>{});
            exchangeItems_ = items.value_or(std::vector<ExchangeItem>{});
            std::vector<std::string> ids;
            for (const auto& p : products_) ids.push_back(p.sku);
            // Each run uses a new store client; answers of an older one are dropped with it.
            Platform::StoreClient::Callbacks callbacks;
            callbacks.onInitFinished = [this, life](const std::vector<Platform::StoreProduct>& storeProducts) {
                if (!life.expired()) OnStoreReady(storeProducts);
            };
            callbacks.onInitFailed = [this, life](const std::string& reason) {
                if (life.expired()) return;
                log_.Error("failed to init purchasing: " + reason);
                TryAgainLater();
                // Also called on failure, so that whoever waits for the shop can go on. The member
                // is emptied before the call, so a callback that starts InitIAP again does not
                // lose its new one.
                if (auto done = std::exchange(finished_, nullptr)) done();
            };
            callbacks.onPurchaseFinished = [this, life](const Platform::StoreProduct& product) {
                if (!life.expired()) OnPurchaseFinished(product);
            };
            callbacks.onPurchaseFailed = [this, life](const std::string&, const std::string&) {
                if (!life.expired()) OnPurchaseFailed();
            };
            // A purchase begun on the older client gets no answer any more; a flag left set would
            // block every later tap.
            purchaseUnderWay_ = false;
            client_ = Platform::StoreClient::Create(store_, std::move(ids), std::move(callbacks));
        });
}

void PurchaseFlow::OnStoreReady(const std::vector<Platform::StoreProduct>& storeProducts) {
    std::vector<ShopItem> items;
    for (const auto& product : products_) {
        // Joined by sku. The entries keep the server's order, and goods that the store does not
        // know or cannot sell now are left out.
        auto found = std::find_if(storeProducts.begin(), storeProducts.end(),
                                  [&](const auto& s) { return s.id == product.sku; });
        if (found == storeProducts.end() || !found->availableToPurchase) continue;
        ShopItem item;
        const bool ruby = product.currency == Currency::Ruby;
        item.tab = ruby ? 0 : 1;
        item.kind = ruby ? 0 : 1;
        item.priceText = found->localizedPriceText;
        // The reader sees the total: 100 with a bonus of 20 shows as 120.
        item.amount = product.amount + product.bonusAmount;
        item.hotDeal = product.hotDeal;
        // Holds a copy of the product, as a later InitIAP replaces products_ while the menu may
        // still show this entry.
        item.onSelect = [this, life = std::weak_ptr<int>(life_), product] {
            if (!life.expired()) Purchase(product);
        };
        items.push_back(std::move(item));
    }
    for (const auto& exchange : exchangeItems_) {
        ShopItem item;
        item.tab = 2;
        item.kind = exchange.currency == Currency::Ruby ? 0 : 1;
        // A price of 5 tickets is put into the text of SHOP_TICKETS_FORMAT, a price of 1 into its
        // "_ONE" form where there is one, and an unknown currency gives "5".
        const char* priceKey = PriceKeyOf(exchange.priceCurrency);
        item.priceText =
            priceKey != nullptr ? CountedText(host_, priceKey, exchange.price) : std::to_string(exchange.price);
        item.amount = exchange.amount;
        item.onSelect = [this, life = std::weak_ptr<int>(life_), exchange] {
            if (!life.expired()) Exchange(exchange);
        };
        items.push_back(std::move(item));
    }
    // Set before the callback runs, so a reader who waited on a retry finds the entries in place.
    // The empty retry replaces one left by an earlier failure.
    menu_.SetShopItems(std::move(items), nullptr);
    if (auto done = std::exchange(finished_, nullptr)) done();
}

// Empties the shop and leaves a retry for the next time it is needed. If that fails too, this runs
// again and sets a new retry before the continuation is called, so the reader is not left waiting.
void PurchaseFlow::TryAgainLater() {
    menu_.SetShopItems({}, [this, life = std::weak_ptr<int>(life_)](std::function<void()> continuation) {
        if (life.expired()) return;
        loading_.Show();
        // Needs no life check of its own: it is stored in finished_, which goes with the flow.
        InitIAP([this, continuation = std::move(continuation)] {
            loading_.Hide();
            if (continuation) continuation();
        });
    });
}

void PurchaseFlow::Purchase(const ShopProduct& product) {
    // The indicator is up and the store is busy with the first tap: no second purchase.
    if (purchaseUnderWay_) return;
    purchaseUnderWay_ = true;
    loading_.Show();
    // Without a client no answer would ever come, so the failure path is taken at once to clear
    // the flag and hide the indicator.
    if (client_) {
        client_->Purchase(product.sku);
    } else {
        OnPurchaseFailed();
    }
}

// Not always the end of a tap: the store also delivers purchases here that were left open earlier.
void PurchaseFlow::OnPurchaseFinished(const Platform::StoreProduct& product) {
    // The receipt stands in where the store gives no transaction id, so that two such purchases do
    // not share an empty key.
    const std::string key = product.transactionId.empty() ? product.receipt : product.transactionId;
    // Delivered again while its crediting is under way: the first answer settles it.
    if (!crediting_.insert(key).second) return;
    std::weak_ptr<int> life = life_;
    // The transaction is confirmed to the client that delivered it, even if InitIAP has replaced
    // client_ by the time the server answers.
    auto client = client_;
    server_.RequestPurchase(
        product.id, product.receipt, product.isoCurrencyCode, product.localizedPrice,
        [this, life, client, product, key](std::vector<std::string>, UserStatus status) {
            if (life.expired()) return;
            crediting_.erase(key);
            purchaseUnderWay_ = false;
            // Credited: close the store's transaction before anything else can fail.
            if (client) client->ConfirmPending(product);
            host_.ApplyStatus(status, nullptr);
            loading_.Hide();
            menu_.ShowMessage(TextOf("PURCHASE_COMPLETE"), nullptr);
            if (ads_) ads_->TrackPurchase(product.id, product.isoCurrencyCode, product.localizedPrice);
            host_.SendPurchase(product);
        },
        [this, life, key](const std::string&) {
            if (life.expired()) return;
            // Without this the next delivery would be taken for a repeat and dropped.
            crediting_.erase(key);
            // Left open in the store, which delivers it again.
            OnPurchaseFailed();
        });
}

// Shared by a missing client, a failure in the store and a failed crediting; clearing the flag
// lets the reader try again.
void PurchaseFlow::OnPurchaseFailed() {
    purchaseUnderWay_ = false;
    loading_.Hide();
    menu_.ShowMessage(TextOf("PURCHASE_FAILED"), nullptr);
}

void PurchaseFlow::Exchange(const ExchangeItem& item) {
    // Points are checked before the request, and the menu has told the reader when they are short,
    // so nothing more is shown. Other currencies are left to the server, whose failure shows
    // EXCHANGE_FAILED.
    if (item.priceCurrency == Currency::Points && !menu_.CheckRequiredAssets(0, 0, item.price)) return;
    loading_.Show();
    std::weak_ptr<int> life = life_;
    server_.RequestExchange(
        item.id,
        [this, life](UserStatus status) {
            if (life.expired()) return;
            loading_.Hide();
            host_.ApplyStatus(status, nullptr);
            menu_.ShowMessage(TextOf("EXCHANGE_COMPLETE"), nullptr);
        },
        [this, life](const std::string&) {
            if (life.expired()) return;
            loading_.Hide();
            menu_.ShowMessage(TextOf("EXCHANGE_FAILED"), nullptr);
        });
}

}  // namespace Taleweave::App::Commerce
