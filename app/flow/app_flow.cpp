#include "app/flow/app_flow.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "app/flow/server/task_runner.h"
#include "records/apis/ticket_refill_api.h"

namespace Taleweave::App {

namespace {

constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kRussian = "Русский";

std::string NoBreak(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ') {
            out += kNoBreakSpace;
        } else {
            out += c;
        }
    }
    return out;
}

std::string ReplacePlaceholder(std::string text, std::string_view value) {
    for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + value.size())) {
        text.replace(at, 3, value);
    }
    return text;
}

}  // namespace

TextMap BuiltInTexts() {
    return TextMap{
        {"NETWORK_DEFAULT_ERROR", "Something went wrong. Please try again later."},
        {"CHOOSE_LANGUAGE", "Choose your language."},
        {"MAINTENANCE_MESSAGE", "Sorry, We are under maintenance."},
        {"MAINTENANCE_MESSAGE2",
         "We\u2019re currently performing maintenance to improve the performance of our games! We\u2019ll be back "
         "online by {0}. We deeply apologize for the trouble and appreciate your patience."},
        {"MAINTENANCE_TITLE", "Maintenance Underway!"},
        {"FORCE_UPDATE_MESSAGE", "Seems like you are using an older app version. Update now for an improved new version!"},
        {"BUTTON_OK", "OK"},
        {"BUTTON_CANCEL", "Cancel"},
    };
}

std::string LocalShortTime(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[64];
    size_t n = std::strftime(buffer, sizeof buffer, "%H:%M", &local);
    return NoBreak(std::string_view(buffer, n));
}

std::string AppFlow::Text(std::string_view key) const {
    if (s_.texts.Has(key)) return s_.texts.Get(key);
    // A downloaded table without one of the screens' own texts: the built-in English one.
    static const TextMap builtIn = BuiltInTexts();
    auto it = builtIn.find(std::string(key));
    return it != builtIn.end() ? it->second : std::string(key);
}

AppFlow::AppFlow(AppFlowServices services) : s_(std::move(services)) {
    RegisterUserSettingsTypes();
    if (!s_.formatTime) s_.formatTime = LocalShortTime;
}

AppFlow::~AppFlow() {
    *alive_ = false;
    if (settingsWrite_.Running()) TaskRunner::Stop(settingsWrite_);
    if (ticketRoutine_.Running()) TaskRunner::Stop(ticketRoutine_);
}

void AppFlow::StartSequence() {
    const int run = ++run_;
    settings_ = LocalUserSettings::Read();
    s_.loading.ShowLoadingScreen(true);
    Localize(run);
}

void AppFlow::ShowError(const std::string& error, std::function<void()> retry) {
    std::string shown;
    if (s_.texts.Has(error)) {
        shown = s_.texts.Get(error);
        s_.log.Error(shown);
    } else {
        s_.log.Error(error);
        shown = Text("NETWORK_DEFAULT_ERROR");
    }
    s_.loading.ShowIndicator(false);
    s_.loading.ShowMessage(std::nullopt, shown, std::move(retry));
}

void AppFlow::ServerNotAvailable(std::optional<std::string> title, std::string message, std::function<void()> action) {
    s_.loading.ShowLoadingScreen(true);
    s_.loading.ShowIndicator(false);
    std::weak_ptr<bool> alive = alive_;
    s_.loading.ShowMessage(title, message, [this, alive, title, message, action] {
        if (alive.expired()) return;
        if (action) action();
        ServerNotAvailable(title, message, action);
    });
}

void AppFlow::OnForceUpdate() {
    ServerNotAvailable(std::nullopt, Text("FORCE_UPDATE_MESSAGE"), [this] { OpenStoreUrl(); });
}

void AppFlow::OpenStoreUrl() {
    std::string base = s_.storeBaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    s_.urls.Open(base + "/store/apps/details?id=" + s_.packageName);
}

