#pragma once
// AppFlow: the start chain that brings the app from the blank loading screen to a running
// chapter: the settings read, the language taken or asked for and confirmed to the server, the
// texts loaded, the reader signed in, the menu wired, the shop set up, the drama opened with
// its resource provider, the local save opened, the season chosen with its progress, the
// chapter's files downloaded, and the scene data and chapter handed to the story engine at
// the saved position. A failed step shows the error modal whose OK runs that step again;
// maintenance and forced-update answers stop the chain under blocking modals. A language
// change runs the chain again on the same objects, and callbacks of the older run are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/analytics_service.h"
#include "app/flow/commerce/refill_timers.h"
#include "app/flow/commerce/runner_frame_tasks.h"
#include "app/flow/commerce/server_commerce.h"
#include "app/flow/flow_ui.h"
#include "app/flow/play/local_save_store.h"
#include "app/flow/play/play_controller.h"
#include "app/flow/play/play_services.h"
#include "app/flow/server/opened_drama.h"
#include "app/flow/server/server_client.h"
#include "app/flow/user_settings.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/handle.h"
#include "platform/core/persistent_settings.h"
#include "platform/core/routine.h"

namespace Taleweave::Platform {
class LocalNotifications;
class Texture;
}  // namespace Taleweave::Platform

namespace Taleweave::App {

class MinigameRegistry;
class ResourceProvider;
class FlowHooks;

// The eight texts the app has before any are stored or downloaded.
TextMap BuiltInTexts();

// A time of day in the local short form with every space made a no-break space.
using TimeFormatter = std::function<std::string(int64_t unixSeconds)>;
std::string LocalShortTime(int64_t unixSeconds);

// Downloads the named resources into the provider's cache: progress reports in kilobytes
// (done, total, out of space, last), the last with `finished` true.
using DownloadProgress = std::function<void(int32_t sizeKb, int32_t totalKb, bool isOutOfSpace, bool finished)>;
using ChapterDownload =
    std::function<void(ResourceProvider& provider, const std::vector<std::string>& names, DownloadProgress onProgress)>;
// The web provider's own download; any other provider holds its files already (one report
// with nothing to download).
void DownloadThroughProvider(ResourceProvider& provider, const std::vector<std::string>& names,
                             DownloadProgress onProgress);
// Whether every named file the provider lists is on the device (always for a provider that
// downloads nothing).
bool HasAllFiles(ResourceProvider& provider, const std::vector<std::string>& names);

// Loads one picture of the drama as a texture: `onLoaded` exactly once, with none on failure.
using ThumbnailLoader = std::function<void(ResourceProvider& provider, const std::string& name,
                                           std::function<void(std::shared_ptr<Platform::Texture>)> onLoaded)>;
void LoadTextureThroughProvider(ResourceProvider& provider, const std::string& name,
                                std::function<void(std::shared_ptr<Platform::Texture>)> onLoaded);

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
    // The app's analytics service, or null. When set, the login takes its referrer (unless
    // `referrer` is set), each successful login sends its login event, and the play records
    // through it (unless `analytics` is set).
    AnalyticsService* appAnalytics = nullptr;
    // The login's referrer in place of the analytics service's; may be empty.
    std::function<std::optional<std::string>()> referrer{};
    std::function<void(std::function<void(std::optional<std::string>)>)> signIn{};  // may be empty
    // The story engine's settings, reset and pause; each empty: the story engine's own.
    std::function<void(const LocalUserSettings&)> applySettings{};
    std::function<void()> resetEngine{};
    std::function<void(bool)> pauseEngine{};
    std::function<bool()> enginePaused{};
    std::function<void()> onLogin{};  // after each successful login, after the login event; may be empty
    // The device's local notifications (the tickets notice and the come-back reminder); null:
    // none are sent.
    Platform::LocalNotifications* notifications = nullptr;
    // The mini-games, told the reader's points with every status; null: none.
    MinigameRegistry* minigames = nullptr;
    // Writes one entry of the crash reporter's notes (the flow writes "suspend"); may be empty.
    std::function<void(std::string_view key, std::string_view value)> crashNote{};
    // After the menu is wired, when `openDrama` is empty: whatever the app does next. Both
    // empty: the main menu is shown.
    std::function<void(const LoginResult&)> afterInitUI{};
    TimeFormatter formatTime{};  // empty: LocalShortTime

    // ---- the play, after the menu ----
    // Opens the drama of the login answer with its resource provider; empty: no play.
    OpenDramaStep openDrama{};
    // Sets up the shop and then calls `finished` exactly once; empty: no shop.
    std::function<void(std::function<void()> finished)> setupShop{};
    IProgressServer* progress = nullptr;  // null: the progress members of `client`
    IProductServer* products = nullptr;   // null: premium choices are refused
    IGameScreen* gameScreen = nullptr;    // null: no end-of-chapter screens
    IPlayAnalytics* analytics = nullptr;  // null: the play analytics of `appAnalytics`, if any
    std::function<void(DramaData::Orientation)> setOrientation{};  // may be empty
    ChapterDownload download{};      // empty: DownloadThroughProvider
    ThumbnailLoader loadThumbnail{};  // empty: LoadTextureThroughProvider
    // The segmented interstitial before a later chapter start; both may be empty.
    std::function<bool()> interstitialReady{};
    std::function<void(std::function<void()> closed)> showInterstitial{};
    Platform::PersistentSettings* preferences = nullptr;  // null: the current world's
    LocalSaveStore::VariablesSource saveVariables{};     // empty: the story engine's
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
    // Restarts the free-ticket timer for the status: it moves the tickets notice to the refill
    // time and claims the refill when the time stamp is reached (never sooner than
    // TicketRefillTimer::kShortestRepeatSeconds after the previous claim).
    void UpdateRefillTimers(const UserStatus& status);
    bool RefillTimerRunning() const { return refillTimer_.Waiting(); }

