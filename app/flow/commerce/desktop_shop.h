#pragma once
// DesktopShop: the shop as the desktop app runs it, in one object: the server client's goods
// (ServerCommerce), the local store with its pending-transactions file under `dataDirectory`,
// and the purchase flow on the given frame tasks (the app's RunnerFrameTasks).
//
// The store sells the products of `catalogueFile` when one is given (see LocalStore for its
// form). Without one it sells what the server lists, each at the server's price text in
// `currencyCode` (a bare number shows with the currency's sign, "$0.99", or its code), with the
// number that the price text holds as its price. `SetupStep` is the
// start sequence's shop step (see shop_setup.h); each run takes the server's list afresh.
// Main thread only; the parts passed in must outlive the shop.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/commerce/purchase_flow.h"
#include "app/flow/commerce/server_commerce.h"
#include "app/flow/commerce/shop_setup.h"
#include "platform/core/guid.h"
#include "platform/services/local_store.h"

namespace Taleweave::App::Commerce {

struct DesktopShopParts {
    ServerClient& client;
    CommerceMenu& menu;
    LoadingIndicator& loading;
    CommerceHost& host;
    Platform::AdsService* ads;  // may be null
    Platform::FrameTasks& tasks;
    Platform::Logger& log;
    std::filesystem::path dataDirectory;
    std::optional<std::filesystem::path> catalogueFile{};
    std::string currencyCode = "USD";
};

class DesktopShop {
public:
    explicit DesktopShop(DesktopShopParts parts);
    ~DesktopShop();
    DesktopShop(const DesktopShop&) = delete;
    DesktopShop& operator=(const DesktopShop&) = delete;

    // For the app flow's shop hook.
    SetupStep Step();

    CommerceServer& Server() { return commerce_; }
    Platform::LocalStore& Store() { return *store_; }
    const Platform::LocalStore& Store() const { return *store_; }

    // The store products of the server's list: available, at its price text.
    static std::vector<Platform::LocalStoreProduct> CatalogueOf(const std::vector<ShopProduct>& products,
                                                                const std::string& currencyCode);

private:
    DesktopShopParts parts_;
    ServerCommerce commerce_;
    Platform::SystemGuidSource guids_;
    std::shared_ptr<Platform::LocalStore> store_;
    std::unique_ptr<PurchaseFlow> flow_;
    SetupStep initIAP_;
    bool fixedCatalogue_ = false;
};

}  // namespace Taleweave::App::Commerce
