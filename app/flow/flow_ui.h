#pragma once
// What the app flow needs of the user interface, as narrow interfaces: the loading screen
// with its modals, the menu presenter, the language table and the URL opener. The player's
// UI implements them; tests use recording fakes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/server/server_client.h"

namespace Taleweave::Platform {
class Texture;
}  // namespace Taleweave::Platform

namespace Taleweave::App {

struct LocalUserSettings;

class ILoadingUI {
public:
    virtual ~ILoadingUI() = default;
    virtual void ShowLoadingScreen(bool shown) = 0;
    // The small loading indicator.
    virtual void ShowIndicator(bool shown) = 0;
    // A message modal; OK closes it and then runs `onOK` (when given) once.
    virtual void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) = 0;
    // A list modal; `onChosen` gets the chosen item, or none when the modal was closed without.
    virtual void ShowList(std::string title, std::vector<std::string> items,
                          std::function<void(std::optional<std::string>)> onChosen) = 0;
    // The loading screen's size text from kilobytes, and its progress bar (0 to 1).
    virtual void SetDataSize(int32_t sizeKb, int32_t totalKb) = 0;
    virtual void SetProgress(float fraction) = 0;
};

// One entry of the season selection.
struct SeasonItem {
    std::string id;  // the episode id
    std::string name;
    std::shared_ptr<Platform::Texture> image;  // none when the episode has no thumbnail
    std::function<void()> onSelect;
};

// What the menu reports back to the flow.
struct MenuCallbacks {
    std::function<void()> onSettingsChanged;
    std::function<void(std::optional<std::string>)> onLanguageChanged;
    std::function<void()> onMenuOpened;
    std::function<void(bool byReader)> onMenuClosed;
    // The reader confirmed the name modal (none or empty: no name given).
    std::function<void(std::optional<std::string>)> onNameEntered;
    // The reader answered yes to the main menu's restart question.
    std::function<void()> onRestartGame;
};

class IMenuPresenter {
public:
    virtual ~IMenuPresenter() = default;
    // Shows the balances and timers; `done` (when given) after any gain message closed.
    virtual void UpdateStatus(const UserStatus& status, std::function<void()> done) = 0;
    // The settings object the settings screen edits in place, and the language names.
    virtual void SetSettings(LocalUserSettings& settings, const std::vector<std::string>& languages) = 0;
    virtual void ShowLoginBonus(int32_t tickets, int32_t rubies) = 0;
    virtual void SetOpenAppFallbackDelay(float seconds) = 0;
    virtual void SetCallbacks(MenuCallbacks callbacks) = 0;
    // Closes every menu and menu modal.
    virtual void CloseAll() = 0;
    // The main menu, where the start chain hands over to the reader.
    virtual void ShowMainMenu() = 0;

    // Seasons and the reader's name.
    virtual void SetSeasons(std::optional<std::vector<SeasonItem>> seasons) = 0;
    virtual void SetCurrentEpisode(std::optional<std::string> episodeId) = 0;
    virtual void ShowSeasonSelection(bool closable) = 0;
    virtual void SetPlayerName(const std::string& name) = 0;
    // The name modal, prefilled with the player name; the name goes to `onNameEntered`.
    virtual void ShowNameInput(bool allowClose) = 0;

    // The menu's own modals and bonuses. `done` runs once when the modal closed.
    virtual void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) = 0;
    virtual void ShowConfirm(std::optional<std::string> title, std::string text,
                             std::function<void(bool)> onAnswer) = 0;
    virtual void ShowEpisodeBonus(int32_t tickets, int32_t rubies, std::function<void()> done) = 0;
    // False after showing the not-enough modal when the status lacks any of the amounts.
    virtual bool CheckRequiredAssets(int32_t rubies, int32_t tickets, int32_t points,
                                     std::optional<std::string> messageKey) = 0;
    // The house ad of a placement ("launch", "start", ...); `closed` runs once, at once with
    // false when there is none to show.
    virtual void ShowAd(const std::string& placement, std::function<void(bool)> closed) = 0;

    // What the game screen shows of the menu.
    virtual void ShowMenuButtons(bool shown) = 0;
    virtual void ShowRubyCounter(bool shown) = 0;
    virtual void ShowTicketCounter(bool shown) = 0;
    virtual void ShowMenuLayer(bool shown) = 0;
    // Hides the menu without the reader-closed path of `onMenuClosed`.
    virtual void HideMenuNotUser() = 0;
    // Whether the app is in the background (the menu's links tell by it whether an opened app
    // took the reader away).
    virtual void SetAppPaused(bool) {}

    // The store's rating prompt, asked at most once a week and, after five stars, again only
    // once more than 63 days lay between two asks; `onReview` (when given) gets the stars the
    // reader gave, 0 when not asked or closed without a rating.
    virtual void ShowReview(std::function<void(int32_t score)> onReview) = 0;
    // The list of the maker's other dramas.
    virtual void OpenDramaList() {}

    // The outside links the menu's buttons open, and the house banners it picks ads from
    // (none: no list was given).
    virtual void SetSocialUrls(const ServerClient::SocialLinks&) {}
    virtual void SetBanners(std::optional<std::vector<ServerClient::AdBanner>>) {}
};

class ILanguageTable {
public:
    virtual ~ILanguageTable() = default;
    virtual void SetI18N(const TextMap& texts) = 0;
    // The reader's language (a title of the server's language list), given before its texts
    // are asked for: a table with texts of its own for the keys the app named shows that
    // language's. A table without any ignores it.
    virtual void SetLanguage(const std::string& title) { (void)title; }
    virtual bool Has(std::string_view key) const = 0;
    // The text of `key`, or the key itself when the table lacks it.
    virtual std::string Get(std::string_view key) const = 0;
};

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool Open(const std::string& url) = 0;
};

// A language table over a text map.
class TextMapLanguageTable final : public ILanguageTable {
public:
    void SetI18N(const TextMap& texts) override { texts_ = texts; }
    bool Has(std::string_view key) const override { return texts_.contains(std::string(key)); }
    std::string Get(std::string_view key) const override {
        auto it = texts_.find(std::string(key));
        return it == texts_.end() ? std::string(key) : it->second;
    }

private:
    TextMap texts_;
};

}  // namespace Taleweave::App