    // The app going to the background (true) or back. Before the local save is open only the
    // crash note "suspend" changes. Going: a waiting local save is written, and the save is
    // uploaded without any error shown when the last upload is more than five minutes old.
    // Back: a fresh user status moves the refill timer, and once a chapter has started the
    // "back" house ad shows over the running story (paused until it closes).
    void OnPause(bool paused);
    static constexpr int64_t kPauseUploadSeconds = 5 * 60;

    // Sends the save when it has a nickname, the chapter was prepared since the login, and its
    // position differs from the last upload; `finished` (when given) afterwards, also after the
    // OK of the error modal when `showNetworkError`.
    void UploadSave(std::function<void()> finished, bool showNetworkError);

    // The first chapter of the episode `episodeId` (any when none) that has `chapterId` (the
    // first when none or empty); null when none matches.
    static const DramaData::Chapter* FindChapter(const DramaData* drama, const std::optional<std::string>& episodeId,
                                                 const std::optional<std::string>& chapterId);
    // The key of an episode's backlog: "<language>/backlog" for the first episode,
    // "<language>/backlog<n>" for the n-th, 0 for one the drama lacks.
    static std::string BacklogKey(const std::string& language, const DramaData& drama, const std::string& episodeId);

    static constexpr std::string_view kEpisodeCountKey = "ep_count";
    static constexpr std::string_view kSceneModule = "Scene2D";

    LocalSaveStore* SaveStore() { return saveStore_.get(); }
    PlayController& Controller() { return *playController_; }
    const std::shared_ptr<Player::Backlog>& CurrentBacklog() const { return backlog_; }
    const std::optional<Data::SaveData>& LastUploadedSave() const { return lastUploadedSave_; }
    bool ProgressLoaded() const { return progressLoaded_; }
    bool GameStarted() const { return gameStarted_; }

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
    void ContinueAfterMenu(int run, const LoginResult& result);
    void SetupShop(int run, const LoginResult& result);
    void OpenDrama(int run, const LoginResult& result);
    void OpenLocalSave(const std::string& userId, const std::string& language);
    void SetupSeasons(int run);
    void ShowSeasons(int run, const std::vector<std::shared_ptr<Platform::Texture>>& images);
    void LoadSaveData(int run);
    void SelectEpisode(int run, const std::string& episodeId);
    void OnSeasonChosen(int run, const std::string& episodeId);
    void TakeServerSave(Data::SaveData save);
    void PlayFromSave(int run);
    const DramaData::Chapter* ResolveChapter();
    void LoadResources(int run, std::vector<std::string> assets, std::function<void()> finished);
    void PlayChapter(int run);
    void PreparePlay(int run);
    void UpdatePlayerName(const std::string& name);
    void SetupNickname(int run);
    void OnNameEntered(const std::optional<std::string>& name);
    void PrePlay(int run);
    void LoadGame(int run);
    void ResetEngine();
    void ApplySettings();
    void PauseEngine(bool paused);
    bool EnginePaused() const;
    void CrashNote(std::string_view key, std::string_view value) const;
    void EnsureHooks();
    Platform::PersistentSettings* Preferences() const;
    IProgressServer& Progress() { return s_.progress ? *s_.progress : ownProgress_; }
    IPlayAnalytics* PlayAnalyticsService() const { return s_.analytics ? s_.analytics : ownAnalytics_.get(); }
    std::optional<std::string> Referrer();
    std::string Language() const { return settings_.language.value_or(""); }
    void ServerNotAvailable(std::optional<std::string> title, std::string message, std::function<void()> action);
    void OpenStoreUrl();
    bool Current(int run) const { return run == run_; }
    std::string Text(std::string_view key) const;

    AppFlowServices s_;
    LocalUserSettings settings_;
    std::vector<std::string> languages_;
    int run_ = 0;
    Platform::RoutineHandle settingsWrite_;
    Commerce::RunnerFrameTasks frameTasks_;
    Commerce::ServerCommerce refillServer_;
    Commerce::ReminderNotices notices_;
    Commerce::TicketRefillTimer refillTimer_;

    ServerClientProgress ownProgress_;
    std::unique_ptr<IPlayAnalytics> ownAnalytics_;  // over appAnalytics when no play analytics is given
    std::unique_ptr<PlayController> playController_;
    OpenedDrama opened_;
    std::unique_ptr<LocalSaveStore> saveStore_;
    std::shared_ptr<Player::Backlog> backlog_;
    std::optional<Data::SaveData> lastUploadedSave_;
    std::optional<int64_t> lastUploadTime_;  // UTC seconds
    bool gameStarted_ = false;
    bool progressLoaded_ = false;
    // The pre-play step waits for the name input of this run.
    std::optional<int> namePendingRun_;
    Platform::Handle<FlowHooks> hooks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Taleweave::App
