/*
 * Stands between the game's callbacks and a store service: requests are checked here before they
 * reach the store, and the store's answers come back through the On... methods and are passed on
 * with reasons as text. A purchase gets through only after OnInitialized has set `ready_`. Each
 * callback may be left empty, in which case its event is dropped.
 */
#include "platform/services/store.h"

#include <utility>

namespace Taleweave::Platform {

std::string_view StoreInitFailureName(StoreInitFailure reason) {
    switch (reason) {
        case StoreInitFailure::PurchasingUnavailable: return "PurchasingUnavailable";
        case StoreInitFailure::NoProductsAvailable: return "NoProductsAvailable";
        case StoreInitFailure::AppNotKnown: return "AppNotKnown";
    }
    // Reached only by a value outside the enumerators; leaving out a default lets compilers warn
    // when a new one has no name.
    return "Unknown";
}

std::string_view StorePurchaseFailureName(StorePurchaseFailure reason) {
    switch (reason) {
        case StorePurchaseFailure::PurchasingUnavailable: return "PurchasingUnavailable";
        case StorePurchaseFailure::ExistingPurchasePending: return "ExistingPurchasePending";
        case StorePurchaseFailure::ProductUnavailable: return "ProductUnavailable";
        case StorePurchaseFailure::SignatureInvalid: return "SignatureInvalid";
        case StorePurchaseFailure::UserCancelled: return "UserCancelled";
        case StorePurchaseFailure::PaymentDeclined: return "PaymentDeclined";
        case StorePurchaseFailure::DuplicateTransaction: return "DuplicateTransaction";
        case StorePurchaseFailure::Unknown: return "Unknown";
    }
    return "Unknown";
}

StoreClient::StoreClient(std::shared_ptr<StoreService> store, Callbacks callbacks)
    : store_(std::move(store)), callbacks_(std::move(callbacks)) {}

std::shared_ptr<StoreClient> StoreClient::Create(std::shared_ptr<StoreService> store,
                                                 std::vector<std::string> productIds, Callbacks callbacks) {
    auto client = std::make_shared<StoreClient>(store, std::move(callbacks));
    // The client must exist first because the store is handed it to report to. With a null store
    // the client is still returned, and its purchases fail as not initialized.
    if (store) store->Initialize(client, std::move(productIds));
    return client;
}

void StoreClient::Purchase(const std::optional<std::string>& productId) {
    // A null id is reported to the failure callback as empty text, any other under its own name.
    const std::string id = productId.value_or(std::string());
    auto fail = [&](const char* reason) {
        if (callbacks_.onPurchaseFailed) callbacks_.onPurchaseFailed(id, reason);
    };
    if (!productId) return fail("productId is null");
    // Must precede the lookup, which would otherwise go through a null store.
    if (!ready_ || !store_) return fail("Not yet initialized");
    const auto product = store_->FindProduct(id);
    if (!product) return fail("Product not found");
    if (!product->availableToPurchase) return fail("Product not available to purchase");
    // No callback is made here; the outcome arrives through OnPurchaseDelivered or
    // OnPurchaseFailed.
    store_->InitiatePurchase(id);
}

void StoreClient::ConfirmPending(const StoreProduct& product) {
    if (store_) store_->ConfirmPendingPurchase(product);
}

// Leaves `ready_` untouched, so after a failed start purchases are still refused.
void StoreClient::OnInitializeFailed(StoreInitFailure reason) {
    if (callbacks_.onInitFailed) callbacks_.onInitFailed(std::string(StoreInitFailureName(reason)));
}

void StoreClient::OnPurchaseDelivered(const StoreProduct& product) {
    if (callbacks_.onPurchaseFinished) callbacks_.onPurchaseFinished(product);
}

// The callback gets the id and the reason's name, such as "UserCancelled"; a duplicate ends in
// onPurchaseFinished instead.
void StoreClient::OnPurchaseFailed(const StoreProduct& product, StorePurchaseFailure reason) {
    // A duplicate transaction was paid already: credit it through the normal path.
    if (reason == StorePurchaseFailure::DuplicateTransaction) return OnPurchaseDelivered(product);
    if (callbacks_.onPurchaseFailed)
        callbacks_.onPurchaseFailed(product.id, std::string(StorePurchaseFailureName(reason)));
}

void StoreClient::OnInitialized(std::vector<StoreProduct> products) {
    // Set before the callback so that a purchase made from inside onInitFinished is accepted.
    ready_ = true;
    if (callbacks_.onInitFinished) callbacks_.onInitFinished(products);
}

}  // namespace Taleweave::Platform
