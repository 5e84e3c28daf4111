#pragma once
// FakeStore: a recording store for tests. It answers nothing by itself: the test decides
// each outcome and when it arrives (FinishInitialize, Deliver, Fail), and reads what the
// client asked for. Delivered purchases stay open until confirmed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/store.h"

namespace Taleweave::Platform {

class FakeStore final : public StoreService {
public:
    // The products the store knows; those registered by Initialize are reported ready.
    void SetProducts(std::vector<StoreProduct> products) { products_ = std::move(products); }

    void Initialize(std::weak_ptr<StoreListener> listener, std::vector<std::string> productIds) override;
    std::optional<StoreProduct> FindProduct(std::string_view id) const override;
    void InitiatePurchase(const std::string& productId) override { purchases.push_back(productId); }
    void ConfirmPendingPurchase(const StoreProduct& product) override;

    // Reports the store ready with the known products that were registered.
    void FinishInitialize();
    void FailInitialize(StoreInitFailure reason);
    // Delivers a paid purchase of the product (with a receipt and the transaction id).
    StoreProduct Deliver(const std::string& productId, const std::string& transactionId);
    // Delivers again a transaction that is still open.
    void Redeliver(const StoreProduct& product);
    void Fail(const std::string& productId, StorePurchaseFailure reason);

    std::vector<StoreProduct> OpenTransactions() const { return open_; }

    std::vector<std::vector<std::string>> initializations;  // the ids of each Initialize
    std::vector<std::string> purchases;                     // InitiatePurchase, in order
    std::vector<StoreProduct> confirmed;                    // ConfirmPendingPurchase, in order

private:
    std::weak_ptr<StoreListener> listener_;
    std::vector<std::string> registered_;
    std::vector<StoreProduct> products_;
    std::vector<StoreProduct> open_;
    bool ready_ = false;
};

}  // namespace Taleweave::Platform
