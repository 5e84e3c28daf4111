// ServerClient: the shop's products and exchange items, store purchases, local products and
// the reward requests.

#include <charconv>
#include <utility>

#include "app/flow/server/server_client.h"
#include "platform/core/random.h"

namespace Taleweave::App {

namespace {

// A missing list gives an empty one, and null entries are skipped, so positions in the result may
// differ from those in the answer.
std::vector<std::string> Texts(const Records::List<Records::String>& list) {
    std::vector<std::string> out;
    if (!list) return out;
    for (const auto& text : *list) {
        if (text) out.push_back(*text);
    }
    return out;
}

// A whole decimal 32-bit number and nothing else.
std::optional<int32_t> ParseIndex(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "12" gives 12. "12a" stops before the end, "99999999999" is out of range, and a leading
    // space or plus is not accepted. "-1" does pass, so RequestExchange tests the sign itself.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

// The cast takes the converted number as it is, so the values of Currency must agree with what
// Records::Convert returns.
Currency ServerClient::ConvertCurrency(Records::AssetGroup group) {
    return static_cast<Currency>(Records::Convert(group));
}

// Both lists are replaced whole, also by none. Exchange ids are positions in the kept list, so an
// id handed out before a new login may name another offer after it.
void ServerClient::KeepShopLists(const Records::LoginResponse& answer) {
    shopProducts_ = answer.shop_products;
    exchangeItems_ = answer.exchange_offers;
}

// Answers at once from the lists of the last login. A list that was not sent is handed on as none,
// one without usable entries as empty.
void ServerClient::GetShopProducts(const ShopProductsSuccess& onSuccess) const {
    std::optional<std::vector<ShopProduct>> products;
    if (shopProducts_) {
        products.emplace();
        for (const auto& entry : *shopProducts_) {
            if (!entry) continue;
            ShopProduct product;
            product.sku = entry->store_product_id.value_or("");
            product.currency = ConvertCurrency(entry->asset_group_id);
            product.amount = entry->amount;
            product.bonusAmount = entry->bonus;
            product.title = entry->title.value_or("");
            product.description = entry->desc.value_or("");
            product.priceText = entry->price.value_or("");
            product.hotDeal = entry->hot_deal;
            products->push_back(std::move(product));
        }
    }
    std::optional<std::vector<ExchangeItem>> items;
    if (exchangeItems_) {
        items.emplace();
        for (std::size_t i = 0; i < exchangeItems_->size(); ++i) {
            const auto& entry = (*exchangeItems_)[i];
            if (!entry) continue;
            ExchangeItem item;
            // The id is the position in the kept list with null entries counted: an offer, a null
            // and another offer give the ids "0" and "2". RequestExchange looks the offer up by
            // the same position, so the two must keep counting alike.
            item.id = std::to_string(i);
            item.currency = ConvertCurrency(entry->asset_group_id);
            item.amount = entry->asset_num;
            item.priceCurrency = ConvertCurrency(entry->ex_asset_group_id);
            item.price = entry->ex_asset_num;
            item.title = entry->title.value_or("");
            item.description = entry->desc.value_or("");
            items->push_back(std::move(item));
        }
    }
    if (onSuccess) onSuccess(std::move(products), std::move(items));
}

// The sku is not sent: the receipt names the product.
void ServerClient::RequestPurchase(const std::string&, const std::string& receipt, const std::string& currencyCode,
                                   Records::Decimal price,
                                   std::function<void(std::vector<std::string>, const UserStatus&)> onSuccess,
                                   Failure onFailure) {
    // Sends the receipt, hands the result to the caller and then confirms the transaction ids with
    // a second request.
    Records::PurchaseReceiptRequest request;
    request.SetReceipt(receipt);
    request.SetCurrencyCode(currencyCode);
    request.SetLocalizedPrice(price);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::PurchaseReceiptApi>(
        std::move(request),
        [this, alive, onSuccess](Records::PurchaseReceiptResponse answer) {
            if (alive.expired()) return;
            // An answer without a status gives a default one, so the callback receives a status
            // either way.
            const UserStatus status = answer.user_status ? ConvertUserStatus(*answer.user_status) : UserStatus{};
            if (onSuccess) onSuccess(Texts(answer.transaction_ids), status);
            // Tested again, because the callback may have destroyed the client, and sender_ is
            // needed below.
            if (alive.expired()) return;
            // An answer without ids has nothing to confirm.
            if (!answer.transaction_ids || answer.transaction_ids->empty()) return;
            Records::PurchaseCompleteRequest confirm;
            confirm.SetTransactionIds(answer.transaction_ids);
            // The caller is not told how the confirmation ends: success is ignored and a failure
            // is only logged.
            sender_.Send<Records::PurchaseCompleteApi>(
                std::move(confirm), [](Records::PurchaseCompleteResponse) {},
                [this, alive](std::string message) {
                    if (!alive.expired()) log_.Error("RequestPurchaseComplete Error " + message);
                });
        },
        std::move(onFailure));
}

// The caller names only the id; the amounts and the price are taken from the kept offer. An id
// that is no number, is out of range or points at a null entry ends in the same "not Found"
// failure.
void ServerClient::RequestExchange(const std::string& id, std::function<void(const UserStatus&)> onSuccess,
                                   Failure onFailure) {
    const std::optional<int32_t> index = ParseIndex(id);
    const Records::ExchangeOffer* offer = nullptr;
    // With three kept entries "2" is accepted and "3" is not. The sign is tested before the cast
    // to an unsigned type.
    if (index && *index >= 0 && exchangeItems_ && static_cast<std::size_t>(*index) < exchangeItems_->size()) {
        const auto& entry = (*exchangeItems_)[static_cast<std::size_t>(*index)];
        if (entry) offer = &*entry;
    }
    if (!offer) {
        if (onFailure) onFailure("Product with id " + id + " not Found");
        return;
    }
    Records::ExchangeRequest request;
    // offer points into exchangeItems_, so it is read here, before anything is sent that could
    // lead to a new list.
    request.SetAssetId(offer->asset_id);
    request.SetAssetNum(offer->asset_num);
    request.SetExchangeAssetGroupId(offer->ex_asset_group_id);
    request.SetExchangeAssetNum(offer->ex_asset_num);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::ExchangeApi>(
        std::move(request),
        [this, alive, onSuccess](Records::ExchangeResponse answer) {
            if (alive.expired()) return;
            if (onSuccess) onSuccess(answer.user_status ? ConvertUserStatus(*answer.user_status) : UserStatus{});
        },
        std::move(onFailure));
}

// Turns the server's records into the entries that the client keeps, with the drama, episode and
// chapter ids that RequestLocalPurchase later sends back. None stays none, and null records are
// skipped.
std::optional<std::vector<LocalProductEntry>> ServerClient::ConvertLocalProducts(
    const Records::List<Records::Nullable<Records::LocalProduct>>& products) {
    if (!products) return std::nullopt;
    std::vector<LocalProductEntry> out;
    for (const auto& product : *products) {
        if (!product) continue;
        LocalProductEntry entry;
        entry.SetId(product->key.value_or(""));
        entry.SetRubyPrice(product->price);
        entry.SetTicketPrice(product->ticket);
        entry.SetOwnedCount(product->purchased_num);
        entry.dramaId = product->drama_id;
        entry.episodeId = product->episode_id;
        entry.chapterId = product->chapter_id;
        out.push_back(std::move(entry));
    }
    return out;
}

// Builds one LocalProduct from each kept entry, in the same order, for handing out to callers.
std::optional<std::vector<LocalProduct>> ServerClient::ConvertLocalProducts(
    const std::optional<std::vector<LocalProductEntry>>& entries) {
    if (!entries) return std::nullopt;
    return std::vector<LocalProduct>(entries->begin(), entries->end());
}

void ServerClient::GetLocalProducts(std::function<void(std::vector<LocalProduct>)> onSuccess, Failure onFailure) const {
    if (!localProducts_) {
        if (onFailure) onFailure("Unable to get local products");
        return;
    }
    // The conversion gives none only for none, which is ruled out above, so the star always has a
    // value to open.
    if (onSuccess) onSuccess(*ConvertLocalProducts(localProducts_));
}

// Looks the product up in the kept list before sending, so a missing or unknown id fails without a
// request.
void ServerClient::RequestLocalPurchase(const std::optional<std::string>& id, int32_t amount,
                                        std::function<void(std::vector<LocalProduct>, const UserStatus&)> onSuccess,
                                        Failure onFailure) {
    if (!id) {
        if (onFailure) onFailure("Invalid local product");
        return;
    }
    const LocalProductEntry* entry = nullptr;
    if (localProducts_) {
        // Wrapped once before the loop, since HasId is asked with a protected string for each
        // candidate.
        const Common::ProtectedString asked(*id);
        for (const auto& candidate : *localProducts_) {
            if (candidate.HasId(asked)) {
                // The first match wins if two entries share an id. The pointer refers to
                // localProducts_, which the answer replaces, so it is not used in the callback.
                entry = &candidate;
                break;
            }
        }
    }
    if (!entry) {
        if (onFailure) onFailure("Local product not found");
        return;
    }
    Records::LocalPurchaseRequest request;
    request.SetProductKey(*id);
    request.SetProductNum(amount);
    request.SetDramaId(entry->dramaId);
    request.SetEpisodeId(entry->episodeId);
    request.SetChapterId(entry->chapterId);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::LocalPurchaseApi>(
        std::move(request),
        [this, alive, onSuccess](Records::LocalPurchaseResponse answer) {
            if (alive.expired()) return;
            // Replaced before the callback, so a GetLocalProducts call made inside it already sees
            // the new list. If the answer has none, the callback gets an empty list and
            // GetLocalProducts fails until a list is kept again.
            localProducts_ = ConvertLocalProducts(answer.products);
            const UserStatus status = answer.user_status ? ConvertUserStatus(*answer.user_status) : UserStatus{};
            if (onSuccess)
                onSuccess(ConvertLocalProducts(localProducts_).value_or(std::vector<LocalProduct>{}), status);
        },
        std::move(onFailure));
}

// A bonus that was not granted still arrives through onSuccess, with false; onFailure is for a
// request that failed.
void ServerClient::RequestVideoBonus(std::function<void(bool, const UserStatus&)> onSuccess, Failure onFailure) {
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::VideoBonusApi>(
        Records::VideoBonusRequest{},
        [this, alive, onSuccess](Records::VideoBonusResponse answer) {
            if (alive.expired()) return;
            if (onSuccess)
                onSuccess(answer.granted, answer.user_status ? ConvertUserStatus(*answer.user_status) : UserStatus{});
        },
        std::move(onFailure));
}

bool ServerClient::FlipSymbolCoin() {
    // Unset (a test that does not care), the client keeps a fair coin of its own.
    if (!symbolCoin_) {
        // std::function needs a target that can be copied, so the generator is held by a shared
        // pointer, and copies of the coin draw from the same one.
        symbolCoin_ = [random = std::make_shared<Platform::SystemRandom>()] { return random->Value() < 0.5f; };
    }
    return symbolCoin_();
}

// onFailure is copied into the answer callback and passed to Send as well, because an answer
// without a result also ends there.
void ServerClient::RequestMinigameStart(std::function<void(const MinigameResult&, const UserStatus&)> onSuccess,
                                        Failure onFailure) {
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::MinigameStartApi>(
        Records::MinigameStartRequest{},
        [this, alive, onSuccess, onFailure](Records::MinigameStartResponse answer) {
            if (alive.expired()) return;
            // The spin was made on the server but its outcome is unknown: nothing to show.
            if (!answer.result) {
                if (onFailure) onFailure("invalid response data");
                return;
            }
            const Records::MinigameStartResult& spin = *answer.result;
            MinigameResult result;
            result.points = Records::SpinPoints(spin.point);
            const bool twoSymbols = Records::PrizeSymbols(spin.prize).size() > 1;
            // The coin is flipped only when the prize has two symbols, so a prize with one does
            // not use up a throw. The icon stays unset when no symbol comes back.
            if (auto symbol = Records::PrizeSymbol(spin.prize, twoSymbols && FlipSymbolCoin())) {
                result.icon = std::string(*symbol);
            }
            result.extraMultiplier = spin.ad;
            result.adNetwork = spin.adnetwork;
            result.available = spin.is_available;
            result.availableAt = spin.available_at;
            if (onSuccess)
                onSuccess(result, answer.user_status ? ConvertUserStatus(*answer.user_status) : UserStatus{});
        },
        onFailure);
}

// The answer is used for its user status alone, so the caller sees the effect of the bonus there.
void ServerClient::RequestMinigameAdBonus(std::function<void(const UserStatus&)> onSuccess, Failure onFailure) {
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::MinigameAdBonusApi>(
        Records::MinigameAdBonusRequest{},
        [this, alive, onSuccess](Records::MinigameAdBonusResponse answer) {
            if (alive.expired()) return;
            if (onSuccess) onSuccess(answer.user_status ? ConvertUserStatus(*answer.user_status) : UserStatus{});
        },
        std::move(onFailure));
}

}  // namespace Taleweave::App
