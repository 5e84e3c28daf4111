/*
 * Carries calls between the app and the player's UI: app and server data are converted to the
 * menu's own types, then passed to the menu controller or to static functions of the player's UI
 * classes. Free functions at the top do the conversions, and the presenter classes below are
 * mostly thin forwards that use them. Events travel the other way through slots that MenuPresenter
 * places on the controller, which look up the current callbacks on every call. MenuPresenter also
 * keeps a pointer to the app's settings so that edits made in the menu can be written back.
 */
#include "app/ui/flow_adapters.h"

#include <charconv>

#include "player/ui/i18n_string.h"
#include "player/ui/menus/loading_ui.h"

namespace Taleweave::App::UI {

namespace PUI = Player::UI;

// Reverses ConvertAt by comparing the text with the name of each known placement, so the names are
// not repeated here. The match is exact, and text that fits none of them becomes Other rather than
// an error. A placement added to the enum must also join this list, or its name will come back as
// Other.
PUI::AdPlacement PlacementOf(std::string_view placement) {
    for (PUI::AdPlacement at : {PUI::AdPlacement::Launch, PUI::AdPlacement::PlayStart, PUI::AdPlacement::Menu,
                                PUI::AdPlacement::Back, PUI::AdPlacement::Slot}) {
        if (PUI::ConvertAt(at) == placement) return at;
    }
    return PUI::AdPlacement::Other;
}

PUI::UserStatus MenuStatusOf(const UserStatus& status) {
    PUI::UserStatus out;
    // An empty id leaves out.userId at its default, so the menu does not receive an empty string
    // as if it were a real id.
    if (!status.userId.empty()) out.userId = status.userId;
    out.points = status.points;
    out.tickets = status.tickets;
    out.rubies = status.rubies;
    out.freeTicketTime = status.freeTicketTimeStamp;
    out.videoAdTime = status.videoBonusTimeStamp;
    return out;
}

// A link the server did not send becomes an empty string, because the menu's fields hold plain
// text with no separate absent state. The two sides name one link differently: dramaListUrl fills
// moreStoriesUrl.
PUI::SocialUrls MenuSocialUrlsOf(const ServerClient::SocialLinks& links) {
    PUI::SocialUrls out;
    out.moreStoriesUrl = links.dramaListUrl.value_or("");
    out.communityUrl = links.communityUrl.value_or("");
    out.facebookUrl = links.facebookUrl.value_or("");
    out.facebookAppUrl = links.facebookAppUrl.value_or("");
    out.instagramUrl = links.instagramUrl.value_or("");
    out.instagramAppUrl = links.instagramAppUrl.value_or("");
    out.twitterUrl = links.twitterUrl.value_or("");
    out.twitterAppUrl = links.twitterAppUrl.value_or("");
    out.vkUrl = links.vkUrl.value_or("");
    out.storeUrl = links.storeUrl.value_or("");
    return out;
}

namespace {

PUI::AdPlacement MenuPlacementOf(ServerClient::AdPlacement at) {
    // There is no default label, so compilers that check enum switches can point out a newly added
    // placement. Other, and any value outside the enumerators, reaches the return below the
    // switch.
    switch (at) {
        case ServerClient::AdPlacement::Launch: return PUI::AdPlacement::Launch;
        case ServerClient::AdPlacement::Start: return PUI::AdPlacement::PlayStart;
        case ServerClient::AdPlacement::Menu: return PUI::AdPlacement::Menu;
        case ServerClient::AdPlacement::Back: return PUI::AdPlacement::Back;
        case ServerClient::AdPlacement::Slot: return PUI::AdPlacement::Slot;
        case ServerClient::AdPlacement::Other: break;
    }
    return PUI::AdPlacement::Other;
}

}  // namespace

// Keeps "no banner list" apart from "an empty list": nullopt stays nullopt, while an empty vector
// gives an empty vector. A banner without placements is still passed on, with no entries added to
// its placement list.
std::optional<std::vector<PUI::AdBanner>> MenuBannersOf(
    const std::optional<std::vector<ServerClient::AdBanner>>& banners) {
    if (!banners) return std::nullopt;
    std::vector<PUI::AdBanner> out;
    out.reserve(banners->size());
    for (const ServerClient::AdBanner& banner : *banners) {
        PUI::AdBanner entry;
        entry.url = banner.url;
        entry.imageUrl = banner.image;
        entry.package = banner.packageName;
        entry.weight = banner.weight;
        if (banner.placements) {
            for (ServerClient::AdPlacement at : *banner.placements) entry.placements.push_back(MenuPlacementOf(at));
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Turns the badge text into a count. Empty text gives 0, "12" gives 12, "-3" gives 0, and
// "3000000000" is capped at 2147483647. Text that is not a whole number, such as "new" or "12a",
// gives 1, so the badge still counts as something to show.
int32_t BadgeCount(std::string_view badge) {
    if (badge.empty()) return 0;
    // Parsing into 64 bits lets values just beyond the int32_t range be read and then clamped. A
    // number too large even for 64 bits sets error and so ends up as 1, not as the cap.
    int64_t value = 0;
    const auto [end, error] = std::from_chars(badge.data(), badge.data() + badge.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so end must
    // be compared with the end of the text to catch "12a". It accepts neither leading spaces nor a
    // plus sign, so " 5" also counts as 1.
    if (error != std::errc() || end != badge.data() + badge.size()) return 1;
    if (value < 0) return 0;
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// ---- LoadingPresenter ----

void LoadingPresenter::ShowLoadingScreen(bool shown) { PUI::LoadingUI::SetVisible(shown); }
void LoadingPresenter::ShowIndicator(bool shown) { PUI::LoadingUI::SetHUDVisible(shown); }

void LoadingPresenter::ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) {
    PUI::LoadingUI::ShowMessage(std::move(title), std::move(text), std::move(onOK));
}

void LoadingPresenter::ShowList(std::string title, std::vector<std::string> items,
                                std::function<void(std::optional<std::string>)> onChosen) {
    PUI::LoadingUI::ShowList(std::move(title), std::move(items), std::move(onChosen));
}

void LoadingPresenter::SetDataSize(int32_t sizeKb, int32_t totalKb) { PUI::LoadingUI::SetDataSize(sizeKb, totalKb); }
void LoadingPresenter::SetProgress(float fraction) { PUI::LoadingUI::SetProgress(fraction); }

// ---- MenuPresenter ----

MenuPresenter::MenuPresenter(PUI::MenuController& controller, PUI::MenuUI& menu)
    : controller_(controller), menu_(&menu) {
    // The slots go in before any callbacks are known. Until SetCallbacks runs they find empty
    // functions and make no call.
    InstallCallbacks();
}

void MenuPresenter::UpdateStatus(const UserStatus& status, std::function<void()> done) {
    controller_.UpdateUserStatus(MenuStatusOf(status), std::move(done));
}

// Gives the controller its own settings object, so changes to it reach the app's settings only
// through the OnSettingsChanged slot. The address of settings is kept, so that object must outlive
// this presenter or be replaced by a later call.
void MenuPresenter::SetSettings(LocalUserSettings& settings, const std::vector<std::string>& languages) {
    settings_ = &settings;
    auto copy = std::make_shared<PUI::LocalUserSettings>();
    // The casts limit the assignment to the shared PlayerSettings base. The fields outside that
    // base differ between the two types and are copied one by one below; an unset language becomes
    // an empty string.
    static_cast<Player::PlayerSettings&>(*copy) = static_cast<const Player::PlayerSettings&>(settings);
    copy->language = settings.language.value_or(std::string());
    copy->lastAskedForReviewTime = settings.lastAskedForReviewTime;
    copy->userReviewedAsPerfect = settings.userReviewedAsPerfect;
    controller_.LocalSettings = std::move(copy);
    controller_.Languages = languages;
}

void MenuPresenter::ShowLoginBonus(int32_t tickets, int32_t rubies) {
    controller_.ShowLoginBonus(tickets, rubies, nullptr);
}
void MenuPresenter::SetOpenAppFallbackDelay(float seconds) { controller_.OpenAppWait = seconds; }

void MenuPresenter::SetCallbacks(MenuCallbacks callbacks) {
    callbacks_ = std::move(callbacks);
    InstallCallbacks();
}

// Each slot captures this, so the presenter must stay alive for as long as the controller can call
// them.
void MenuPresenter::InstallCallbacks() {
    // The controller's slots call through `this`, so that a later SetCallbacks replaces them all.
    controller_.OnSettingsChanged = [this](PUI::LocalUserSettings& edited) {
        // The edits are written back before the app is told, so its callback already sees the new
        // values. Language is left out here because a language choice is reported through
        // OnLanguageSelected. If SetSettings has not run, nothing is stored but the callback still
        // fires.
        if (settings_ != nullptr) {
            static_cast<Player::PlayerSettings&>(*settings_) = static_cast<const Player::PlayerSettings&>(edited);
            settings_->lastAskedForReviewTime = edited.lastAskedForReviewTime;
            settings_->userReviewedAsPerfect = edited.userReviewedAsPerfect;
        }
        // Takes a copy of the callback, as the other slots do, so the function being run stays
        // alive even if it leads to callbacks_ being replaced.
        if (const auto changed = callbacks_.onSettingsChanged) changed();
    };
    controller_.OnLanguageSelected = [this](std::optional<std::string> language) {
        if (const auto changed = callbacks_.onLanguageChanged) changed(std::move(language));
    };
    controller_.OnNameEntered = [this](std::optional<std::string> name) {
        if (const auto entered = callbacks_.onNameEntered) entered(std::move(name));
    };
    controller_.OnRestart = [this] {
        if (const auto restart = callbacks_.onRestartGame) restart();
    };
    controller_.SetOnMenuOpened([this] {
        if (const auto opened = callbacks_.onMenuOpened) opened();
    });
    controller_.SetOnMenuClosed([this](bool byReader) {
        if (const auto closed = callbacks_.onMenuClosed) closed(byReader);
    });
}

void MenuPresenter::CloseAll() { controller_.CloseAll(); }

void MenuPresenter::ShowMainMenu() {
    if (auto* menu = menu_.Get()) menu->ShowMainMenu();
}

void MenuPresenter::SetSeasons(std::optional<std::vector<SeasonItem>> seasons) {
    std::optional<std::vector<PUI::SeasonInfo>> infos;
    if (seasons) {
        // An engaged but empty list is kept distinct from nullopt, so the controller can tell "no
        // seasons" from "no list given".
        infos.emplace();
        infos->reserve(seasons->size());
        for (SeasonItem& item : *seasons) {
            infos->push_back(
                {std::move(item.id), std::move(item.name), std::move(item.image), std::move(item.onSelect)});
        }
    }
    controller_.SetSeasons(infos);
    // Must follow the controller's SetSeasons, so that the names go to the tiles that exist after
    // the update.
    NameSeasonTiles();
}

// Gives the tile objects names by position, counting from zero: three tiles become "Season 0",
// "Season 1" and "Season 2". Does nothing when the menu or its season selection is not there.
void MenuPresenter::NameSeasonTiles() {
    auto* menu = menu_.Get();
    auto* seasons = menu != nullptr ? menu->_seasonSelection.Get() : nullptr;
    if (seasons == nullptr) return;
    const std::vector<PUI::SeasonItemUI*> tiles = seasons->Tiles();
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i]->GetObject().SetName("Season " + std::to_string(i));
}

void MenuPresenter::SetCurrentEpisode(std::optional<std::string> episodeId) { controller_.SetCurrentSeason(episodeId); }
void MenuPresenter::ShowSeasonSelection(bool closable) { controller_.ShowSeasons(closable); }
void MenuPresenter::SetPlayerName(const std::string& name) { controller_.UserName = name; }
void MenuPresenter::ShowNameInput(bool allowClose) { controller_.EditUserName(allowClose); }

void MenuPresenter::ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) {
    controller_.ShowMessage(std::move(title), std::move(text), std::move(onOK));
}

void MenuPresenter::ShowConfirm(std::optional<std::string> title, std::string text,
                                std::function<void(bool)> onAnswer) {
    controller_.ShowConfirm(std::move(title), std::move(text), std::move(onAnswer));
}

void MenuPresenter::ShowEpisodeBonus(int32_t tickets, int32_t rubies, std::function<void()> done) {
    controller_.ShowEpisodeBonus(tickets, rubies, std::move(done));
}

bool MenuPresenter::CheckRequiredAssets(int32_t rubies, int32_t tickets, int32_t points,
                                        std::optional<std::string> messageKey) {
    return controller_.CheckRequiredAssets(rubies, tickets, points, std::move(messageKey));
}

// The text goes through PlacementOf, so an unknown placement is still requested, as Other.
void MenuPresenter::ShowAd(const std::string& placement, std::function<void(bool)> closed) {
    controller_.ShowAd(PlacementOf(placement), std::move(closed));
}

void MenuPresenter::ShowMenuButtons(bool shown) { controller_.ShowButtons(shown); }
void MenuPresenter::ShowRubyCounter(bool shown) { controller_.ShowRubyCounter(shown); }
void MenuPresenter::ShowTicketCounter(bool shown) { controller_.ShowTicketCounter(shown); }
void MenuPresenter::ShowMenuLayer(bool shown) { controller_.SetMenuLayerVisible(shown); }
void MenuPresenter::HideMenuNotUser() { controller_.HideMenu(); }
void MenuPresenter::SetAppPaused(bool paused) { controller_.IsPaused = paused; }
void MenuPresenter::ShowReview(std::function<void(int32_t)> onReview) { controller_.ShowReview(std::move(onReview)); }
void MenuPresenter::OpenDramaList() { controller_.OpenMoreStories(); }

void MenuPresenter::SetSocialUrls(const ServerClient::SocialLinks& links) {
    controller_.SetSocialUrls(MenuSocialUrlsOf(links));
}

void MenuPresenter::SetBanners(std::optional<std::vector<ServerClient::AdBanner>> banners) {
    controller_.AdBanners = MenuBannersOf(banners);
}

// ---- LanguageTable ----

void LanguageTable::SetI18N(const TextMap& texts) {
    // The app's own texts are installed once, on the first call, in the language recorded so far.
    // Later calls replace only the passed-in table, since SetLanguage refreshes the own texts from
    // then on.
    if (!installed_) PUI::I18NString::SetOwnTexts(AppTexts(language_));
    installed_ = true;
    PUI::I18NString::Table table;
    table.reserve(texts.size());
    for (const auto& [key, text] : texts) table[key] = text;
    PUI::I18NString::SetI18N(table);
}

// Any title other than kJapanese selects English. Before the first SetI18N the choice is only
// recorded, and that call then uses it; afterwards a change reloads the app's texts at once.
// Choosing the current language again does nothing.
void LanguageTable::SetLanguage(const std::string& title) {
    const AppLanguage language = title == PlayController::kJapanese ? AppLanguage::Japanese : AppLanguage::English;
    if (language == language_) return;
    language_ = language;
    if (installed_) PUI::I18NString::SetOwnTexts(AppTexts(language_));
}

bool LanguageTable::Has(std::string_view key) const { return PUI::I18NString::HasKey(key); }

std::string LanguageTable::Get(std::string_view key) const { return PUI::I18NString::Translate(key); }

// ---- CommerceMenuPresenter ----

void CommerceMenuPresenter::SetShopItems(std::vector<Commerce::ShopItem> items,
                                         std::function<void(std::function<void()> continuation)> retry) {
    // With no items the controller receives nullopt instead of an empty list. The retry function
    // is passed on in both cases.
    std::optional<std::vector<PUI::ProductInfo>> products;
    if (!items.empty()) {
        products.emplace();
        products->reserve(items.size());
        for (Commerce::ShopItem& item : items) {
            PUI::ProductInfo info;
            // Tab 1 is Tickets and 2 is Exchange; every other number falls back to Rubies, so an
            // item with an unexpected tab still gets a place. In the same way, any kind except 0
            // counts as Ticket.
            info.tab = item.tab == 1   ? PUI::ShopTab::Tickets
                       : item.tab == 2 ? PUI::ShopTab::Exchange
                                       : PUI::ShopTab::Rubies;
            info.kind = item.kind == 0 ? PUI::CurrencyKind::Ruby : PUI::CurrencyKind::Ticket;
            info.price = std::move(item.priceText);
            info.amount = item.amount;
            info.hotDeal = item.hotDeal;
            info.callback = std::move(item.onSelect);
            products->push_back(std::move(info));
        }
    }
    controller_.SetShopProducts(std::move(products), std::move(retry));
}

void CommerceMenuPresenter::ShowMessage(const std::string& text, std::function<void()> onClose) {
    controller_.ShowMessage(std::nullopt, text, std::move(onClose));
}

void CommerceMenuPresenter::ShowConfirm(const std::string& text, std::function<void()> onYes,
                                        std::function<void()> onNo) {
    // The controller reports one yes-or-no answer, which is split here into two callbacks. Either
    // may be empty, in which case that answer just has no follow-up.
    controller_.ShowConfirm(std::nullopt, text, [onYes = std::move(onYes), onNo = std::move(onNo)](bool yes) {
        const std::function<void()>& answer = yes ? onYes : onNo;
        if (answer) answer();
    });
}

bool CommerceMenuPresenter::CheckRequiredAssets(std::int32_t rubies, std::int32_t tickets, std::int32_t points) {
    return controller_.CheckRequiredAssets(rubies, tickets, points, std::nullopt);
}

void CommerceMenuPresenter::SetVideoBonusHandler(std::function<void()> handler) {
    controller_.EnableVideoButton(std::move(handler));
}

void CommerceMenuPresenter::SetMinigames(const std::string& badge, std::function<void()> action) {
    controller_.SetMinigames(BadgeCount(badge), std::move(action));
}

void CommerceMenuPresenter::HideMenuNotUser() { controller_.HideMenu(); }

void CommerceMenuPresenter::ShowAd(const std::string& placement, std::function<void()> onClosed) {
    // The controller's bool result is dropped, so onClosed runs the same way whichever value is
    // reported.
    controller_.ShowAd(PlacementOf(placement), [onClosed = std::move(onClosed)](bool) {
        if (onClosed) onClosed();
    });
}

// ---- HudIndicator ----

void HudIndicator::Show() { PUI::LoadingUI::SetHUDVisible(true); }
void HudIndicator::Hide() { PUI::LoadingUI::SetHUDVisible(false); }

// ---- MenuAnalytics ----

void MenuAnalytics::LogMetric(const std::string& key, const std::vector<std::string>& values) {
    // The service is handed a local copy, so nothing it does to the vector can reach the caller's
    // const values.
    std::vector<std::string> copy = values;
    service_.RecordMetric(key, copy);
}

void MenuAnalytics::LogReview(int32_t star) { service_.RecordReview(star); }

}  // namespace Taleweave::App::UI
