#pragma once
// The server client's operations on goods and rewards, as the commerce flows use them. Each
// call answers exactly one of its callbacks, later, on the main thread. The purchase and
// exchange requests are never sent twice by the request layer: a connection lost after
// sending is a failure. The server credits a store transaction once; a repeated receipt is
// answered with success and no second credit.

#include <optional>
#include <string>
#include <vector>

#include "app/flow/commerce/commerce_types.h"

namespace Taleweave::App::Commerce {

class CommerceServer {
public:
    virtual ~CommerceServer() = default;

    // The store products and exchange items of the login answer (either may be none).
    virtual void GetShopProducts(
        std::function<void(std::optional<std::vector<ShopProduct>>, std::optional<std::vector<ExchangeItem>>)>
            success) = 0;
    // Sends the receipt; on success the answer's transaction ids and status, after which the
    // implementation confirms the ids to the server (a failed confirmation is only logged).
    virtual void RequestPurchase(const std::string& sku, const std::string& receipt, const std::string& currencyCode,
                                 double price,
                                 std::function<void(std::vector<std::string> transactionIds, UserStatus)> success,
                                 Failure failure) = 0;
    virtual void RequestExchange(const std::string& itemId, std::function<void(UserStatus)> success,
                                 Failure failure) = 0;
    virtual void GetLocalProducts(std::function<void(std::vector<LocalProduct>)> success, Failure failure) = 0;
    virtual void RequestLocalPurchase(const std::optional<std::string>& productId, std::int32_t amount,
                                      std::function<void(std::vector<LocalProduct>, UserStatus)> success,
                                      Failure failure) = 0;
    virtual void GetUserStatus(std::function<void(UserStatus)> success, Failure failure) = 0;
    virtual void RequestTicketRefill(std::function<void(bool refilled, UserStatus)> success, Failure failure) = 0;
    virtual void RequestVideoBonus(std::function<void(bool granted, UserStatus)> success, Failure failure) = 0;
    virtual void RequestMinigameStart(std::function<void(MinigameResult, UserStatus)> success, Failure failure) = 0;
    virtual void RequestMinigameAdBonus(std::function<void(UserStatus)> success, Failure failure) = 0;
};

}  // namespace Taleweave::App::Commerce
