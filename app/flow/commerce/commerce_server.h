#pragma once
// The server client's operations on goods and rewards, as the commerce flows use them. Each
// call answers exactly one of its callbacks, later, on the main thread. The purchase and
// exchange requests are never sent twice by the request layer: a connection lost after
// sending is a failure. The server credits a store transaction once; a repeated receipt is
// answered with success and no second credit.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/commerce/commerce_types.h"

namespace Taleweave::App::Commerce {

// The operations, declared once for the interface and for every implementation:
// TW_COMMERCE_SERVER_OPERATIONS(virtual, = 0) here, TW_COMMERCE_SERVER_OPERATIONS(, override)
// in an implementation.
//   GetShopProducts: the store products and exchange items of the login answer (either may be
//     none).
//   RequestPurchase: sends the receipt; on success the answer's transaction ids and status,
//     after which the implementation confirms the ids to the server (a failed confirmation is
//     only logged).
#define TW_COMMERCE_SERVER_OPERATIONS(PREFIX, SUFFIX)                                                                  \
    PREFIX void GetShopProducts(                                                                                       \
        std::function<void(std::optional<std::vector<ShopProduct>>, std::optional<std::vector<ExchangeItem>>)>         \
            onSuccess) SUFFIX;                                                                                         \
    PREFIX void RequestPurchase(                                                                                       \
        const std::string& sku, const std::string& receipt, const std::string& currencyCode, double price,             \
        std::function<void(std::vector<std::string> transactionIds, UserStatus)> onSuccess, Failure onFailure) SUFFIX; \
    PREFIX void RequestExchange(const std::string& itemId, std::function<void(UserStatus)> onSuccess,                  \
                                Failure onFailure) SUFFIX;                                                             \
    PREFIX void GetLocalProducts(std::function<void(std::vector<LocalProduct>)> onSuccess, Failure onFailure) SUFFIX;  \
    PREFIX void RequestLocalPurchase(const std::optional<std::string>& productId, std::int32_t amount,                 \
                                     std::function<void(std::vector<LocalProduct>, UserStatus)> onSuccess,             \
                                     Failure onFailure) SUFFIX;                                                        \
    PREFIX void GetUserStatus(std::function<void(UserStatus)> onSuccess, Failure onFailure) SUFFIX;                    \
    PREFIX void RequestTicketRefill(std::function<void(bool refilled, UserStatus)> onSuccess, Failure onFailure)       \
        SUFFIX;                                                                                                        \
    PREFIX void RequestVideoBonus(std::function<void(bool granted, UserStatus)> onSuccess, Failure onFailure) SUFFIX;  \
    PREFIX void RequestMinigameStart(std::function<void(MinigameResult, UserStatus)> onSuccess, Failure onFailure)     \
        SUFFIX;                                                                                                        \
    PREFIX void RequestMinigameAdBonus(std::function<void(UserStatus)> onSuccess, Failure onFailure) SUFFIX

class CommerceServer {
public:
    virtual ~CommerceServer() = default;
    TW_COMMERCE_SERVER_OPERATIONS(virtual, = 0);
};

}  // namespace Taleweave::App::Commerce
