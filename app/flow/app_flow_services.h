#pragma once
// AppFlowServices: everything the app flow works through, chosen by the app where it is put
// together; the flow substitutes nothing. The stock pieces the app chooses from are declared
// here beside it: the story engine's own calls, the analytics service's referrer, the local
// time format and the resource provider's downloads and pictures.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/flow_ui.h"
#include "app/flow/play/local_save_store.h"
#include "app/flow/play/play_services.h"
#include "app/flow/server/opened_drama.h"
#include "app/flow/server/server_client.h"
#include "app/flow/user_settings.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/persistent_settings.h"

namespace Taleweave::Platform {
class LocalNotifications;
class Texture;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::App {

class AnalyticsService;
class MinigameRegistry;
class ResourceProvider;

// A time in the local short form with every space made a no-break space: the time of day
// ("07:00"), with its date before it ("2030-03-17 07:00") when it is not today, now being
// `nowSeconds` (LocalShortTimeAt; LocalShortTime takes the system clock).
using TimeFormatter = std::function<std::string(int64_t unixSeconds)>;
std::string LocalShortTime(int64_t unixSeconds);
std::string LocalShortTimeAt(int64_t unixSeconds, int64_t nowSeconds);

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

using ReferrerSource = std::function<std::optional<std::string>()>;
// The analytics service's install referrer; one that cannot be read is logged and the login
// goes on without one.
ReferrerSource AnalyticsReferrer(AnalyticsService& analytics, Platform::Logger& log);

struct AppFlowServices {
    ServerClient& client;
    ILoadingUI& loading;
    IMenuPresenter& menu;
    ILanguageTable& texts;
    IUrlOpener& urls;
    Platform::Logger& log;
    Platform::Clock& clock;
    // Where the flow keeps the reader's settings, local saves and backlogs.
    Common::UserDataArchive archive;
    std::string packageName;     // the app's application identifier
    std::string storeBaseUrl{};  // the web address of the store whose details page the update modal opens
    // The world on whose frames the flow runs (the local saves' writes, the pause); it
    // outlives the flow.
    Platform::World* world = nullptr;
    // The app's analytics service, or null when the app has none: each successful login sends
    // its login event through it.
    AnalyticsService* appAnalytics = nullptr;
    // The login's referrer (AnalyticsReferrer for the app's); may answer none.
    ReferrerSource referrer{};
    // The game-services sign-in: answers the signed-in user's name, or none.
    std::function<void(std::function<void(std::optional<std::string>)>)> signIn{};
    // The story engine's settings, reset and pause (UseStoryEngine: the story engine's own).
    std::function<void(const LocalUserSettings&)> applySettings{};
    std::function<void()> resetEngine{};
    std::function<void(bool)> pauseEngine{};
    std::function<bool()> enginePaused{};
    std::function<void()> onLogin{};  // after each successful login, after the login event
    // The device's local notifications (the tickets notice and the come-back reminder); null
    // when the device has none.
    Platform::LocalNotifications* notifications = nullptr;
    // The mini-games, told the reader's points with every status; null when the app has none.
    MinigameRegistry* minigames = nullptr;
    // Writes one entry of the crash reporter's notes (the flow writes "suspend").
    std::function<void(std::string_view key, std::string_view value)> crashNote{};
    TimeFormatter formatTime{};  // LocalShortTime for the device's own

    // ---- the play, after the menu ----
    // Opens the drama of the login answer with its resource provider; empty when the app
    // plays nothing: the main menu is shown once it is wired.
    OpenDramaStep openDrama{};
    // Sets up the shop and then calls `finished` exactly once.
    std::function<void(std::function<void()> finished)> setupShop{};
    IProgressServer* progress = nullptr;  // ServerClientProgress for the server client's own
    IProductServer* products = nullptr;   // null: premium choices are refused
    IGameScreen* gameScreen = nullptr;    // null: no end-of-chapter screens
    IPlayAnalytics* analytics = nullptr;  // the play's records; null: none are kept
    std::function<void(DramaData::Orientation)> setOrientation{};
    ChapterDownload download{};       // DownloadThroughProvider for the provider's own
    ThumbnailLoader loadThumbnail{};  // LoadTextureThroughProvider for the provider's own
    // The segmented interstitial before a later chapter start: whether one is ready, and
    // showing it (`closed` once it has gone, shown or not).
    std::function<bool()> interstitialReady{};
    std::function<void(std::function<void()> closed)> showInterstitial{};
    Platform::PersistentSettings* preferences = nullptr;  // the reader's preferences ("ep_count")
    LocalSaveStore::VariablesSource saveVariables{};      // the variables a save takes

    // The names of the members left unset that the flow needs; empty when it can run.
    std::vector<std::string_view> Missing() const;
    // Takes every menu and modal down without answers: the menu's, and the in-game screen's
    // (the chapter-end and episode-end modals wait for their caller to close them).
    void CloseMenusAndModals() const;
};

// Binds the engine members of `services` (settings, reset, pause and the save's variables)
// to the story engine's own calls.
void UseStoryEngine(AppFlowServices& services);

}  // namespace Taleweave::App