void AppFlow::OnMaintenance(const MaintenanceInfo& info) {
    if (info.till < 1) {
        ServerNotAvailable(std::nullopt, Text("MAINTENANCE_MESSAGE"), nullptr);
        return;
    }
    std::string time = s_.formatTime(info.till);
    std::string link = info.link.value_or("");
    if (settings_.language == kRussian && info.linkRu && !info.linkRu->empty()) link = *info.linkRu;
    std::function<void()> action;
    if (!link.empty()) action = [this, link] { s_.urls.Open(link); };
    ServerNotAvailable(Text("MAINTENANCE_TITLE"),
                       ReplacePlaceholder(Text("MAINTENANCE_MESSAGE2"), time), std::move(action));
}

void AppFlow::Localize(int run) {
    if (!Current(run)) return;
    std::optional<TextMap> stored = s_.client.StoredI18N();
    s_.texts.SetI18N(stored ? *stored : BuiltInTexts());
    std::weak_ptr<bool> alive = alive_;
    s_.client.OnForceUpdate([this, alive] {
        if (!alive.expired()) OnForceUpdate();
    });
    s_.client.OnMaintenance([this, alive](const MaintenanceInfo& info) {
        if (!alive.expired()) OnMaintenance(info);
    });
    s_.client.DownloadLanguageList(
        [this, alive, run](std::vector<std::string> list) {
            if (alive.expired() || !Current(run)) return;
            languages_ = std::move(list);
            const auto& chosen = settings_.language;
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
            if (alive.expired() || !Current(run)) return;
            ShowError(error, [this, run] { Localize(run); });
        });
}

void AppFlow::ChooseLanguage(int run) {
    std::weak_ptr<bool> alive = alive_;
    s_.loading.ShowList(Text("CHOOSE_LANGUAGE"), languages_,
                        [this, alive, run](std::optional<std::string> chosen) {
                            if (alive.expired() || !Current(run)) return;
                            if (!chosen) {
                                ChooseLanguage(run);
                            } else {
                                SetLanguage(run, *chosen);
                            }
                        });
}

void AppFlow::SetLanguage(int run, const std::string& language) {
    std::weak_ptr<bool> alive = alive_;
    s_.client.SetLanguage(
        language,
        [this, alive, run, language] {
            if (alive.expired() || !Current(run)) return;
            if (settings_.language != language) {
                settings_.language = language;
                settings_.Write();
            }
            DownloadI18N(run);
        },
        [this, alive, run, language](std::string error) {
            if (alive.expired() || !Current(run)) return;
            ShowError(error, [this, run, language] { SetLanguage(run, language); });
        });
}

void AppFlow::DownloadI18N(int run) {
    std::weak_ptr<bool> alive = alive_;
    s_.client.DownloadI18N(
        [this, alive, run](const TextMap& texts) {
            if (alive.expired() || !Current(run)) return;
            s_.texts.SetI18N(texts);
            Login(run);
        },
        [this, alive, run](std::string error) {
            if (alive.expired() || !Current(run)) return;
            ShowError(error, [this, run] { DownloadI18N(run); });
        });
}

void AppFlow::Login(int run) {
    std::weak_ptr<bool> alive = alive_;
    auto withUser = [this, alive, run](std::optional<std::string> userName) {
        if (alive.expired() || !Current(run)) return;
        std::optional<std::string> referrer = s_.referrer ? s_.referrer() : std::nullopt;
        s_.client.Login(
            userName, s_.packageName, referrer,
            [this, alive, run](const LoginResult& result) {
                if (alive.expired() || !Current(run)) return;
                if (s_.onLogin) s_.onLogin();
                InitUI(run, result);
            },
            [this, alive, run](std::string error) {
                if (alive.expired() || !Current(run)) return;
                ShowError(error, [this, run] { Login(run); });
            });
    };
    if (s_.signIn) {
        s_.signIn(withUser);
    } else {
        withUser(std::nullopt);
    }
}

void AppFlow::ApplyStatus(const UserStatus& status, std::function<void()> done) {
    UpdateRefillTimers(status);
    s_.menu.UpdateStatus(status, std::move(done));
}

