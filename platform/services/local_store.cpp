/*
 * Simulates a store from a catalogue file, with open transactions kept on disk across runs.
 * Initialize loads those transactions, reports the registered products and delivers the open ones
 * again; InitiatePurchase saves a new transaction before it is delivered, and
 * ConfirmPendingPurchase removes it. Listener calls are queued through FrameTasks, so none happens
 * inside the request that caused it. The in-memory list open_ is what duplicate checks use, and
 * the pending file is what the next Initialize starts from.
 */
#include "platform/services/local_store.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/guid.h"
#include "platform/core/log.h"
#include "platform/services/service_files.h"

namespace Taleweave::Platform {

namespace {

// Inverts StorePurchaseFailureName by trying each reason in the list, so a new reason must be
// added here before a catalogue can name it.
std::optional<StorePurchaseFailure> ParseFailure(const std::string& name) {
    for (auto reason : {StorePurchaseFailure::PurchasingUnavailable, StorePurchaseFailure::ExistingPurchasePending,
                        StorePurchaseFailure::ProductUnavailable, StorePurchaseFailure::SignatureInvalid,
                        StorePurchaseFailure::UserCancelled, StorePurchaseFailure::PaymentDeclined,
                        StorePurchaseFailure::DuplicateTransaction, StorePurchaseFailure::Unknown}) {
        if (StorePurchaseFailureName(reason) == name) return reason;
    }
    return std::nullopt;
}

}  // namespace

// All or nothing: one bad entry fails the whole catalogue, and the error names the file.
Result<std::vector<LocalStoreProduct>> LocalStore::ReadCatalogue(const std::filesystem::path& file) {
    auto fail = [&](const std::string& why) { return Fail(file.string() + ": " + why); };
    const auto text = ReadServiceFile(file, kMaxFileBytes, Links::Follow);
    if (!text) return fail(text.error());
    // With exceptions turned off, malformed text gives a discarded value, which is tested below.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("products") || !json["products"].is_array())
        return fail("not a catalogue (an object with a \"products\" list)");
    std::vector<LocalStoreProduct> products;
    for (const auto& entry : json["products"]) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() ||
            entry["id"].get<std::string>().empty())
            return fail("a product without an id");
        LocalStoreProduct product;
        product.id = entry["id"].get<std::string>();
        // Optional fields of the wrong type are ignored and keep their defaults.
        if (entry.contains("available") && entry["available"].is_boolean()) product.available = entry["available"];
        if (entry.contains("priceText") && entry["priceText"].is_string()) product.priceText = entry["priceText"];
        if (entry.contains("currency") && entry["currency"].is_string()) product.currencyCode = entry["currency"];
        if (entry.contains("price") && entry["price"].is_number()) product.price = entry["price"].get<double>();
        // Stricter than the fields above: an ignored outcome would turn a purchase meant to fail
        // into one that succeeds.
        if (entry.contains("outcome")) {
            if (!entry["outcome"].is_string()) return fail("product " + product.id + ": \"outcome\" is not a text");
            product.outcome = ParseFailure(entry["outcome"].get<std::string>());
            if (!product.outcome) return fail("product " + product.id + ": unknown outcome");
        }
        products.push_back(std::move(product));
    }
    return products;
}

LocalStore::LocalStore(std::vector<LocalStoreProduct> catalogue, std::filesystem::path dataDirectory, FrameTasks& tasks,
                       GuidSource& guids, Logger& log)
    : catalogue_(std::move(catalogue)),
      dataDirectory_(std::move(dataDirectory)),
      tasks_(tasks),
      guids_(guids),
      log_(log) {}

LocalStore::~LocalStore() = default;

// Queues a listener call for the end of the frame. The listener is captured now, so a later
// Initialize does not redirect answers already queued. The weak copy of life_ drops the call if
// the store is gone by then, and the listener itself may be gone too.
void LocalStore::Post(std::function<void(StoreListener&)> call) {
    tasks_.AtEndOfFrame([life = std::weak_ptr<int>(life_), listener = listener_, call = std::move(call)] {
        if (life.expired()) return;
        if (auto target = listener.lock()) call(*target);
    });
}

