#pragma once
// The records and services the menu layer reads and calls: what the app flow hands it
// (seasons, products, the reader's balances and settings, outside links, house banners), the
// analytics component, and the modal hosts of the menu and the loading screen. The app binds
// these to its own objects; tests use recording fakes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/engine/player_settings.h"

namespace Taleweave::Platform {
class Texture;
}

namespace Taleweave::Player::UI {

using Action = std::function<void()>;

// One season (episode) of the drama, with what a tap on its tile runs.
struct SeasonInfo {
    std::string id;
    std::string title;
    std::shared_ptr<Platform::Texture> image;  // may be missing
    Action callback;
};

enum class ShopTab : int32_t { Rubies = 0, Tickets = 1, Exchange = 2 };
// Any value other than Ruby counts as Ticket.
enum class CurrencyKind : int32_t { Ruby = 0, Ticket = 1 };

// One product of the shop, with what a tap on its tile runs.
struct ProductInfo {
    ShopTab tab = ShopTab::Rubies;
    CurrencyKind kind = CurrencyKind::Ruby;
    std::string price;
    int32_t amount = 0;
    bool hotDeal = false;
    Action callback;
};

// The reader's balances, as the server client makes them for the menu.
struct UserStatus {
    std::optional<std::string> userId;
    std::string secondId;  // not used by the menu
    int32_t points = 0;
    int32_t tickets = 0;
    int32_t rubies = 0;
    int32_t freeTicketTime = 0;  // Unix seconds of the next free ticket
    int32_t videoAdTime = 0;     // Unix seconds at which the video bonus is available again
};

// Outside links. Empty strings mean "no link".
struct SocialUrls {
    std::string moreStoriesUrl;
    std::string communityUrl;  // not used by the menu
    std::string facebookUrl;
    std::string facebookAppUrl;
    std::string instagramUrl;
    std::string instagramAppUrl;
    std::string twitterUrl;
    std::string twitterAppUrl;
    std::string vkUrl;
    std::string storeUrl;
};

enum class AdPlacement : int32_t { Launch = 0, PlayStart = 1, Menu = 2, Back = 3, Slot = 4, Other = 5 };
// The word sent with the analytics events: "launch", "start", "menu", "back", "slot"; empty
// for any other value.
std::string ConvertAt(AdPlacement at);

struct AdBanner {
    std::string url;
    std::string imageUrl;
    std::string package;
    int32_t weight = 0;
    std::vector<AdPlacement> placements;
};

// The reader's settings: the play settings and what the menu keeps of its own.
struct LocalUserSettings : PlayerSettings {
    std::string language;
    int32_t lastAskedForReviewTime = 0;  // Unix seconds
    bool userReviewedAsPerfect = false;
};

// The analytics component of the app.
class IAppAnalytics {
public:
    virtual ~IAppAnalytics() = default;
    virtual void LogMetric(const std::string& key, const std::vector<std::string>& values) = 0;
    virtual void LogReview(int32_t star) = 0;
};

// The modal host of the menu. Every answer arrives after its modal has left the stack, at
// most once; CloseAll removes every modal without answering.
class IMenuModalHost {
public:
    virtual ~IMenuModalHost() = default;
    virtual void ShowMessage(std::optional<std::string> caption, std::string text, Action onOK) = 0;
    virtual void ShowConfirm(std::optional<std::string> caption, std::string text,
                             std::function<void(bool)> onResult) = 0;
    // The list opens on `selected` when it is one of the options (none: where it was last).
    virtual void ShowList(std::string message, std::vector<std::string> options, std::optional<std::string> selected,
                          std::function<void(std::optional<std::string>)> onResult) = 0;
    virtual void ShowNameInput(std::string message, std::string value, int maxLength, bool allowClose,
                               std::function<void(std::optional<std::string>)> onResult) = 0;
    virtual void ShowLoginBonus(int32_t rubies, Action onOK) = 0;
    virtual void ShowEpisodeBonus(int32_t rubies, Action onOK) = 0;
    virtual void ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> onResult) = 0;
    virtual void ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> onResult) = 0;
    virtual void ShowReview(std::function<void(int32_t)> onOK) = 0;
    // The host owns the picture from here on.
    virtual void ShowAd(std::shared_ptr<Platform::Texture> texture, std::function<void(bool)> onResult) = 0;
    virtual bool HasOpenModals() const = 0;
    virtual void CloseTopmost() = 0;
    virtual void CloseAll() = 0;
};

// The modal host of the loading screen.
class ILoadingModalHost {
public:
    virtual ~ILoadingModalHost() = default;
    virtual void ShowMessage(std::optional<std::string> caption, std::string text, Action onOK) = 0;
    // A list the reader can only leave by choosing.
    virtual void ShowList(std::string message, std::vector<std::string> options,
                          std::function<void(std::optional<std::string>)> onResult) = 0;
};

// The system clipboard.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    // False when the text could not be put there.
    virtual bool SetText(const std::string& text) = 0;
};

}  // namespace Taleweave::Player::UI