struct RefillTimer {
    // Waits until the free-ticket time stamp by the clock (a tenth of the remaining time while
    // more than 100 seconds are left, else half a second), then claims the refill.
    static Platform::Routine Run(AppFlow* flow, std::weak_ptr<bool> alive, int32_t stamp) {
        for (;;) {
            if (alive.expired()) co_return;
            Records::RefillStep step = Records::NextRefillStep(stamp - flow->s_.clock.UtcNowSeconds());
            if (step.refillNow) break;
            co_await Platform::WaitRealSeconds(static_cast<float>(step.waitSeconds));
        }
        if (flow->lastRefillClaim_) {
            double since = flow->s_.clock.MonotonicSeconds() - *flow->lastRefillClaim_;
            if (since < AppFlow::kMinRefillInterval) {
                co_await Platform::WaitRealSeconds(static_cast<float>(AppFlow::kMinRefillInterval - since));
            }
        }
        if (alive.expired()) co_return;
        flow->lastRefillClaim_ = flow->s_.clock.MonotonicSeconds();
        flow->ticketRoutine_ = {};
        flow->s_.client.RequestTicketRefill(
            [flow, alive](bool, const UserStatus& status) {
                if (!alive.expired()) flow->ApplyStatus(status, nullptr);
            },
            [](std::string) {});
    }
};

void AppFlow::UpdateRefillTimers(const UserStatus& status) {
    if (ticketRoutine_.Running()) TaskRunner::Stop(ticketRoutine_);
    ticketRoutine_ = {};
    if (status.freeTicketTimeStamp > 0) {
        ticketRoutine_ = TaskRunner::Run(RefillTimer::Run(this, alive_, status.freeTicketTimeStamp));
    }
}

void AppFlow::InitUI(int run, const LoginResult& result) {
    ApplyStatus(result.status, nullptr);
    s_.menu.SetSettings(settings_, languages_);
    s_.menu.ShowLoginBonus(result.bonus.loginBonusTickets, result.bonus.loginBonusRubies);
    s_.menu.SetOpenAppFallbackDelay(result.constants.openAppFallbackDelay);
    if (s_.applySettings) s_.applySettings(settings_);
    if (settingsWrite_.Running()) TaskRunner::Stop(settingsWrite_);
    settingsWrite_ = {};
    std::weak_ptr<bool> alive = alive_;
    MenuCallbacks callbacks;
    callbacks.onSettingsChanged = [this, alive] {
        if (alive.expired()) return;
        if (settingsWrite_.Running()) TaskRunner::Stop(settingsWrite_);
        settingsWrite_ = TaskRunner::After(1.0f, [this, alive] {
            if (alive.expired()) return;
            settingsWrite_ = {};
            settings_.Write();
        });
        if (!settingsWrite_.Running()) settings_.Write();
        if (s_.applySettings) s_.applySettings(settings_);
    };
    callbacks.onLanguageChanged = [this, alive](std::optional<std::string> language) {
        if (alive.expired() || !language || settings_.language == language) return;
        settings_.language = language;
        settings_.Write();
        s_.menu.CloseAll();
        if (s_.resetEngine) s_.resetEngine();
        const int next = ++run_;
        s_.loading.ShowLoadingScreen(true);
        Localize(next);
    };
    callbacks.onMenuOpened = [this, alive] {
        if (!alive.expired() && s_.pauseEngine) s_.pauseEngine(true);
    };
    callbacks.onMenuClosed = [this, alive](bool) {
        if (!alive.expired() && s_.pauseEngine) s_.pauseEngine(false);
    };
    s_.menu.SetCallbacks(std::move(callbacks));
    if (!Current(run)) return;
    if (s_.afterInitUI) {
        s_.afterInitUI(result);
    } else {
        s_.loading.ShowLoadingScreen(false);
        s_.menu.ShowMainMenu();
    }
}

}  // namespace Taleweave::App
