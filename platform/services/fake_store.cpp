/*
 * Plays the store's side of a purchase under the test's control. Initialize only remembers the
 * listener and ids; FinishInitialize opens the store and reports the registered products it knows.
 * Deliver puts a transaction in open_, where it stays until ConfirmPendingPurchase removes it. The
 * listener is held weakly, so answers are dropped once it is gone.
 */
#include "platform/services/fake_store.h"

#include <algorithm>

namespace Taleweave::Platform {

void FakeStore::Initialize(std::weak_ptr<StoreListener> listener, std::vector<std::string> productIds) {
    listener_ = std::move(listener);
    // Copied here because the next line moves productIds away.
    registered_ = productIds;
    initializations.push_back(std::move(productIds));
    ready_ = false;
}

std::optional<StoreProduct> FakeStore::FindProduct(std::string_view id) const {
    if (!ready_ || std::find(registered_.begin(), registered_.end(), id) == registered_.end()) return std::nullopt;
    auto found = std::find_if(products_.begin(), products_.end(), [&](const auto& p) { return p.id == id; });
    if (found == products_.end()) return std::nullopt;
    return *found;
}

// Recorded even when no open transaction matches, so repeated confirmations can be counted.
void FakeStore::ConfirmPendingPurchase(const StoreProduct& product) {
    confirmed.push_back(product);
    std::erase_if(open_, [&](const auto& t) { return t.transactionId == product.transactionId; });
}

void FakeStore::FinishInitialize() {
    // Must come before the loop, since FindProduct answers nothing until the store is ready.
    ready_ = true;
    std::vector<StoreProduct> known;
    for (const auto& id : registered_)
        if (auto product = FindProduct(id)) known.push_back(*product);
    if (auto l = listener_.lock()) l->OnInitialized(known);
}

void FakeStore::FailInitialize(StoreInitFailure reason) {
    if (auto l = listener_.lock()) l->OnInitializeFailed(reason);
}

StoreProduct FakeStore::Deliver(const std::string& productId, const std::string& transactionId) {
    StoreProduct product;
    product.id = productId;
    auto found = std::find_if(products_.begin(), products_.end(), [&](const auto& p) { return p.id == productId; });
    // A product the store does not know is still delivered, carrying just its id, transaction id
    // and receipt.
    if (found != products_.end()) product = *found;
    product.transactionId = transactionId;
    product.receipt = "receipt-" + transactionId;
    open_.push_back(product);
    Redeliver(product);
    return product;
}

void FakeStore::Redeliver(const StoreProduct& product) {
    if (auto l = listener_.lock()) l->OnPurchaseDelivered(product);
}

void FakeStore::Fail(const std::string& productId, StorePurchaseFailure reason) {
    StoreProduct product;
    auto open = std::find_if(open_.begin(), open_.end(), [&](const auto& p) { return p.id == productId; });
    auto found = std::find_if(products_.begin(), products_.end(), [&](const auto& p) { return p.id == productId; });
    // A duplicate failure carries the open transaction with its receipt, so the listener can still
    // process it.
    if (reason == StorePurchaseFailure::DuplicateTransaction && open != open_.end()) product = *open;
    else if (found != products_.end()) product = *found;
    product.id = productId;
    if (auto l = listener_.lock()) l->OnPurchaseFailed(product, reason);
}

}  // namespace Taleweave::Platform
