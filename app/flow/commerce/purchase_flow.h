#pragma once
// PurchaseFlow: the shop. It asks the server which products and exchange items it offers,
// starts the store with them, fills the shop with what the store can sell, and carries each
// purchase from the store's delivery to the server's credit and the store's confirmation.
//
// A purchase is never granted twice nor lost: the store's transaction is confirmed only after
// the server credited it, so a failed or lost answer leaves it open in the store, which
// delivers it again (the server credits a transaction once). A tap while a purchase is under
// way starts no second one, and a delivery whose crediting is already under way is not sent
// again. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/flow/commerce/commerce_host.h"
#include "app/flow/commerce/commerce_server.h"
#include "platform/services/store.h"

namespace Taleweave::Platform {
class AdsService;
class Logger;
}  // namespace Taleweave::Platform

namespace Taleweave::App::Commerce {

class PurchaseFlow {
public:
    PurchaseFlow(CommerceServer& server, std::shared_ptr<Platform::StoreService> store, CommerceMenu& menu,
                 LoadingIndicator& loading, CommerceHost& host, Platform::AdsService* ads, Platform::Logger& log);
    ~PurchaseFlow();

    // Step of the start sequence; `finished` runs exactly once per run.
    void InitIAP(std::function<void()> finished);
    void Purchase(const ShopProduct& product);
    void Exchange(const ExchangeItem& item);

    // The language table's key of an amount of the currency, the amount in its "{0}" ("{0} rubies");
    // null for a currency the app does not know, whose amounts show as plain numbers.
    static const char* PriceKeyOf(Currency currency);

    bool PurchaseUnderWay() const { return purchaseUnderWay_; }

private:
    void OnStoreReady(const std::vector<Platform::StoreProduct>& storeProducts);
    void OnPurchaseFinished(const Platform::StoreProduct& product);
    void OnPurchaseFailed();
    void TryAgainLater();
    std::string TextOf(const std::string& key) const;

    CommerceServer& server_;
    std::shared_ptr<Platform::StoreService> store_;
    CommerceMenu& menu_;
    LoadingIndicator& loading_;
    CommerceHost& host_;
    Platform::AdsService* ads_;
    Platform::Logger& log_;

    std::shared_ptr<Platform::StoreClient> client_;
    std::vector<ShopProduct> products_;
    std::vector<ExchangeItem> exchangeItems_;
    std::function<void()> finished_;
    bool purchaseUnderWay_ = false;
    std::set<std::string> crediting_;  // transaction ids sent to the server, not yet answered
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace Taleweave::App::Commerce
