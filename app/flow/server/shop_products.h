#pragma once
// The goods the reader can buy, as the app sees them: store products (packs of rubies or
// tickets paid through the platform store), exchange items (one app currency bought with
// another) and local products (premium choices inside a chapter). Plain values with no
// dependencies, shared by the server client and the commerce flows.

#include <cstdint>
#include <optional>
#include <string>

namespace Taleweave::App {

// What a product grants or costs. The server's asset groups 2, 3 and 4 are ruby, ticket and
// points; any other group is Unknown.
enum class Currency : std::int32_t { Unknown = -1, Ruby = 0, Ticket = 1, Points = 2 };

struct ShopProduct {
    std::string sku;  // the store's product id
    Currency currency = Currency::Unknown;
    std::int32_t amount = 0;
    std::int32_t bonusAmount = 0;
    std::string title;
    std::string description;
    std::string priceText;
    bool hotDeal = false;
};

struct ExchangeItem {
    std::string id;  // the entry's position in the login answer's list, in decimal
    Currency currency = Currency::Unknown;
    std::int32_t amount = 0;
    Currency priceCurrency = Currency::Unknown;
    std::int32_t price = 0;
    std::string title;
    std::string description;
};

// A premium choice; two are the same product when their ids are equal.
struct LocalProduct {
    std::string id;  // the product key
    std::int32_t rubyPrice = 0;
    std::int32_t ticketPrice = 0;
    std::int32_t ownedCount = 0;

    bool SameProduct(const LocalProduct& other) const { return id == other.id; }
};

// A premium choice with the place where it stands.
struct LocalProductEntry : LocalProduct {
    std::int32_t dramaId = 0;
    std::int32_t episodeId = 0;  // the server's episode id
    std::int32_t chapterId = 0;
};

// One spin of the mini-game as the server decided it.
struct MinigameResult {
    std::int32_t points = 0;          // never below 0
    std::optional<std::string> icon;  // the symbol shown for the win; none for no known prize
    std::int32_t extraMultiplier = 0;
    std::optional<std::string> adNetwork;
    bool available = false;
    std::int32_t availableAt = 0;  // Unix seconds
};

}  // namespace Taleweave::App