StoreProduct LocalStore::Describe(const LocalStoreProduct& entry) const {
    StoreProduct product;
    product.id = entry.id;
    product.availableToPurchase = entry.available;
    product.localizedPriceText = entry.priceText;
    product.isoCurrencyCode = entry.currencyCode;
    product.localizedPrice = entry.price;
    return product;
}

// Starts over with a new listener and id list. Ids missing from the catalogue are left out of the
// report, and initialization fails only when none remain. For example, registering "a" and "b"
// with only "a" in the catalogue reports "a" alone.
void LocalStore::Initialize(std::weak_ptr<StoreListener> listener, std::vector<std::string> productIds) {
    listener_ = std::move(listener);
    registered_ = std::move(productIds);
    initialized_ = false;
    purchasing_ = false;
    LoadPending();
    std::vector<StoreProduct> products;
    for (const auto& id : registered_) {
        auto entry = std::find_if(catalogue_.begin(), catalogue_.end(), [&](const auto& e) { return e.id == id; });
        if (entry != catalogue_.end()) products.push_back(Describe(*entry));
    }
    if (products.empty()) {
        Post([](StoreListener& l) { l.OnInitializeFailed(StoreInitFailure::NoProductsAvailable); });
        return;
    }
    // Set before the listener hears of it, so FindProduct already answers when OnInitialized runs.
    initialized_ = true;
    Post([products = std::move(products)](StoreListener& l) { l.OnInitialized(products); });
    // Transactions paid in an earlier run and never confirmed come again.
    for (const auto& open : open_) Post([open](StoreListener& l) { l.OnPurchaseDelivered(open); });
}

// Both conditions matter: a catalogue product that was not registered stays hidden, and so cannot
// be bought.
std::optional<StoreProduct> LocalStore::FindProduct(std::string_view id) const {
    if (!initialized_ || std::find(registered_.begin(), registered_.end(), id) == registered_.end())
        return std::nullopt;
    auto entry = std::find_if(catalogue_.begin(), catalogue_.end(), [&](const auto& e) { return e.id == id; });
    if (entry == catalogue_.end()) return std::nullopt;
    return Describe(*entry);
}

// Checks run from general to specific, and each refusal is posted rather than returned. Buying "a"
// twice in one frame answers the second with ExistingPurchasePending; once the first is delivered
// but not confirmed, another try gets DuplicateTransaction.
void LocalStore::InitiatePurchase(const std::string& productId) {
    auto product = FindProduct(productId);
    if (!product) {
        StoreProduct unknown;
        unknown.id = productId;
        Post([unknown](StoreListener& l) { l.OnPurchaseFailed(unknown, StorePurchaseFailure::ProductUnavailable); });
        return;
    }
    if (purchasing_) {
        Post(
            [p = *product](StoreListener& l) { l.OnPurchaseFailed(p, StorePurchaseFailure::ExistingPurchasePending); });
        return;
    }
    // A product whose paid transaction is still open is not sold twice: the open one comes again.
    auto open = std::find_if(open_.begin(), open_.end(), [&](const auto& t) { return t.id == productId; });
    if (open != open_.end()) {
        // Carries the open transaction with its id and receipt, not the bare product, so the
        // listener can finish it.
        Post([p = *open](StoreListener& l) { l.OnPurchaseFailed(p, StorePurchaseFailure::DuplicateTransaction); });
        return;
    }
    auto entry = std::find_if(catalogue_.begin(), catalogue_.end(), [&](const auto& e) { return e.id == productId; });
    // No end check is needed: FindProduct succeeded, so the entry exists. A configured outcome
    // fails the purchase before a transaction is made or written.
    if (entry->outcome) {
        Post([p = *product, reason = *entry->outcome](StoreListener& l) { l.OnPurchaseFailed(p, reason); });
        return;
    }
    product->transactionId = guids_.NewGuidText();
    product->receipt =
        nlohmann::json{{"Store", "LocalStore"}, {"TransactionID", product->transactionId}, {"ProductID", product->id}}
            .dump();
    // Changes a copy, so that a failed save leaves open_ as it was.
    auto next = open_;
    next.push_back(*product);
    // Paid only once the open transaction is on disk, so that it cannot be lost.
    if (!SavePending(next)) {
        Post([p = *product](StoreListener& l) { l.OnPurchaseFailed(p, StorePurchaseFailure::Unknown); });
        return;
    }
    open_ = std::move(next);
    purchasing_ = true;
    // Not sent through Post, because purchasing_ has to be cleared even if the listener is gone,
    // and before the callback, which may start another purchase.
    tasks_.AtEndOfFrame([this, life = std::weak_ptr<int>(life_), p = *product] {
        if (life.expired()) return;
        purchasing_ = false;
        if (auto target = listener_.lock()) target->OnPurchaseDelivered(p);
    });
}

