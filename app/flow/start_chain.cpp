/*
 * Leads the app from its start to the main menu or on to the next stage: the language list, the
 * language, its texts, the login and the menu's wiring follow one another, each step started by
 * the success of the one before. A failed step shows a message whose retry repeats that step
 * alone. Answers that move the chain on carry a run number and a weak life token from run_, and
 * are dropped once either is out of date. A language change in the menu begins a new run and
 * enters the chain again at Localize.
 */
#include "app/flow/start_chain.h"

#include <algorithm>
#include <utility>

#include "app/flow/analytics_service.h"
#include "app/flow/minigames/minigame_registry.h"
#include "app/flow/server/task_runner.h"

namespace Taleweave::App {

namespace {

// Compared as text with the language kept in the settings, so the spelling must match exactly.
constexpr std::string_view kRussian = "Русский";

}  // namespace

// The search resumes behind the inserted value, so a value that itself contains "{0}" is not
// expanded again and cannot loop forever. With "by {0}." and "{0}h" the match is at 3, the search
// goes on at 7, and the result is "by {0}h.".
std::string ReplacePlaceholder(std::string text, std::string_view value) {
    for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + value.size())) {
        text.replace(at, 3, value);
    }
    return text;
}

// Serves in two ways: as the whole table while none is stored, and through Text for single keys a
// downloaded table lacks. The "{0}" is filled in by OnMaintenance.
TextMap BuiltInTexts() {
    return TextMap{
        {"NETWORK_DEFAULT_ERROR", "Something went wrong. Please try again later."},
        {"CHOOSE_LANGUAGE", "Choose your language."},
        {"MAINTENANCE_MESSAGE", "Sorry, We are under maintenance."},
        {"MAINTENANCE_MESSAGE2",
         "We\u2019re currently performing maintenance to improve the performance of our games! We\u2019ll be back "
         "online by {0}. We deeply apologize for the trouble and appreciate your patience."},
        {"MAINTENANCE_TITLE", "Maintenance Underway!"},
        {"FORCE_UPDATE_MESSAGE",
         "Seems like you are using an older app version. Update now for an improved new version!"},
        {"BUTTON_OK", "OK"},
        {"BUTTON_CANCEL", "Cancel"},
    };
}

// refillTimer_ is given frameTasks_, refillServer_ and notices_, so these must be constructed
// before it; the order of declaration in the class decides that, not this list.
StartChain::StartChain(const AppFlowServices& services, FlowRun& run, PlayController& controller)
    : services_(services),
      run_(run),
      controller_(controller),
      frameTasks_(services_.log, *services_.world),
      refillServer_(services_.client, frameTasks_),
      notices_(services_.notifications,
               [this](const std::string& key) -> std::optional<std::string> {
                   // A missing key is reported as no text here, with neither the built-in table
                   // nor the key itself in its place, as Text would give.
                   if (!services_.texts.Has(key)) return std::nullopt;
                   return services_.texts.Get(key);
               }),
      refillTimer_(refillServer_, notices_, frameTasks_, services_.clock,
                   [this](const UserStatus& status) { ApplyStatus(status, nullptr); }) {}

// The delayed write runs on the world's shared host and captures this object, so it has to be
// stopped before the object goes.
StartChain::~StartChain() {
    if (settingsWrite_.Running()) TaskRunner::Stop(settingsWrite_);
}

void StartChain::StartSequence() {
    // A new run number makes the answers still under way for an earlier run out of date.
    const int run = run_.Begin();
    settings_ = LocalUserSettings::Read(services_.archive);
    services_.loading.ShowLoadingScreen(true);
    Localize(run);
}

// Looks in the current table, then in the built-in one, and at last returns the key itself, so a
// screen always has something to show.
std::string StartChain::Text(std::string_view key) const {
    if (services_.texts.Has(key)) return services_.texts.Get(key);
    // A downloaded table without one of the screens' own texts: the built-in English one.
    static const TextMap kBuiltIn = BuiltInTexts();
    auto it = kBuiltIn.find(std::string(key));
    return it != kBuiltIn.end() ? it->second : std::string(key);
}

