#pragma once
// MenuController: the menu layer's one controller, made once by the app flow after the menu
// root exists. The app flow writes its public fields and calls its operations; the controller
// wires the main menu, feeds the screens, opens the menu's modals, and reports back through the
// callbacks: settings, name and language flows, seasons and minigames, the shop with its
// product reload, price checks, bonuses, balances and the review request, house banners and
// outside links.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/services/link_opener.h"
#include "player/ui/menus/menu_types.h"
#include "player/ui/menus/menu_ui.h"

namespace Taleweave::Player::UI {

// Loads a banner picture by name and answers exactly once (none when it has none).
using PictureLoader =
    std::function<void(const std::string& name, std::function<void(std::shared_ptr<Platform::Texture>)> onLoaded)>;

// What the controller uses of the platform and the app, bound by the app.
struct MenuServices {
    std::shared_ptr<IAppAnalytics> analytics;        // none: no analytics events
    std::shared_ptr<Platform::ILinkOpener> links;    // none: links are not opened
    std::shared_ptr<Platform::RandomSource> random;  // none: a system-seeded source
    // The wall clock of the balances' countdowns and the review prompt's times, the one the
    // menu's countdowns were built with (none: the system clock).
    std::shared_ptr<const Platform::Clock> clock;
    // Makes the banner picture cache (the disk cache under the per-user cache folder's
    // "adbanners"); called when the first banner is chosen.
    std::function<PictureLoader()> makeBannerCache;
};

class MenuController {
public:
    struct MetricKeys {
        static constexpr const char* kAd = "ad";
        static constexpr const char* kClick = "click";
        static constexpr const char* kDisplay = "disp";
        static constexpr const char* kJump = "jump";
        static constexpr const char* kMoreStories = "gl_url";
        static constexpr const char* kFacebook = "fb";
        static constexpr const char* kTwitter = "twitter";
        static constexpr const char* kVkGroup = "vk";
        static constexpr const char* kInstagram = "newsvk";
    };

    explicit MenuController(MenuServices services);
    MenuController(const MenuController&) = delete;
    MenuController& operator=(const MenuController&) = delete;

    std::function<void(std::optional<std::string>)> OnLanguageSelected;
    std::function<void(std::optional<std::string>)> OnNameEntered;
    std::function<void(LocalUserSettings&)> OnSettingsChanged;
    Action OnEarnPoints;
    Action OnRestart;
    float OpenAppWait = 1.0f;
    bool IsPaused = false;
    std::string UserName;
    std::vector<std::string> Languages;
    std::optional<std::vector<AdBanner>> AdBanners;
    std::shared_ptr<LocalUserSettings> LocalSettings;

    void SetOnMenuClosed(std::function<void(bool)> value);
    void SetOnMenuOpened(Action value);
    void HideMenu() { HideMenuNotUser(); }
    void CloseAll();
    void SetMinigames(int32_t count, Action onMinigames);
    void SetSeasons(const std::optional<std::vector<SeasonInfo>>& seasons);
    void SetCurrentSeason(const std::optional<std::string>& id);
    void ShowSeasons(bool closable);
    void ShowButtons(bool visible);
    void SetMenuLayerVisible(bool visible);
    void ShowRubyCounter(bool shown);
    void ShowTicketCounter(bool shown);
    void EnableVideoButton(Action onPressed);
    void EditUserName(bool allowClose);
    void SetSocialUrls(std::optional<SocialUrls> urls);
    void ShowMessage(std::optional<std::string> caption, std::string text, Action onOK);
    void ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> onResult);

    // Shop, balances, bonuses and review.
    void SetShopProducts(std::optional<std::vector<ProductInfo>> products, std::function<void(Action)> retry);
    void ShowShop(ShopTab tab);
    bool CheckRequiredAssets(int32_t rubies, int32_t tickets, int32_t points, std::optional<std::string> messageKey);
    void ShowLoginBonus(int32_t tickets, int32_t rubies, Action onOK);
    void ShowEpisodeBonus(int32_t tickets, int32_t rubies, Action onOK);
    void UpdateUserStatus(std::optional<UserStatus> status, Action onDone);
    void ShowReview(std::function<void(int32_t)> onReview);

    // House banners and outside links.
    void ShowAd(AdPlacement at, std::function<void(bool)> onOK);
    void OpenApp(const std::string& appUrl, const std::string& fallbackUrl);
    void OpenUrl(const std::string& url);
    void OpenMoreStories();

    // Seconds since 1970-01-01 UTC from the controller's clock, saturated to 32 bits.
    int32_t UnixNow() const;
    bool OpenAppRunning() const { return openAppTask_.Running(); }

private:
    void UpdateMainMenu();
    void SetupSettings();
    void SetupProfile();
    void SetSocialBtn(MainMenuUI::ButtonID btn, const char* metrics, const std::string& url, const std::string& appUrl);
    void HideMenuNotUser();
    void NotImplemented() const;
    void ShowLanguageList();
    void ShowBonus(bool login, int32_t tickets, int32_t rubies, Action onOK);
    void LogMetric(const std::string& key, std::vector<std::string> values) const;
    IMenuModalHost* Modal() const;
    void ShowBanner(std::shared_ptr<Platform::Texture> texture, AdPlacement at, std::string url, std::string package,
                    std::function<void(bool)> onOK);
    Platform::Routine AsyncOpenApp(std::string appUrl, std::string fallbackUrl, int waitMs);

    MenuServices services_;
    Platform::Handle<MenuUI> menu_;
    Platform::RoutineHandle openAppTask_;
    bool multipleSeasons_ = false;
    std::optional<UserStatus> user_;
    std::optional<PictureLoader> bannerCache_;
    std::optional<SocialUrls> socialUrls_;
    std::function<void(bool)> onMenuClosed_;
    Action minigameAction_;
    int32_t newMinigames_ = 0;
    std::function<void(Action)> retryProducts_;
};

}  // namespace Taleweave::Player::UI
