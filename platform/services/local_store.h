#pragma once
// LocalStore: the desktop's in-app purchase service. It sells the products of a catalogue
// (from a JSON file or given by the caller) and pays every purchase at once, or fails it
// with the reason the catalogue entry names. Paid transactions stay open in the file
// "store_pending.json" of the data folder (replaced atomically) until confirmed, so a
// purchase paid but not confirmed survives a restart and is delivered again after the next
// initialisation. Every answer reaches the listener at the end of a frame.
//
// Catalogue file: {"products": [{"id": "...", "available": true, "priceText": "¥120",
//   "currency": "JPY", "price": 120, "outcome": "UserCancelled"}]}; "outcome" is optional.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/services/frame_tasks.h"
#include "platform/services/store.h"

namespace Taleweave::Platform {

class GuidSource;
class Logger;

struct LocalStoreProduct {
    std::string id;
    bool available = true;
    std::string priceText;
    std::string currencyCode;
    double price = 0.0;
    std::optional<StorePurchaseFailure> outcome;  // none: the purchase is paid
};

class LocalStore final : public StoreService {
public:
    static constexpr const char* kPendingFileName = "store_pending.json";
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

    // The catalogue of a JSON file, or the reason (naming the file) it is missing or bad.
    static Result<std::vector<LocalStoreProduct>> ReadCatalogue(const std::filesystem::path& file);

    LocalStore(std::vector<LocalStoreProduct> catalogue, std::filesystem::path dataDirectory, FrameTasks& tasks,
               GuidSource& guids, Logger& log);
    ~LocalStore() override;

    // Replaces the catalogue; the products sold change at the next Initialize.
    void SetCatalogue(std::vector<LocalStoreProduct> catalogue) { catalogue_ = std::move(catalogue); }

    void Initialize(std::weak_ptr<StoreListener> listener, std::vector<std::string> productIds) override;
    std::optional<StoreProduct> FindProduct(std::string_view id) const override;
    void InitiatePurchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const StoreProduct& product) override;

    // The open transactions, oldest first.
    std::vector<StoreProduct> OpenTransactions() const { return open_; }
    std::filesystem::path PendingFile() const { return dataDirectory_ / kPendingFileName; }

private:
    StoreProduct Describe(const LocalStoreProduct& entry) const;
    void LoadPending();
    bool SavePending(const std::vector<StoreProduct>& open);
    void Post(std::function<void(StoreListener&)> call);

    std::vector<LocalStoreProduct> catalogue_;
    std::filesystem::path dataDirectory_;
    FrameTasks& tasks_;
    GuidSource& guids_;
    Logger& log_;
    std::weak_ptr<StoreListener> listener_;
    std::vector<std::string> registered_;
    std::vector<StoreProduct> open_;
    bool initialized_ = false;
    bool purchasing_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace Taleweave::Platform
