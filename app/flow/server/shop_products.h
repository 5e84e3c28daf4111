#pragma once
// The goods the reader can buy, as the app sees them: store products (packs of rubies or
// tickets paid through the platform store), exchange items (one app currency bought with
// another) and local products (premium choices inside a chapter). Values shared by the
// server client and the commerce flows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/protected_value.h"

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

// A premium choice; two are the same product when their ids are equal. The id (the product
// key) and the three counts are kept in protected holders. A setter puts a new holder in
// place, so copies of a record share holders but never see each other's changes.
class LocalProduct {
public:
    LocalProduct() = default;
    LocalProduct(std::string id, std::int32_t rubyPrice, std::int32_t ticketPrice, std::int32_t ownedCount)
        : id_(Text(std::move(id))),
          rubyPrice_(Number(rubyPrice)),
          ticketPrice_(Number(ticketPrice)),
          ownedCount_(Number(ownedCount)) {}
    // Copied, never moved: a record always has its four holders.
    LocalProduct(const LocalProduct&) = default;
    LocalProduct& operator=(const LocalProduct&) = default;

    std::string Id() const { return id_->Get().value_or(std::string()); }
    std::int32_t RubyPrice() const { return rubyPrice_->Get(); }
    std::int32_t TicketPrice() const { return ticketPrice_->Get(); }
    std::int32_t OwnedCount() const { return ownedCount_->Get(); }  // how many the reader owns
    void SetId(std::string id) { id_ = Text(std::move(id)); }
    void SetRubyPrice(std::int32_t price) { rubyPrice_ = Number(price); }
    void SetTicketPrice(std::int32_t price) { ticketPrice_ = Number(price); }
    void SetOwnedCount(std::int32_t count) { ownedCount_ = Number(count); }

    // Whether this is the product `id` names: the holders compared by their values.
    bool HasId(const Common::ProtectedString& id) const { return id_->HasSameValue(&id); }
    bool SameProduct(const LocalProduct& other) const { return HasId(*other.id_); }

private:
    static std::shared_ptr<Common::ProtectedString> Text(std::string text) {
        return Common::MakeProtected<Common::ProtectedText>(std::move(text));
    }
    static std::shared_ptr<Common::ProtectedInt> Number(std::int32_t value) { return Common::MakeProtected(value); }

    std::shared_ptr<Common::ProtectedString> id_ = Text(std::string());
    std::shared_ptr<Common::ProtectedInt> rubyPrice_ = Number(0);
    std::shared_ptr<Common::ProtectedInt> ticketPrice_ = Number(0);
    std::shared_ptr<Common::ProtectedInt> ownedCount_ = Number(0);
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
