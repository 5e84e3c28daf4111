/*
 * Drives the menu layer: it hands callbacks and values to the MenuUI it looked up on construction
 * and opens dialogs through that menu's modal host. State such as the seasons flag, the minigame
 * count and the social URLs is stored first and then turned into buttons by UpdateMainMenu, so a
 * setter that changes it has to call that method again. Balances and prices go through the stored
 * user status, which must be set before a priced action is checked. The menu and the host are
 * fetched again when needed and may be gone. The callbacks given out hold a raw this, so the
 * controller must stay at its address and outlive calls through them.
 */
#include "player/ui/menus/menu_controller.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/texture.h"
#include "player/ui/i18n_string.h"
#include "player/ui/menus/countdown_label.h"
#include "player/ui/menus/loading_ui.h"
#include "player/ui/menus/menu_text.h"

namespace Taleweave::Player::UI {

namespace {
// The lookup runs at the call, so handlers that call this inside their body translate when the
// dialog opens, not when the button is set.
std::string Tr(const char* key) { return I18NString::Translate(I18NString(std::string(key))); }
}  // namespace

// Times are handled as 64-bit seconds elsewhere in this code; this is the narrowed form, so use
// the clock itself for differences.
int32_t MenuController::UnixNow() const { return SaturateToInt32(services_.clock->UtcNowSeconds()); }

MenuController::MenuController(MenuServices services) : services_(std::move(services)) {
    // These handlers start out as ones that log an error, so a press that reaches one not yet
    // replaced shows up in the log.
    OnLanguageSelected = [this](const std::optional<std::string>&) { NotImplemented(); };
    OnNameEntered = [this](const std::optional<std::string>&) { NotImplemented(); };
    OnSettingsChanged = [this](LocalUserSettings&) { NotImplemented(); };
    OnEarnPoints = [this] { NotImplemented(); };
    OnRestart = [this] { NotImplemented(); };
    // Both services are filled in here because ShowAd, UnixNow and others dereference them without
    // a null check.
    if (!services_.random) services_.random = std::make_shared<Platform::SystemRandom>();
    if (!services_.clock) services_.clock = std::make_shared<Platform::SystemClock>();
    // This has to come before UpdateMainMenu, which returns at once while menu_ yields nothing.
    menu_ = Platform::Handle<MenuUI>(MenuUI::Instance());
    UpdateMainMenu();
}

void MenuController::NotImplemented() const {
    if (auto* menu = menu_.Get()) menu->GetWorld().Log().Error("Not implemented");
}

// Returns a borrowed pointer, null when the menu is gone or has no host. Fetch it again in later
// callbacks instead of keeping it, since either may have changed by then.
IMenuModalHost* MenuController::Modal() const {
    auto* menu = menu_.Get();
    return menu != nullptr ? menu->_modal.get() : nullptr;
}

void MenuController::LogMetric(const std::string& key, std::vector<std::string> values) const {
    if (services_.analytics) services_.analytics->LogMetric(key, values);
}

// Sets the main menu's buttons from the current fields, replacing what was there, so it can be
// called repeatedly. A null action is passed for an entry that has nothing to do in the present
// state.
void MenuController::UpdateMainMenu() {
    auto* menu = menu_.Get();
    if (menu == nullptr) return;
    using B = MainMenuUI::ButtonID;
    menu->SetMainMenuButton(
        B::Restart,
        [this] {
            ShowConfirm(Tr("BUTTON_RESTART_GAME"), Tr("EPISODE_DATA_RESET"), [this](bool confirmed) {
                if (!confirmed) return;
                // The copy keeps the function alive while it runs, even if the handler assigns a
                // new OnRestart. The same pattern is used for OnSettingsChanged and onMenuClosed_.
                const Action restart = OnRestart;
                if (restart) restart();
            });
        },
        false);
    // With several seasons, Settings leads to one general page, so it prepares both the settings
    // and the profile and Profile gets no action. Otherwise the two buttons open their own pages
    // and Seasons gets none. The setup calls come before the page is shown so that it opens with
    // current values.
    if (multipleSeasons_) {
        menu->SetMainMenuButton(
            B::Seasons,
            [this] {
                if (auto* m = menu_.Get()) m->ShowSeasons(true);
            },
            false);
        menu->SetMainMenuButton(
            B::Settings,
            [this] {
                SetupSettings();
                SetupProfile();
                if (auto* m = menu_.Get()) m->ShowGeneralSettings();
            },
            false);
        menu->SetMainMenuButton(B::Profile, nullptr, false);
    } else {
        menu->SetMainMenuButton(B::Seasons, nullptr, false);
        menu->SetMainMenuButton(
            B::Settings,
            [this] {
                SetupSettings();
                if (auto* m = menu_.Get()) m->ShowGameSettings();
            },
            false);
        menu->SetMainMenuButton(
            B::Profile,
            [this] {
                SetupProfile();
                if (auto* m = menu_.Get()) m->ShowUserSettings();
            },
            false);
    }
    menu->SetMainMenuButton(
        B::Shop, [this] { ShowShop(ShopTab::Rubies); }, false);
    menu->SetMainMenuButton(B::Minigame, minigameAction_, newMinigames_ > 0);
    menu->SetMainMenuButton(
        B::MoreStories,
        [this] {
            LogMetric(MetricKeys::kClick, {MetricKeys::kMoreStories});
            OpenMoreStories();
        },
        false);
    const SocialUrls none;
    // Without URLs the reference binds to the local default object, which lives until the function
    // ends. SetSocialBtn copies the strings into its handler, so nothing refers to that object
    // afterwards.
    const SocialUrls& urls = socialUrls_ ? *socialUrls_ : none;
    SetSocialBtn(B::Facebook, MetricKeys::kFacebook, urls.facebookUrl, urls.facebookAppUrl);
    // No app link is passed here, so a press takes the short path in OpenApp, straight to the web
    // address.
    SetSocialBtn(B::VKGroup, MetricKeys::kVkGroup, urls.vkUrl, "");
    SetSocialBtn(B::Twitter, MetricKeys::kTwitter, urls.twitterUrl, urls.twitterAppUrl);
    SetSocialBtn(B::Instagram, MetricKeys::kInstagram, urls.instagramUrl, urls.instagramAppUrl);
}

// The web address decides whether the button gets an action; an app link alone is not enough. The
// strings are captured by value because socialUrls_ can be replaced while the button is still in
// use.
void MenuController::SetSocialBtn(MainMenuUI::ButtonID btn, const char* metrics, const std::string& url,
                                  const std::string& appUrl) {
    auto* menu = menu_.Get();
    if (menu == nullptr) return;
    if (url.empty()) {
        menu->SetMainMenuButton(btn, nullptr, false);
        return;
    }
    menu->SetMainMenuButton(
        btn,
        [this, metrics = std::string(metrics), url, appUrl] {
            LogMetric(MetricKeys::kClick, {metrics});
            OpenApp(appUrl, url);
        },
        false);
}

void MenuController::SetupSettings() {
    auto* menu = menu_.Get();
    if (menu == nullptr) return;
    if (!LocalSettings) {
        menu->GetWorld().Log().Error("Menu settings opened before the reader's settings were set");
        return;
    }
    using S = GameSettingsUI::SliderID;
    // Builds a slider handler from a pointer to the field it edits, so one body serves the three
    // sliders. Moving the volume to 0.3 writes 0.3 into mainVolume, then passes the whole settings
    // object to OnSettingsChanged.
    const auto slider = [this](float PlayerSettings::*field) {
        return [this, field](float value) {
            // Checked again at the time of the change, because the settings may have been cleared
            // since the page was prepared.
            if (!LocalSettings) return;
            (*LocalSettings).*field = value;
            const auto changed = OnSettingsChanged;
            if (changed) changed(*LocalSettings);
        };
    };
    menu->SetSettingsSlider(S::MainVolume, LocalSettings->mainVolume, slider(&PlayerSettings::mainVolume));
    menu->SetSettingsSlider(S::TextBackgroundAlpha, LocalSettings->textBackgroundAlpha,
                            slider(&PlayerSettings::textBackgroundAlpha));
    menu->SetSettingsSlider(S::AutoModeSpeed, LocalSettings->autoModeSpeed, slider(&PlayerSettings::autoModeSpeed));
    menu->SetSettingsTextAnimation(LocalSettings->typingEffect, [this](bool value) {
        if (!LocalSettings) return;
        LocalSettings->typingEffect = value;
        const auto changed = OnSettingsChanged;
        if (changed) changed(*LocalSettings);
    });
}

void MenuController::SetupProfile() {
    auto* menu = menu_.Get();
    if (menu == nullptr) return;
    if (user_ && user_->userId) menu->SetUserID(user_->userId);
    menu->SetSettingsButton(UserSettingsUI::ButtonID::ChangeName, [this] { EditUserName(true); });
    menu->SetSettingsButton(UserSettingsUI::ButtonID::Language, [this] { ShowLanguageList(); });
}

void MenuController::EditUserName(bool allowClose) {
    if (auto* modal = Modal()) modal->ShowNameInput(Tr("SETTING_NAME"), UserName, 10, allowClose, OnNameEntered);
}

void MenuController::ShowLanguageList() {
    // The list opens on the reader's language.
    std::optional<std::string> current;
    // An empty language leaves current unset, so the list is opened without a preselected entry.
    if (LocalSettings && !LocalSettings->language.empty()) current = LocalSettings->language;
    if (auto* modal = Modal()) modal->ShowList(Tr("CHOOSE_LANGUAGE"), Languages, current, OnLanguageSelected);
}

// The callback's argument tells who closed the menu: true for the reader, false for the program.
// It is kept in the field as well as in the menu, because HideMenuNotUser swaps the menu's handler
// and needs the original to call.
void MenuController::SetOnMenuClosed(std::function<void(bool)> value) {
    onMenuClosed_ = value;
    auto* menu = menu_.Get();
    if (menu == nullptr) return;
    if (value) {
        menu->OnClose = [value] { value(true); };
    } else {
        menu->OnClose = nullptr;
    }
}

void MenuController::SetOnMenuOpened(Action value) {
    if (auto* menu = menu_.Get()) menu->OnOpen = std::move(value);
}

// Hides the menu while a temporary OnClose reports false, then installs one that reports true for
// later closes by the reader. Without the swap, a close made by the program would be reported as
// the reader's.
void MenuController::HideMenuNotUser() {
    auto* menu = menu_.Get();
    if (menu == nullptr) return;
    if (!onMenuClosed_) {
        menu->Hide();
        return;
    }
    menu->OnClose = [this] {
        const auto closed = onMenuClosed_;
        if (closed) closed(false);
    };
    menu->Hide();
    // The menu is fetched again because the close callback may have destroyed it during Hide.
    if (auto* m = menu_.Get()) {
        m->OnClose = [this] {
            const auto closed = onMenuClosed_;
            if (closed) closed(true);
        };
    }
}

void MenuController::CloseAll() {
    if (auto* modal = Modal()) modal->CloseAll();
    HideMenuNotUser();
}

void MenuController::SetMinigames(int32_t count, Action onMinigames) {
    newMinigames_ = count;
    minigameAction_ = [this, onMinigames] {
        if (newMinigames_ > 0) {
            // The count is cleared before the rebuild so that the button's flag turns false. With
            // a count of 3, the first press clears it and rebuilds the menu; the second finds 0
            // and goes straight to onMinigames.
            newMinigames_ = 0;
            UpdateMainMenu();
        }
        if (onMinigames) onMinigames();
    };
    UpdateMainMenu();
}

void MenuController::SetSeasons(const std::optional<std::vector<SeasonInfo>>& seasons) {
    if (auto* menu = menu_.Get()) menu->SetSeasons(seasons);
    // A missing list, an empty one and a single season all count as not multiple. Going from 1
    // season to 2 rebuilds the buttons; going from 2 to 4 does not, as their layout stays the
    // same.
    const bool multiple = seasons && seasons->size() > 1;
    if (multiple != multipleSeasons_) {
        multipleSeasons_ = multiple;
        UpdateMainMenu();
    }
}

void MenuController::SetCurrentSeason(const std::optional<std::string>& id) {
    if (auto* menu = menu_.Get()) menu->SetCurrentSeason(id);
}
void MenuController::ShowSeasons(bool closable) {
    if (auto* menu = menu_.Get()) menu->ShowSeasons(closable);
}
void MenuController::ShowButtons(bool visible) {
    if (auto* menu = menu_.Get()) menu->ShowButtons(visible);
}
void MenuController::SetMenuLayerVisible(bool visible) {
    if (auto* menu = menu_.Get()) menu->SetLayerVisible(visible);
}
void MenuController::ShowRubyCounter(bool shown) {
    if (auto* menu = menu_.Get()) menu->ShowRubyCounter(shown);
}
void MenuController::ShowTicketCounter(bool shown) {
    if (auto* menu = menu_.Get()) menu->ShowTicketCounter(shown);
}
void MenuController::EnableVideoButton(Action onPressed) {
    if (auto* menu = menu_.Get()) menu->EnableVideoButton(std::move(onPressed));
}

void MenuController::SetSocialUrls(std::optional<SocialUrls> urls) {
    socialUrls_ = std::move(urls);
    UpdateMainMenu();
}

// Without a modal host nothing is shown and onOK is not called, so a caller that must go on
// regardless has to check Modal() itself, as ShowBonus does.
void MenuController::ShowMessage(std::optional<std::string> caption, std::string text, Action onOK) {
    if (auto* modal = Modal()) modal->ShowMessage(std::move(caption), std::move(text), std::move(onOK));
}

void MenuController::ShowConfirm(std::optional<std::string> caption, std::string text,
                                 std::function<void(bool)> onResult) {
    if (auto* modal = Modal()) modal->ShowConfirm(std::move(caption), std::move(text), std::move(onResult));
}

// ---- Shop, balances, bonuses and review ----

void MenuController::SetShopProducts(std::optional<std::vector<ProductInfo>> products,
                                     std::function<void(Action)> retry) {
    if (auto* menu = menu_.Get()) menu->SetShopProducts(std::move(products), OnEarnPoints);
    // A stored retry marks the products as still to be loaded and makes ShowShop run it first.
    // Passing an empty one clears that mark.
    retryProducts_ = std::move(retry);
}

// Opens the shop directly, or first runs the stored retry with a continuation. The continuation
// judges success by whether retryProducts_ has been cleared, so SetShopProducts must be called
// with an empty retry before the continuation runs; otherwise the reader gets the network error.
void MenuController::ShowShop(ShopTab tab) {
    if (!retryProducts_) {
        if (auto* menu = menu_.Get()) menu->ShowShop(tab);
        return;
    }
    // Copied because a successful retry replaces retryProducts_, possibly while that very function
    // is running.
    const auto retry = retryProducts_;
    retry([this, tab] {
        if (!retryProducts_) {
            if (auto* menu = menu_.Get()) menu->ShowShop(tab);
        } else {
            ShowMessage(std::nullopt, Tr("NETWORK_DEFAULT_ERROR"), nullptr);
        }
    });
}

// Checks rubies, then tickets, then points, and reports the first shortage alone. Having exactly
// the price is enough: 100 rubies pass a price of 100, 99 do not. Nothing is deducted here, and a
// shortage returns false even when there is no host to show it.
bool MenuController::CheckRequiredAssets(int32_t rubies, int32_t tickets, int32_t points,
                                         std::optional<std::string> messageKey) {
    if (!user_) {
        // The app flow sets the status before any priced action; if it did not, refuse safely.
        NotImplemented();
        ShowMessage(std::nullopt, Tr("NETWORK_DEFAULT_ERROR"), nullptr);
        return false;
    }
    std::optional<std::string> message;
    if (messageKey) message = I18NString::Translate(I18NString(*messageKey));
    auto* modal = Modal();
    if (user_->rubies < rubies) {
        if (modal != nullptr)
            modal->ShowNotEnoughRuby(message, [this](bool ok) {
                if (ok) ShowShop(ShopTab::Rubies);
            });
        return false;
    }
    if (user_->tickets < tickets) {
        if (modal != nullptr)
            modal->ShowNotEnoughTicket(message, [this](bool ok) {
                if (ok) ShowShop(ShopTab::Tickets);
            });
        return false;
    }
    if (user_->points < points) {
        ShowMessage(std::nullopt, Tr("MS_NOT_ENOUGH_POINT"), nullptr);
        return false;
    }
    return true;
}

// With rubies and a modal host, the dialog takes over onOK. In the other cases onOK runs directly
// at the end, so the caller's flow continues without a dialog; it is moved from only on the paths
// that return early.
void MenuController::ShowBonus(bool login, int32_t tickets, int32_t rubies, Action onOK) {
    if (tickets > 0) {
        if (auto* menu = menu_.Get()) {
            menu->GetWorld().Log().Error(login ? "Login bonus: tickets bonus not implemented"
                                               : "Episode bonus: tickets bonus not implemented");
        }
    }
    if (rubies > 0) {
        if (auto* modal = Modal()) {
            if (login) {
                modal->ShowLoginBonus(rubies, std::move(onOK));
            } else {
                modal->ShowEpisodeBonus(rubies, std::move(onOK));
            }
            return;
        }
    }
    if (onOK) onOK();
}

void MenuController::ShowLoginBonus(int32_t tickets, int32_t rubies, Action onOK) {
    ShowBonus(true, tickets, rubies, std::move(onOK));
}
void MenuController::ShowEpisodeBonus(int32_t tickets, int32_t rubies, Action onOK) {
    ShowBonus(false, tickets, rubies, std::move(onOK));
}

void MenuController::UpdateUserStatus(std::optional<UserStatus> status, Action onDone) {
    int64_t gained = 0;
    // Must be computed before user_ is overwritten. Points going from 120 to 150 give 30 and a
    // message; a drop, or the first status received, gives no gain. The widening keeps the
    // subtraction from overflowing.
    if (status && user_) gained = static_cast<int64_t>(status->points) - user_->points;
    user_ = std::move(status);
    auto* menu = menu_.Get();
    if (menu == nullptr || !user_) return;
    const int64_t now = services_.clock->UtcNowSeconds();
    menu->SetRubies(user_->rubies);
    menu->SetTickets(user_->tickets);
    // The status holds points in time while the menu takes seconds left: a time of 1000 at now 940
    // gives 60. The result is zero or negative once the time has passed.
    menu->SetFreeTicketTimer(SaturateToInt32(user_->freeTicketTime - now));
    menu->SetPoints(user_->points);
    menu->SetVideoTimer(SaturateToInt32(user_->videoAdTime - now));
    if (!onDone) return;
    if (gained < 1) {
        onDone();
        return;
    }
    ShowMessage(std::nullopt, FormatCount("POINT_GET_COMPLETE", gained), std::move(onDone));
}

// Asks for a rating when enough time has gone by, and passes the score to onReview. A score of 0
// is passed when the question is not asked.
void MenuController::ShowReview(std::function<void(int32_t)> onReview) {
    if (!LocalSettings) {
        if (onReview) onReview(0);
        return;
    }
    const int64_t now = services_.clock->UtcNowSeconds();
    // Measured from the previous call that had settings, whether or not that call showed the
    // dialog, and read before the next line overwrites the stored time.
    const int64_t elapsed = now - LocalSettings->lastAskedForReviewTime;
    LocalSettings->lastAskedForReviewTime = SaturateToInt32(now);
    // The limit is 63 days plus one second. Clearing the flag has to come before the test below,
    // so that the same call can ask again; that test needs at least 7 days.
    if (elapsed >= 5'443'201) LocalSettings->userReviewedAsPerfect = false;
    if (const auto changed = OnSettingsChanged) changed(*LocalSettings);
    auto* modal = Modal();
    if (elapsed >= 604'800 && !LocalSettings->userReviewedAsPerfect && modal != nullptr) {
        modal->ShowReview([this, onReview](int32_t score) {
            // Captures by value because it may be handed to the thank-you message and run after
            // this callback has returned.
            const auto finish = [onReview, score] {
                if (onReview) onReview(score);
            };
            if (score > 0 && services_.analytics) services_.analytics->LogReview(score);
            // A 5 is remembered and leads to the store page, 1 to 4 lead to a thank-you message
            // that runs finish when confirmed, and other scores finish at once.
            if (score == 5) {
                if (LocalSettings) {
                    LocalSettings->userReviewedAsPerfect = true;
                    if (const auto changed = OnSettingsChanged) changed(*LocalSettings);
                }
                if (socialUrls_) OpenUrl(socialUrls_->storeUrl);
                finish();
            } else if (score >= 1 && score <= 4) {
                ShowMessage(std::nullopt, Tr("REVIEW_THANK_YOU_MESSAGE"), finish);
            } else {
                finish();
            }
        });
        return;
    }
    if (onReview) onReview(0);
}

// ---- House banners and outside links ----

void MenuController::ShowAd(AdPlacement at, std::function<void(bool)> onOK) {
    const auto answer = [onOK](bool v) {
        if (onOK) onOK(v);
    };
    auto* menu = menu_.Get();
    // No banner is offered while either balance counter is shown; the caller gets false, as it
    // does on the other early exits.
    if (menu == nullptr || menu->RubyCounterShown() || menu->TicketCounterShown() || !AdBanners) {
        answer(false);
        return;
    }
    // Weights come from the server: only positive ones count, summed without overflow.
    const auto eligible = [at](const AdBanner& b) {
        return b.weight > 0 && std::find(b.placements.begin(), b.placements.end(), at) != b.placements.end();
    };
    int64_t total = 0;
    for (const AdBanner& b : *AdBanners) {
        if (eligible(b)) total += b.weight;
    }
    if (total < 1) {
        answer(false);
        return;
    }
    const auto span = static_cast<uint64_t>(total);
    // An unbiased draw in [1, total] from the shared source.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    // Draws at or above limit are thrown away so that the remainder is even. For a span of 3,
    // limit is 4294967295, so that single value is redrawn and the remaining ones split into three
    // equal groups.
    uint64_t draw = 0;
    if (span <= (uint64_t{1} << 32)) {
        do {
            draw = services_.random->NextUInt32();
        } while (draw >= limit);
        draw %= span;
    } else {
        draw = ((static_cast<uint64_t>(services_.random->NextUInt32()) << 32) | services_.random->NextUInt32()) % span;
    }
    // Shifts the draw from [0, total - 1] to [1, total], which the running sum below relies on.
    const int64_t r = static_cast<int64_t>(draw) + 1;
    const AdBanner* chosen = nullptr;
    int64_t sum = 0;
    // Picks the first banner whose running sum reaches r. With weights 2, 3 and 5, r from 1 to 2
    // picks the first, 3 to 5 the second and 6 to 10 the third. The filter must match the one used
    // for total, or the sums would not line up.
    for (const AdBanner& b : *AdBanners) {
        if (!eligible(b)) continue;
        sum += b.weight;
        if (sum >= r) {
            chosen = &b;
            break;
        }
    }
    if (chosen == nullptr) {
        answer(false);
        return;
    }
    // The loader is made at the first banner that gets this far and then kept. If an empty one
    // comes back it is kept too, and later calls are refused without making another.
    if (!bannerCache_) {
        if (!services_.makeBannerCache) {
            answer(false);
            return;
        }
        bannerCache_ = services_.makeBannerCache();
    }
    if (!*bannerCache_) {
        answer(false);
        return;
    }
    // Shown before the load starts, because a callback that ran at once would hide it first and
    // leave it visible afterwards.
    LoadingUI::SetHUDVisible(true);
    const PictureLoader load = *bannerCache_;
    // The address and package are copied into the callback, since chosen points into AdBanners,
    // which may change before the picture arrives.
    load(chosen->imageUrl,
         [this, at, url = chosen->url, package = chosen->package, onOK](std::shared_ptr<Platform::Texture> tex) {
             LoadingUI::SetHUDVisible(false);
             ShowBanner(std::move(tex), at, url, package, onOK);
         });
}

void MenuController::ShowBanner(std::shared_ptr<Platform::Texture> texture, AdPlacement at, std::string url,
                                std::string package, std::function<void(bool)> onOK) {
    auto* modal = Modal();
    // The texture and the host are checked here because the load may have failed, or the menu may
    // have gone, in the meantime.
    if (!texture || texture->IsDestroyed() || modal == nullptr) {
        if (onOK) onOK(false);
        return;
    }
    modal->ShowAd(std::move(texture), [this, at, url, package, onOK](bool clicked) {
        // Logged when the dialog is answered, with or without a click; a click adds the jump entry
        // and opens the link before onOK is told.
        LogMetric(MetricKeys::kAd, {package, MetricKeys::kDisplay, ConvertAt(at)});
        if (clicked) {
            LogMetric(MetricKeys::kAd, {package, MetricKeys::kJump, ConvertAt(at)});
            OpenUrl(url);
        }
        if (onOK) onOK(clicked);
    });
}

void MenuController::OpenUrl(const std::string& url) {
    if (url.empty() || !services_.links) return;
    services_.links->Open(url);
}

void MenuController::OpenMoreStories() {
    if (socialUrls_) OpenUrl(socialUrls_->moreStoriesUrl);
}

// Tries the app link, waits, and opens the web link unless the game has been paused by then, which
// is taken as the sign that the app came up.
void MenuController::OpenApp(const std::string& appUrl, const std::string& fallbackUrl) {
    if (appUrl.empty()) {
        OpenUrl(fallbackUrl);
        return;
    }
    // A press during the wait is ignored, so two fallbacks cannot be pending together.
    if (openAppTask_.Running()) return;
    const float product = OpenAppWait * 1000.0f;
    // Converting a float outside the int range is undefined, so the product is limited to 2.0e9
    // either way, which fits in an int. A wait of 1.5 gives 1500; an infinite or NaN product gives
    // 0, meaning no wait.
    const int waitMs = std::isfinite(product) ? static_cast<int>(std::fmax(std::fmin(product, 2.0e9f), -2.0e9f)) : 0;
    auto* menu = menu_.Get();
    if (menu == nullptr || !menu->GetObject().ActiveInHierarchy() || waitMs <= 0) {
        // No wait possible (or none asked): open the app link, then the web link unless the
        // app went to the background.
        OpenUrl(appUrl);
        if (!IsPaused) OpenUrl(fallbackUrl);
        return;
    }
    openAppTask_ = menu->StartRoutine(AsyncOpenApp(appUrl, fallbackUrl, waitMs));
}

// The strings are taken by value because the routine outlives the call that started it; references
// would dangle after the wait.
Platform::Routine MenuController::AsyncOpenApp(std::string appUrl, std::string fallbackUrl, int waitMs) {
    OpenUrl(appUrl);
    co_await Platform::WaitRealSeconds(static_cast<float>(waitMs) / 1000.0f);
    if (!IsPaused) OpenUrl(fallbackUrl);
}

}  // namespace Taleweave::Player::UI