// `error` is either a key of the text table or a raw message. A known key is shown and logged as
// its text. A raw one, such as "Language list is empty", goes to the log, and the reader sees the
// general error text instead.
void StartChain::ShowError(const std::string& error, std::function<void()> retry) {
    std::string shown;
    if (services_.texts.Has(error)) {
        shown = services_.texts.Get(error);
        services_.log.Error(shown);
    } else {
        services_.log.Error(error);
        shown = Text("NETWORK_DEFAULT_ERROR");
    }
    services_.loading.ShowIndicator(false);
    services_.loading.ShowMessage(std::nullopt, shown, std::move(retry));
}

// A screen the reader cannot get past: confirming it runs the action, if there is one, and shows
// the same message again. The texts and the action are captured by value because each showing
// needs them for the next.
void StartChain::ServerNotAvailable(std::optional<std::string> title, std::string message,
                                    std::function<void()> action) {
    services_.loading.ShowLoadingScreen(true);
    services_.loading.ShowIndicator(false);
    std::weak_ptr<bool> alive = run_.Alive();
    services_.loading.ShowMessage(title, message, [this, alive, title, message, action] {
        if (alive.expired()) return;
        if (action) action();
        ServerNotAvailable(title, message, action);
    });
}

void StartChain::OnForceUpdate() {
    ServerNotAvailable(std::nullopt, Text("FORCE_UPDATE_MESSAGE"), [this] { OpenStoreUrl(); });
}

void StartChain::OpenStoreUrl() {
    std::string base = services_.storeBaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    services_.urls.Open(base + "/store/apps/details?id=" + services_.packageName);
}

void StartChain::OnMaintenance(const MaintenanceInfo& info) {
    // Without an end time there is nothing to put into the longer message, so the plain one is
    // shown with no link to open.
    if (info.till < 1) {
        ServerNotAvailable(std::nullopt, Text("MAINTENANCE_MESSAGE"), nullptr);
        return;
    }
    std::string time = services_.formatTime(info.till);
    std::string link = info.link.value_or("");
    // The Russian link wins only when it is present and not empty; otherwise the general link
    // stays.
    if (settings_.language == kRussian && info.linkRu && !info.linkRu->empty()) link = *info.linkRu;
    std::function<void()> action;
    if (!link.empty()) action = [this, link] { services_.urls.Open(link); };
    ServerNotAvailable(Text("MAINTENANCE_TITLE"), ReplacePlaceholder(Text("MAINTENANCE_MESSAGE2"), time),
                       std::move(action));
}

// Also the retry after a failed language list, so everything here may run several times within one
// run.
void StartChain::Localize(int run) {
    if (!run_.Current(run)) return;
    std::optional<TextMap> stored = services_.client.StoredI18N();
    // The stored table is in the language last chosen.
    if (settings_.language) services_.texts.SetLanguage(*settings_.language);
    // A table must be in place before the first request, since its failure or a maintenance notice
    // already needs texts.
    services_.texts.SetI18N(stored ? *stored : BuiltInTexts());
    std::weak_ptr<bool> alive = run_.Alive();
    // Both handlers are set before the download below, so they are ready for its answer. They
    // check the life token but no run number, as an update or maintenance notice concerns any run.
    services_.client.OnForceUpdate([this, alive] {
        if (!alive.expired()) OnForceUpdate();
    });
    services_.client.OnMaintenance([this, alive](const MaintenanceInfo& info) {
        if (!alive.expired()) OnMaintenance(info);
    });
    services_.client.DownloadLanguageList(
        [this, alive, run](std::vector<std::string> list) {
            if (alive.expired() || !run_.Current(run)) return;
            languages_ = std::move(list);
            const auto& chosen = settings_.language;
            // The saved language counts only while the server still offers it. If it is gone, a
            // list of two or more asks the reader, a single entry is taken without asking, and an
            // empty list is an error.
            bool offered = chosen && !chosen->empty() &&
                           std::find(languages_.begin(), languages_.end(), *chosen) != languages_.end();
            if (offered) {
                SetLanguage(run, *chosen);
            } else if (languages_.size() > 1) {
                ChooseLanguage(run);
            } else if (languages_.size() == 1) {
                SetLanguage(run, languages_.front());
            } else {
                ShowError("Language list is empty", [this, run] { Localize(run); });
            }
        },
        [this, alive, run](std::string error) {
            if (alive.expired() || !run_.Current(run)) return;
            ShowError(error, [this, run] { Localize(run); });
        });
}

