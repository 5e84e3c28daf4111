#pragma once
// The records the commerce flows exchange with the server client and the menus.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/server/shop_products.h"
#include "app/flow/server/user_status.h"

namespace Taleweave::App::Commerce {

// The goods as the server client gives them.
using App::Currency;
using App::ExchangeItem;
using App::LocalProduct;
using App::ShopProduct;

using App::UserStatus;

struct MinigameResult {
    std::int32_t points = 0;
    std::string icon;
    std::int32_t extraMultiplier = 0;
    bool available = true;
    std::int32_t availableAt = 0;
};

// From the login answer.
struct BonusInfo {
    std::int32_t adBonusPoints = 0;
    std::string minigameName;
    std::string minigameBadge;
    bool minigameAvailable = false;
    std::int32_t minigameAvailableAt = 0;
};

// One shop entry. Tabs: rubies 0, tickets 1, exchange 2; kinds: ruby 0, ticket 1.
struct ShopItem {
    std::int32_t tab = 0;
    std::int32_t kind = 0;
    std::string priceText;
    std::int32_t amount = 0;
    bool hotDeal = false;
    std::function<void()> onSelect;
};

using Failure = std::function<void(const std::string& message)>;

}  // namespace Taleweave::App::Commerce
