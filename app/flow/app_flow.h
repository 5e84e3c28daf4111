#pragma once
// AppFlow: the start chain that brings the app from the blank loading screen to the main
// menu: the settings read, the language taken or asked for and confirmed to the server, the
// texts loaded, the reader signed in, the menu wired. A failed step shows the error modal whose
// OK runs that step again; maintenance and forced-update answers stop the chain under blocking
// modals. A language change runs the chain again on the same objects, and callbacks of the
// older run are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/flow_ui.h"
#include "app/flow/server/server_client.h"
#include "app/flow/user_settings.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"

namespace Taleweave::App {

// The eight texts the app has before any are stored or downloaded.
TextMap BuiltInTexts();

// A time of day in the local short form with every space made a no-break space.
using TimeFormatter = std::function<std::string(int64_t unixSeconds)>;
std::string LocalShortTime(int64_t unixSeconds);

struct AppFlowServices {
    ServerClient& client;
    ILoadingUI& loading;
    IMenuPresenter& menu;
    ILanguageTable& texts;
    IUrlOpener& urls;
    Platform::Logger& log;
    Platform::Clock& clock;
    std::string packageName;                          // the app's application identifier
    std::string storeBaseUrl = "https://play.google.com";
    std::function<std::optional<std::string>()> referrer{};                       // may be empty
    std::function<void(std::function<void(std::optional<std::string>)>)> signIn{};  // may be empty
    std::function<void(const LocalUserSettings&)> applySettings{};                 // may be empty
    std::function<void()> resetEngine{};                                           // may be empty
    std::function<void(bool)> pauseEngine{};                                       // may be empty
    std::function<void()> onLogin{};                                               // analytics; may be empty
    // After the menu is wired: the rest of the chain (shop, resources, save, play). Empty: the
    // main menu is shown.
    std::function<void(const LoginResult&)> afterInitUI{};
    TimeFormatter formatTime{};  // empty: LocalShortTime
};

class AppFlow {
public:
    explicit AppFlow(AppFlowServices services);
    ~AppFlow();
    AppFlow(const AppFlow&) = delete;
    AppFlow& operator=(const AppFlow&) = delete;

    void StartSequence();

    // A table key is shown translated (and logged); any other text is logged and the reader
    // sees the default network error text. OK runs `retry` once.
    void ShowError(const std::string& error, std::function<void()> retry);
    void OnMaintenance(const MaintenanceInfo& info);
    void OnForceUpdate();
    void ApplyStatus(const UserStatus& status, std::function<void()> done);
    // Restarts the free-ticket timer for the status: it claims the refill when the time stamp
    // is reached (never sooner than 30 seconds after the previous claim).
    void UpdateRefillTimers(const UserStatus& status);
    bool RefillTimerRunning() const { return ticketRoutine_.Running(); }

    static constexpr double kMinRefillInterval = 30.0;

    LocalUserSettings& Settings() { return settings_; }
    const std::vector<std::string>& Languages() const { return languages_; }
    int Runs() const { return run_; }
    bool SettingsWritePending() const { return settingsWrite_.Running(); }

private:
    void Localize(int run);
    void ChooseLanguage(int run);
    void SetLanguage(int run, const std::string& language);
    void DownloadI18N(int run);
    void Login(int run);
    void InitUI(int run, const LoginResult& result);
    void ServerNotAvailable(std::optional<std::string> title, std::string message, std::function<void()> action);
    void OpenStoreUrl();
    bool Current(int run) const { return run == run_; }
    std::string Text(std::string_view key) const;

    AppFlowServices s_;
    LocalUserSettings settings_;
    std::vector<std::string> languages_;
    int run_ = 0;
    Platform::RoutineHandle settingsWrite_;
    Platform::RoutineHandle ticketRoutine_;
    std::optional<double> lastRefillClaim_;  // monotonic seconds
    friend struct RefillTimer;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Taleweave::App