void StartChain::ChooseLanguage(int run) {
    std::weak_ptr<bool> alive = run_.Alive();
    services_.loading.ShowList(Text("CHOOSE_LANGUAGE"), languages_,
                               [this, alive, run](std::optional<std::string> chosen) {
                                   if (alive.expired() || !run_.Current(run)) return;
                                   if (!chosen) {
                                       // Closing the list without a choice asks again, because the
                                       // chain cannot go on without a language.
                                       ChooseLanguage(run);
                                   } else {
                                       SetLanguage(run, *chosen);
                                   }
                               });
}

void StartChain::SetLanguage(int run, const std::string& language) {
    // The controller and the text table switch before the server has agreed; the saved setting
    // changes only in the success callback.
    controller_.SetLanguage(language);
    services_.texts.SetLanguage(language);
    std::weak_ptr<bool> alive = run_.Alive();
    services_.client.SetLanguage(
        language,
        [this, alive, run, language] {
            if (alive.expired() || !run_.Current(run)) return;
            // Avoids a write when the language is the saved one. An unset language differs from
            // any name, so a first choice is written.
            if (settings_.language != language) {
                settings_.language = language;
                settings_.Write(services_.archive);
            }
            DownloadI18N(run);
        },
        [this, alive, run, language](std::string error) {
            if (alive.expired() || !run_.Current(run)) return;
            ShowError(error, [this, run, language] { SetLanguage(run, language); });
        });
}

void StartChain::DownloadI18N(int run) {
    std::weak_ptr<bool> alive = run_.Alive();
    services_.client.DownloadI18N(
        [this, alive, run](const TextMap& texts) {
            if (alive.expired() || !run_.Current(run)) return;
            // The new texts are set before the login starts, so an error there is shown in the
            // chosen language.
            services_.texts.SetI18N(texts);
            Login(run);
        },
        [this, alive, run](std::string error) {
            if (alive.expired() || !run_.Current(run)) return;
            ShowError(error, [this, run] { DownloadI18N(run); });
        });
}

// Sign-in comes first and hands its user name to the server login. A missing name does not stop
// the chain, it is passed on as it is. A retry repeats both halves.
void StartChain::Login(int run) {
    next_->LoginStarted();
    std::weak_ptr<bool> alive = run_.Alive();
    auto withUser = [this, alive, run](std::optional<std::string> userName) {
        if (alive.expired() || !run_.Current(run)) return;
        services_.client.Login(
            userName, services_.packageName, services_.referrer(),
            [this, alive, run](const LoginResult& result) {
                if (alive.expired() || !run_.Current(run)) return;
                services_.log.Info("signed in");
                UpdateRefillTimers(result.status);
                notices_.ScheduleWeekReminder();
                if (services_.appAnalytics) services_.appAnalytics->SendLogin();
                services_.onLogin();
                InitUI(run, result);
            },
            [this, alive, run](std::string error) {
                if (alive.expired() || !run_.Current(run)) return;
                ShowError(error, [this, run] { Login(run); });
            });
    };
    services_.signIn(withUser);
}

// Also the callback of the refill timer, so the status a refill brings goes back into the timer as
// well as to the menu. `done` is handed on to the menu.
void StartChain::ApplyStatus(const UserStatus& status, std::function<void()> done) {
    if (services_.minigames) services_.minigames->SetPoints(status.points);
    UpdateRefillTimers(status);
    services_.menu.UpdateStatus(status, std::move(done));
}

void StartChain::UpdateRefillTimers(const UserStatus& status) { refillTimer_.Update(status); }

