#pragma once
// What the commerce flows need of the app around them: the menu presenter's shop, messages
// and confirmations, the small loading indicator, the language table, the story engine's
// switches and the app flow's status handling. The app binds these to its menus and flow.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/commerce/commerce_types.h"

namespace Taleweave::Platform {
struct StoreProduct;
}

namespace Taleweave::App::Commerce {

class CommerceMenu {
public:
    virtual ~CommerceMenu() = default;
    // The shop's entries; `retry` (may be empty) is run with a continuation when the reader
    // next needs the shop.
    virtual void SetShopItems(std::vector<ShopItem> items,
                              std::function<void(std::function<void()> continuation)> retry) = 0;
    // A message without title; `onClose` (may be empty) runs when it closes.
    virtual void ShowMessage(const std::string& text, std::function<void()> onClose) = 0;
    virtual void ShowConfirm(const std::string& text, std::function<void()> onYes, std::function<void()> onNo) = 0;
    // False when the reader lacks any of them; the menu has then told the reader.
    virtual bool CheckRequiredAssets(std::int32_t rubies, std::int32_t tickets, std::int32_t points) = 0;
    virtual void SetVideoBonusHandler(std::function<void()> handler) = 0;
    virtual void SetMinigames(const std::string& badge, std::function<void()> action) = 0;
    virtual void HideMenuNotUser() = 0;
    // The house ad of the placement; `onClosed` runs when it closes (at once when none).
    virtual void ShowAd(const std::string& placement, std::function<void()> onClosed) = 0;
};

class LoadingIndicator {
public:
    virtual ~LoadingIndicator() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class EngineControl {
public:
    virtual ~EngineControl() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual bool IsPaused() const = 0;
};

class CommerceHost {
public:
    virtual ~CommerceHost() = default;
    // The language table's text of a key, or none.
    virtual std::optional<std::string> Text(const std::string& key) const = 0;
    // The app flow's ApplyStatus: balances to the menu, points to the mini-games, refill timers.
    virtual void ApplyStatus(const UserStatus& status, std::function<void()> done) = 0;
    // The error modal: a table key shown translated, anything else logged and shown as the
    // default network text.
    virtual void ShowError(const std::string& error, std::function<void()> onOK) = 0;
    virtual void SendPurchase(const Platform::StoreProduct& product) = 0;
    virtual void SetCrashUiState(const std::string& state) = 0;
};

// The text of a key that counts something with the count put in for its "{0}": for a count of
// one the text of the key followed by "_ONE" where the language has one ("1 ticket" beside
// "{0} tickets"), else the key's. A key the table lacks shows as itself.
inline std::string CountedText(const CommerceHost& host, const std::string& key, std::int64_t count) {
    std::optional<std::string> text = count == 1 ? host.Text(key + "_ONE") : std::nullopt;
    if (!text) text = host.Text(key);
    std::string out = text.value_or(key);
    const std::string number = std::to_string(count);
    for (std::size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + number.size()))
        out.replace(at, 3, number);
    return out;
}

}  // namespace Taleweave::App::Commerce