void LocalStore::ConfirmPendingPurchase(const StoreProduct& product) {
    auto next = open_;
    auto found = std::find_if(next.begin(), next.end(), [&](const auto& t) {
        // Without a transaction id the first open transaction of that product is taken.
        return product.transactionId.empty() ? t.id == product.id : t.transactionId == product.transactionId;
    });
    if (found == next.end()) return;
    next.erase(found);
    // A failed save does not stop the confirmation: the transaction leaves open_ for this run but
    // remains in the file, so the next Initialize that reads it delivers it again.
    if (!SavePending(next)) {
        log_.Error("store: could not record the confirmation of " + product.id + "; it will be delivered again");
    }
    open_ = std::move(next);
}

// Rebuilds open_ from disk. A missing file means nothing is pending.
void LocalStore::LoadPending() {
    open_.clear();
    const auto file = PendingFile();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const auto text = ReadServiceFile(file, kMaxFileBytes, Links::Refuse);
    // A file that could not be read becomes a null value, which fails the object test below just
    // as malformed text does.
    const auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    bool good = json.is_object() && json.contains("pending") && json["pending"].is_array();
    if (good) {
        for (const auto& entry : json["pending"]) {
            // Presence is tested before access because operator[] on a const json value must not
            // be given a missing key.
            if (!entry.is_object() || !entry.contains("productId") || !entry["productId"].is_string() ||
                !entry.contains("transactionId") || !entry["transactionId"].is_string() || !entry.contains("receipt") ||
                !entry["receipt"].is_string()) {
                good = false;
                break;
            }
            StoreProduct product;
            // The file holds only ids and the receipt; price and texts come from the current
            // catalogue. A product since dropped from it is still delivered, with its id alone.
            auto known = std::find_if(catalogue_.begin(), catalogue_.end(),
                                      [&](const auto& e) { return e.id == entry["productId"].get<std::string>(); });
            if (known != catalogue_.end()) product = Describe(*known);
            product.id = entry["productId"];
            product.transactionId = entry["transactionId"];
            product.receipt = entry["receipt"];
            open_.push_back(std::move(product));
        }
    }
    if (!good) {
        // Keep the damaged file for inspection rather than overwrite paid transactions.
        open_.clear();
        auto aside = file;
        aside += ".damaged";
        std::filesystem::rename(file, aside, ec);
        log_.Error("store: the pending transactions file " + file.string() + " is " +
                   (text ? "damaged" : "refused (" + text.error() + ")") + "; moved to " + aside.string());
    }
}

// Writes the given list, not open_, so callers can save a change before adopting it.
bool LocalStore::SavePending(const std::vector<StoreProduct>& open) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& t : open)
        list.push_back({{"productId", t.id}, {"transactionId", t.transactionId}, {"receipt", t.receipt}});
    std::string error;
    if (!ReplaceServiceFile(PendingFile(), nlohmann::json{{"pending", list}}.dump(), &error)) {
        log_.Error("store: cannot write " + PendingFile().string() + ": " + error);
        return false;
    }
    return true;
}

}  // namespace Taleweave::Platform
