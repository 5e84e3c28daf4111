#pragma once
// StartChain: the app flow from the blank loading screen to the wired menu: the settings read,
// the language taken or asked for and confirmed to the server, the texts loaded, the reader
// signed in and the menu wired; then it hands over to the play. It also draws the flow's error,
// maintenance and update screens, keeps the reader's status with its free-ticket timer, and
// writes the settings the menu changes.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/app_flow_services.h"
#include "app/flow/commerce/refill_timers.h"
#include "app/flow/commerce/runner_frame_tasks.h"
#include "app/flow/commerce/server_commerce.h"
#include "app/flow/flow_run.h"
#include "app/flow/play_controller.h"
#include "app/flow/user_settings.h"
#include "platform/core/routine.h"

namespace Taleweave::App {

// The eight texts the app has before any are stored or downloaded.
TextMap BuiltInTexts();
// `text` with every "{0}" replaced by `value`.
std::string ReplacePlaceholder(std::string text, std::string_view value);

class StartChain {
public:
    // The chain that goes on once the menu is wired.
    class Next {
    public:
        // A login begins: nothing is uploaded until the next chapter is prepared.
        virtual void LoginStarted() = 0;
        // The menu is wired for the login of `run`.
        virtual void AfterMenu(int run, const LoginResult& result) = 0;
        // The reader confirmed the name modal.
        virtual void OnNameEntered(const std::optional<std::string>& name) = 0;

    protected:
        ~Next() = default;
    };

    StartChain(const AppFlowServices& services, FlowRun& run, PlayController& controller);
    ~StartChain();
    StartChain(const StartChain&) = delete;
    StartChain& operator=(const StartChain&) = delete;

    void HandOverTo(Next& next) { next_ = &next; }

    // A new run from the settings read on.
    void StartSequence();

    // A table key is shown translated (and logged); any other text is logged and the reader
    // sees the default network error text. OK runs `retry` once.
    void ShowError(const std::string& error, std::function<void()> retry);
    void OnMaintenance(const MaintenanceInfo& info);
    void OnForceUpdate();
    void ApplyStatus(const UserStatus& status, std::function<void()> done);
    void UpdateRefillTimers(const UserStatus& status);
    bool RefillTimerRunning() const { return refillTimer_.Waiting(); }
    // A fresh user status moves the refill timer; a failure is only logged.
    void RefreshStatus();

    // The table's text, else the built-in English one, else the key.
    std::string Text(std::string_view key) const;
    std::string Language() const { return settings_.language.value_or(""); }
    LocalUserSettings& Settings() { return settings_; }
    const std::vector<std::string>& Languages() const { return languages_; }
    bool SettingsWritePending() const { return settingsWrite_.Running(); }

private:
    void Localize(int run);
    void ChooseLanguage(int run);
    void SetLanguage(int run, const std::string& language);
    void DownloadI18N(int run);
    void Login(int run);
    void InitUI(int run, const LoginResult& result);
    void ContinueAfterMenu(int run, const LoginResult& result);
    void ServerNotAvailable(std::optional<std::string> title, std::string message, std::function<void()> action);
    void OpenStoreUrl();

    const AppFlowServices& services_;
    FlowRun& run_;
    PlayController& controller_;
    Next* next_ = nullptr;
    LocalUserSettings settings_;
    std::vector<std::string> languages_;
    Platform::RoutineHandle settingsWrite_;
    Commerce::RunnerFrameTasks frameTasks_;
    Commerce::ServerCommerce refillServer_;
    Commerce::ReminderNotices notices_;
    Commerce::TicketRefillTimer refillTimer_;
};

}  // namespace Taleweave::App
