#pragma once
// The app flow's narrow UI interfaces over the player's screens:
//   LoadingPresenter       ILoadingUI over the loading layer (LoadingUI) and its modal host
//   MenuPresenter          IMenuPresenter over the MenuController and the menu root
//   LanguageTable          ILanguageTable over the localized strings (I18NString): a new table
//                          sets every registered text field again; the app's own texts of the
//                          reader's language (AppTexts) stand in for keys the table lacks
//   UrlOpener              IUrlOpener over the platform's link opener
//   CommerceMenuPresenter  the commerce flows' CommerceMenu over the same MenuController
//   HudIndicator           the commerce flows' LoadingIndicator: the loading layer's busy HUD
//   MenuAnalytics          the menu's IAppAnalytics over the app's AnalyticsService
// They keep no screen state of their own beyond what the interfaces need to translate (the
// settings copy the menu edits). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/analytics_service.h"
#include "app/flow/commerce/commerce_host.h"
#include "app/flow/flow_ui.h"
#include "app/flow/play_controller.h"
#include "app/flow/user_settings.h"
#include "app/ui/app_texts.h"
#include "platform/core/handle.h"
#include "platform/services/link_opener.h"
#include "player/ui/menus/menu_controller.h"
#include "player/ui/menus/menu_ui.h"

namespace Taleweave::App::UI {

// The menu's placement of a placement word: "launch", "start", "menu", "back", "slot";
// anything else is Other.
Player::UI::AdPlacement PlacementOf(std::string_view placement);
// The menu's record of the reader's balances (an empty user id counts as none).
Player::UI::UserStatus MenuStatusOf(const UserStatus& status);
// The menu's outside links: each missing link is an empty text; the drama list link is the
// menu's more-stories link.
Player::UI::SocialUrls MenuSocialUrlsOf(const ServerClient::SocialLinks& links);
// The menu's house banners, in the same order; a banner without placements gets an empty list.
std::optional<std::vector<Player::UI::AdBanner>> MenuBannersOf(
    const std::optional<std::vector<ServerClient::AdBanner>>& banners);
// The count a mini-game badge text stands for: its number when it is one (negative counts as
// 0), 1 for any other non-empty text, 0 when empty.
int32_t BadgeCount(std::string_view badge);

class LoadingPresenter final : public ILoadingUI {
public:
    void ShowLoadingScreen(bool shown) override;
    void ShowIndicator(bool shown) override;
    void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) override;
    void ShowList(std::string title, std::vector<std::string> items,
                  std::function<void(std::optional<std::string>)> onChosen) override;
    void SetDataSize(int32_t sizeKb, int32_t totalKb) override;
    void SetProgress(float fraction) override;
};

class MenuPresenter final : public IMenuPresenter {
public:
    // `menu` is the root the controller was made for (the season tiles are named through it).
    MenuPresenter(Player::UI::MenuController& controller, Player::UI::MenuUI& menu);

    void UpdateStatus(const UserStatus& status, std::function<void()> done) override;
    // The menu edits a copy; each change is written back into `settings` (play settings and
    // the review prompt's state; the language changes through onLanguageChanged) before
    // onSettingsChanged runs. `settings` must outlive the presenter or be replaced.
    void SetSettings(LocalUserSettings& settings, const std::vector<std::string>& languages) override;
    void ShowLoginBonus(int32_t tickets, int32_t rubies) override;
    void SetOpenAppFallbackDelay(float seconds) override;
    void SetCallbacks(MenuCallbacks callbacks) override;
    void CloseAll() override;
    void ShowMainMenu() override;

    // Tiles are named "Season <index>" in list order (see AppUI's paths).
    void SetSeasons(std::optional<std::vector<SeasonItem>> seasons) override;
    void SetCurrentEpisode(std::optional<std::string> episodeId) override;
    void ShowSeasonSelection(bool closable) override;
    void SetPlayerName(const std::string& name) override;
    void ShowNameInput(bool allowClose) override;