// Fills the menu with the login's data and callbacks before ContinueAfterMenu decides whether to
// show it. It runs again after each language change, so it replaces what an earlier run had set.
void StartChain::InitUI(int run, const LoginResult& result) {
    ApplyStatus(result.status, nullptr);
    services_.menu.SetSettings(settings_, languages_);
    services_.client.GetSocialUrls(
        [this](const ServerClient::SocialLinks& links) { services_.menu.SetSocialUrls(links); });
    services_.client.GetAdBanners([this](std::optional<std::vector<ServerClient::AdBanner>> banners) {
        services_.menu.SetBanners(std::move(banners));
    });
    services_.menu.ShowLoginBonus(result.bonus.loginBonusTickets, result.bonus.loginBonusRubies);
    services_.menu.SetOpenAppFallbackDelay(result.constants.openAppFallbackDelay);
    services_.applySettings(settings_);
    // A write still waiting from before this login is dropped, so that the callbacks below start
    // with no timer of their own.
    if (settingsWrite_.Running()) TaskRunner::Stop(settingsWrite_);
    settingsWrite_ = {};
    std::weak_ptr<bool> alive = run_.Alive();
    MenuCallbacks callbacks;
    callbacks.onSettingsChanged = [this, alive] {
        if (alive.expired()) return;
        if (settingsWrite_.Running()) TaskRunner::Stop(settingsWrite_);
        // Each change restarts the wait, so a burst is written once: changes at 0, 0.4 and 0.8
        // seconds lead to one write at about 1.8 seconds.
        settingsWrite_ = TaskRunner::After(1.0f, [this, alive] {
            if (alive.expired()) return;
            settingsWrite_ = {};
            settings_.Write(services_.archive);
        });
        // Without a world After starts nothing and returns an empty handle, so the settings are
        // written at once.
        if (!settingsWrite_.Running()) settings_.Write(services_.archive);
        // Takes effect immediately; only the write to the archive is delayed.
        services_.applySettings(settings_);
    };
    callbacks.onLanguageChanged = [this, alive](std::optional<std::string> language) {
        if (alive.expired() || !language || settings_.language == language) return;
        settings_.language = language;
        // Written here because SetLanguage will later find the setting already equal to the
        // language and skip its own write.
        settings_.Write(services_.archive);
        services_.CloseMenusAndModals();
        services_.resetEngine();
        // Begun before Localize, so that late answers for the old language are dropped. The
        // settings in memory are current, so StartSequence's reading of them is not needed.
        const int next = run_.Begin();
        services_.loading.ShowLoadingScreen(true);
        Localize(next);
    };
    callbacks.onMenuOpened = [this, alive] {
        if (!alive.expired()) services_.pauseEngine(true);
    };
    // Closed by the reader: the "menu" house ad first, the story going on once it closes.
    callbacks.onMenuClosed = [this, alive](bool byReader) {
        if (alive.expired()) return;
        // A menu closed by the app itself resumes the engine directly, without an ad.
        if (!byReader) {
            services_.pauseEngine(false);
            return;
        }
        services_.menu.ShowAd("menu", [this, alive](bool) {
            if (!alive.expired()) services_.pauseEngine(false);
        });
    };
    callbacks.onNameEntered = [this, alive](std::optional<std::string> name) {
        if (!alive.expired()) next_->OnNameEntered(name);
    };
    callbacks.onRestartGame = [this, alive] {
        if (!alive.expired()) controller_.RestartGame();
    };
    services_.menu.SetCallbacks(std::move(callbacks));
    // A call made above may have begun another run; this one must then not open a menu or drama
    // over it.
    if (!run_.Current(run)) return;
    ContinueAfterMenu(run, result);
}

// Brings only the refill timers up to date and leaves the menu's figures alone. A failure is
// logged and not shown, since the reader asked for nothing.
void StartChain::RefreshStatus() {
    std::weak_ptr<bool> alive = run_.Alive();
    services_.client.GetUserStatus(
        [this, alive](const UserStatus& status) {
            if (!alive.expired()) UpdateRefillTimers(status);
        },
        [this, alive](std::string error) {
            if (!alive.expired()) services_.log.Error(error);
        });
}

void StartChain::ContinueAfterMenu(int run, const LoginResult& result) {
    // With a drama to open, the loading screen stays up and the next stage takes over; otherwise
    // it is hidden and the main menu appears.
    if (services_.openDrama) {
        next_->AfterMenu(run, result);
    } else {
        services_.loading.ShowLoadingScreen(false);
        services_.menu.ShowMainMenu();
    }
}

}  // namespace Taleweave::App
