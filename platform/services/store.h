#pragma once
// The platform's in-app purchase service, and StoreClient, the app's listener on it.
//
// Every product is consumable. A delivered purchase stays pending in the store until the app
// confirms it (after its server credited it); until then the store may deliver it again, also
// after a restart. StoreClient passes every outcome to the four callbacks of its creator and
// never completes a purchase on its own.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {

// One product as the store sells it. `receipt` and `transactionId` are set on a product that
// a purchase delivered; the receipt is proof of payment and never goes to the log.
struct StoreProduct {
    std::string id;
    bool availableToPurchase = false;
    std::string localizedPriceText;  // for example "¥120"
    std::string isoCurrencyCode;     // for example "JPY"
    double localizedPrice = 0.0;
    std::string receipt;
    std::string transactionId;
};

enum class StoreInitFailure { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

enum class StorePurchaseFailure {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    // The product's transaction was already paid and is still open: deliver it again.
    DuplicateTransaction,
    Unknown,
};

// The reason names the store gives, for example "UserCancelled".
std::string_view StoreInitFailureName(StoreInitFailure reason);
std::string_view StorePurchaseFailureName(StorePurchaseFailure reason);

// The store's calls into its listener, on the main thread, never from inside a call of the
// listener into the store.
class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitializeFailed(StoreInitFailure reason) = 0;
    // Always answered "pending" by this app: the transaction stays open until confirmed.
    virtual void OnPurchaseDelivered(const StoreProduct& product) = 0;
    virtual void OnPurchaseFailed(const StoreProduct& product, StorePurchaseFailure reason) = 0;
    virtual void OnInitialized(std::vector<StoreProduct> products) = 0;
};

class StoreService {
public:
    virtual ~StoreService() = default;
    // Starts the store with the consumable products by id. The listener is held weakly: a
    // listener that is gone receives nothing more. Pending transactions of an earlier run are
    // delivered again after OnInitialized.
    virtual void Initialize(std::weak_ptr<StoreListener> listener, std::vector<std::string> productIds) = 0;
    // Only after OnInitialized: the product with that id, or none.
    virtual std::optional<StoreProduct> FindProduct(std::string_view id) const = 0;
    virtual void InitiatePurchase(const std::string& productId) = 0;
    // Closes the open transaction of a delivered product; it is not delivered again.
    virtual void ConfirmPendingPurchase(const StoreProduct& product) = 0;
};

class StoreClient final : public StoreListener, public std::enable_shared_from_this<StoreClient> {
public:
    struct Callbacks {
        std::function<void(const std::vector<StoreProduct>&)> onInitFinished;
        std::function<void(const std::string& reason)> onInitFailed;
        std::function<void(const StoreProduct&)> onPurchaseFinished;
        std::function<void(const std::string& productId, const std::string& reason)> onPurchaseFailed;
    };

    // Registers the products with the store and starts it.
    static std::shared_ptr<StoreClient> Create(std::shared_ptr<StoreService> store, std::vector<std::string> productIds,
                                               Callbacks callbacks);

    // Starts a purchase; the checks that fail call onPurchaseFailed at once with "productId is
    // null", "Not yet initialized", "Product not found" or "Product not available to purchase".
    void Purchase(const std::optional<std::string>& productId);
    void ConfirmPending(const StoreProduct& product);
    bool IsReady() const { return ready_; }

    void OnInitializeFailed(StoreInitFailure reason) override;
    void OnPurchaseDelivered(const StoreProduct& product) override;
    void OnPurchaseFailed(const StoreProduct& product, StorePurchaseFailure reason) override;
    void OnInitialized(std::vector<StoreProduct> products) override;

    StoreClient(std::shared_ptr<StoreService> store, Callbacks callbacks);

private:
    std::shared_ptr<StoreService> store_;
    Callbacks callbacks_;
    bool ready_ = false;
};

}  // namespace Taleweave::Platform