    void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) override;
    void ShowConfirm(std::optional<std::string> title, std::string text, std::function<void(bool)> onAnswer) override;
    void ShowEpisodeBonus(int32_t tickets, int32_t rubies, std::function<void()> done) override;
    bool CheckRequiredAssets(int32_t rubies, int32_t tickets, int32_t points,
                             std::optional<std::string> messageKey) override;
    void ShowAd(const std::string& placement, std::function<void(bool)> closed) override;

    void ShowMenuButtons(bool shown) override;
    void ShowRubyCounter(bool shown) override;
    void ShowTicketCounter(bool shown) override;
    void ShowMenuLayer(bool shown) override;
    void HideMenuNotUser() override;
    void SetAppPaused(bool paused) override;
    // The menu's rating prompt with its rules (the settings' review state, the thank-you
    // message, the store page, the review's analytics).
    void ShowReview(std::function<void(int32_t score)> onReview) override;
    // The drama list link of the outside links (the menu's More Stories).
    void OpenDramaList() override;

    void SetSocialUrls(const ServerClient::SocialLinks& links) override;
    void SetBanners(std::optional<std::vector<ServerClient::AdBanner>> banners) override;

    // The settings object given last (none before SetSettings).
    LocalUserSettings* Settings() const { return settings_; }

private:
    void InstallCallbacks();
    void NameSeasonTiles();

    Player::UI::MenuController& controller_;
    Platform::Handle<Player::UI::MenuUI> menu_;
    LocalUserSettings* settings_ = nullptr;
    MenuCallbacks callbacks_;
};

class LanguageTable final : public ILanguageTable {
public:
    // Installs the table with the app's own texts of the reader's language (English until a
    // language is given) beside it.
    void SetI18N(const TextMap& texts) override;
    // Japanese for "日本語" (PlayController::kJapanese), English for any other title; once a
    // table is installed, its controls show the language's own texts at once.
    void SetLanguage(const std::string& title) override;
    bool Has(std::string_view key) const override;
    std::string Get(std::string_view key) const override;

private:
    AppLanguage language_ = AppLanguage::English;
    bool installed_ = false;
};

class UrlOpener final : public IUrlOpener {
public:
    // None: every link is refused.
    explicit UrlOpener(std::shared_ptr<Platform::ILinkOpener> links) : links_(std::move(links)) {}
    bool Open(const std::string& url) override { return links_ != nullptr && links_->Open(url); }

private:
    std::shared_ptr<Platform::ILinkOpener> links_;
};

class CommerceMenuPresenter final : public Commerce::CommerceMenu {
public:
    explicit CommerceMenuPresenter(Player::UI::MenuController& controller) : controller_(controller) {}

    // An empty list leaves the shop empty, so that `retry` runs when the reader opens it.
    void SetShopItems(std::vector<Commerce::ShopItem> items,
                      std::function<void(std::function<void()> continuation)> retry) override;
    void ShowMessage(const std::string& text, std::function<void()> onClose) override;
    void ShowConfirm(const std::string& text, std::function<void()> onYes, std::function<void()> onNo) override;
    bool CheckRequiredAssets(std::int32_t rubies, std::int32_t tickets, std::int32_t points) override;
    void SetVideoBonusHandler(std::function<void()> handler) override;
    void SetMinigames(const std::string& badge, std::function<void()> action) override;
    void HideMenuNotUser() override;
    void ShowAd(const std::string& placement, std::function<void()> onClosed) override;

private:
    Player::UI::MenuController& controller_;
};

class HudIndicator final : public Commerce::LoadingIndicator {
public:
    void Show() override;
    void Hide() override;
};

// The menu's events queued as the app's analytics records: a metric as a "metrics" record (in
// the current chapter's context), a review as a "review" record. The service must outlive
// the menu that holds the adapter.
class MenuAnalytics final : public Player::UI::IAppAnalytics {
public:
    explicit MenuAnalytics(AnalyticsService& service) : service_(service) {}
    void LogMetric(const std::string& key, const std::vector<std::string>& values) override;
    void LogReview(int32_t star) override;

private:
    AnalyticsService& service_;
};

}  // namespace Taleweave::App::UI
