/*
 * Passes each commerce request on to the server client and converts what differs between the two
 * sides: prices on the way out, bonus and minigame records on the way back. A request wraps its
 * callbacks with `Later` and makes the client call inside `Calling`, which keeps the count
 * `calling_` above zero for as long as that call lasts. A callback that fires during the call is
 * queued for the end of the frame, and one that fires afterwards runs directly. The wrappers hold
 * `life_` weakly, so answers that come after this object is gone are dropped.
 */
#include "app/flow/commerce/server_commerce.h"

#include <cmath>
#include <utility>

namespace Taleweave::App::Commerce {

// An absent name becomes the empty string, and the badge number becomes text.
BonusInfo ServerCommerce::BonusOf(const App::BonusInfo& bonus) {
    BonusInfo out;
    out.adBonusPoints = bonus.adBonusPoints;
    out.minigameName = bonus.minigameName.value_or("");
    out.minigameBadge = std::to_string(bonus.minigameBadge);
    out.minigameAvailable = bonus.minigameAvailable;
    out.minigameAvailableAt = bonus.minigameAvailableAt;
    return out;
}

Records::Decimal ServerCommerce::PriceDecimal(double price) {
    // The bound keeps the cast below in range: 1e12 at scale 4 is 1e16, which still fits in 64
    // bits.
    if (!std::isfinite(price) || std::fabs(price) > 1e12) return {};
    double factor = 1.0;
    for (uint8_t scale = 0; scale <= 4; ++scale, factor *= 10.0) {
        const double scaled = price * factor;
        const double units = std::round(scaled);
        // The tolerance absorbs binary rounding in products such as 0.99 * 100. Scale 4 accepts
        // the rounded value whatever remains, so the loop always returns.
        if (std::fabs(scaled - units) < 1e-6 || scale == 4) return {static_cast<int64_t>(units), scale};
    }
    return {};
}

void ServerCommerce::GetShopProducts(
    std::function<void(std::optional<std::vector<ShopProduct>>, std::optional<std::vector<ExchangeItem>>)> onSuccess) {
    // `Later` reads `calling_` when the callback fires, not when it is made, so wrapping before
    // `Calling` is enough.
    auto done = Later(std::move(onSuccess));
    Calling([&] { client_.GetShopProducts(done); });
}

void ServerCommerce::RequestPurchase(const std::string& sku, const std::string& receipt,
                                     const std::string& currencyCode, double price,
                                     std::function<void(std::vector<std::string>, UserStatus)> onSuccess,
                                     Failure onFailure) {
    auto done = Later(std::move(onSuccess));
    // `Calling` runs the lambda once and before it returns, which is why it can capture by
    // reference and move `onFailure` out.
    Calling([&] {
        client_.RequestPurchase(sku, receipt, currencyCode, PriceDecimal(price), done, Later(std::move(onFailure)));
    });
}

void ServerCommerce::RequestExchange(const std::string& itemId, std::function<void(UserStatus)> onSuccess,
                                     Failure onFailure) {
    auto done = Later(std::move(onSuccess));
    Calling([&] { client_.RequestExchange(itemId, done, Later(std::move(onFailure))); });
}

void ServerCommerce::GetLocalProducts(std::function<void(std::vector<LocalProduct>)> onSuccess, Failure onFailure) {
    auto done = Later(std::move(onSuccess));
    Calling([&] { client_.GetLocalProducts(done, Later(std::move(onFailure))); });
}

void ServerCommerce::RequestLocalPurchase(const std::optional<std::string>& productId, std::int32_t amount,
                                          std::function<void(std::vector<LocalProduct>, UserStatus)> onSuccess,
                                          Failure onFailure) {
    auto done = Later(std::move(onSuccess));
    Calling([&] { client_.RequestLocalPurchase(productId, amount, done, Later(std::move(onFailure))); });
}

void ServerCommerce::GetUserStatus(std::function<void(UserStatus)> onSuccess, Failure onFailure) {
    auto done = Later(std::move(onSuccess));
    Calling([&] { client_.GetUserStatus(done, Later(std::move(onFailure))); });
}

void ServerCommerce::RequestTicketRefill(std::function<void(bool, UserStatus)> onSuccess, Failure onFailure) {
    auto done = Later(std::move(onSuccess));
    Calling([&] { client_.RequestTicketRefill(done, Later(std::move(onFailure))); });
}

void ServerCommerce::RequestVideoBonus(std::function<void(bool, UserStatus)> onSuccess, Failure onFailure) {
    auto done = Later(std::move(onSuccess));
    Calling([&] { client_.RequestVideoBonus(done, Later(std::move(onFailure))); });
}

void ServerCommerce::RequestMinigameStart(std::function<void(MinigameResult, UserStatus)> onSuccess,
                                          Failure onFailure) {
    auto done = Later(std::move(onSuccess));
    Calling([&] {
        // Captures only `done`, not this object, so a late answer touches nothing here before
        // `done` has checked `life_`.
        client_.RequestMinigameStart(
            [done](const App::MinigameResult& spin, const App::UserStatus& status) {
                MinigameResult result;
                result.points = spin.points;
                result.icon = spin.icon.value_or("");
                result.extraMultiplier = spin.extraMultiplier;
                result.available = spin.available;
                result.availableAt = spin.availableAt;
                done(std::move(result), status);
            },
            Later(std::move(onFailure)));
    });
}

void ServerCommerce::RequestMinigameAdBonus(std::function<void(UserStatus)> onSuccess, Failure onFailure) {
    auto done = Later(std::move(onSuccess));
    Calling([&] { client_.RequestMinigameAdBonus(done, Later(std::move(onFailure))); });
}

}  // namespace Taleweave::App::Commerce
