#pragma once
// AppSession: the app's server session and start chain put together for one run: the service
// configuration (with --server pointing both hosts at one server), the user data under
// --data-dir, the device ids with the desktop's game-services sign-in (the player configured as
// "game_services_player_id"), the HTTP client polled once per frame, the request sender, the
// server client, the analytics queue and the app flow with every service it works through
// chosen here (what the desktop has, or its "none"), all on one world's frames. The session owns
// the run's one story record (StoryServices, apps/taleweave/story_services.h), current
// while it lives: the user interface made in `beforeFlow`, the crash notes and the flow's task
// host keep their parts there, and the app's stage takes it as its story's.

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/flow/analytics_service.h"
#include "app/flow/app_flow.h"
#include "app/flow/flow_ui.h"
#include "app/flow/server/device_ids.h"
#include "app/flow/server/http_exchange.h"
#include "app/flow/server/request_sender.h"
#include "app/flow/server/server_client.h"
#include "app/flow/server/service_config.h"
#include "apps/taleweave/story_services.h"
#include "common/user_identity.h"
#include "platform/core/app_paths.h"
#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/net/http_client.h"
#include "platform/services/desktop_game_services.h"
#include "platform/services/desktop_key_store.h"
#include "platform/services/desktop_secret_store.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::App {

class AppSession;
class WatchedExchange;

// The app's folders: under `dataDir`, or without one from the environment.
Platform::AppPaths SessionPaths(const std::filesystem::path& dataDir);
// Why the app cannot keep its files in `paths` (one line naming the folder and the system's
// reason, such as "Permission denied"); empty when each folder is there or can be made and a
// file can be written in it.
std::string DataFolderProblem(const Platform::AppPaths& paths);
// Warns in `log` of each key of the service configuration `file` that the app does not know (a
// misspelt one, say), naming the key but never its value.
void WarnOfUnknownServiceKeys(const ServiceConfig& config, const std::filesystem::path& file, Platform::Logger& log);

struct AppSessionOptions {
    std::string serverUrl;          // empty: the configured hosts
    std::filesystem::path dataDir;  // empty: the app's folders from the environment
    std::string packageName = "com.taleweave.demo";
    std::shared_ptr<Platform::Clock> clock;      // empty: the system clock
    std::shared_ptr<Platform::LogSink> logSink;  // empty: stderr
    ILoadingUI* loading = nullptr;
    IMenuPresenter* menu = nullptr;
    IUrlOpener* urls = nullptr;
    ILanguageTable* texts = nullptr;  // none: a plain table of the downloaded texts
    // Called once the world and the app's folders exist, before anything writes a crash note
    // (the build information first, then the device account and its game-services states):
    // the place to install the crash reporter. May be empty.
    std::function<void(AppSession& session)> afterWorld;
    // Called once the world and the server client exist and before the flow is made: the
    // place to build a user interface in the session's world (setting the three pointers
    // above) and to add the flow's further steps to `services`. May be empty.
    std::function<void(AppSession& session, AppSessionOptions& options)> beforeFlow;
    std::function<void(AppSession& session, AppFlowServices& services)> configureFlow;
};

class AppSession {
public:
    // None with `error` when the configuration cannot be used (it names the file or setting) or
    // the app's folders cannot be written (DataFolderProblem).
    static std::unique_ptr<AppSession> Create(AppSessionOptions options, std::string* error);
    ~AppSession();

    void Start() { flow_->StartSequence(); }
    // Ends the flow ahead of the session, while the interface it shows and the parts bound into
    // it are still there; the world and the server client stay.
    void EndFlow() { flow_.reset(); }
    // One frame: network activity first (waiting up to `networkWait` for it), then the
    // world's frame of `seconds`.
    void Frame(float seconds, std::chrono::milliseconds networkWait = std::chrono::milliseconds(0));

    Platform::World& World() { return *world_; }
    AppFlow& Flow() { return *flow_; }
    ServerClient& Client() { return *client_; }
    RequestSender& Sender() { return *sender_; }
    Common::UserIdentity& Identity() { return *identity_; }
    AnalyticsService& Analytics() { return *analytics_; }
    Platform::HttpClient& Http() { return *http_; }
    const std::shared_ptr<Platform::HttpClient>& SharedHttp() const { return http_; }
    const Platform::AppPaths& Paths() const { return paths_; }
    std::shared_ptr<StoryServices> Story() const { return story_.Shared(); }
    // The last request to the server that got no answer, while no later one got one: "the
    // server http://127.0.0.1:9 did not answer: <the reason>". Empty otherwise.
    std::string LastServerFailure() const;

private:
    explicit AppSession(AppSessionOptions options);

    // First, so that it is current while the session is built and outlives the world.
    StoryServices::Scope story_;
    AppSessionOptions options_;
    Platform::AppPaths paths_;
    std::unique_ptr<Platform::World> world_;
    std::unique_ptr<Platform::DesktopKeyStore> keys_;
    std::unique_ptr<Platform::DesktopSecretStore> secrets_;
    std::unique_ptr<DeviceIds> ids_;
    std::unique_ptr<Platform::DesktopGameServices> gameServices_;  // outlives the identity that signs in
    std::unique_ptr<Common::UserIdentity> identity_;
    std::shared_ptr<Platform::HttpClient> http_;
    std::unique_ptr<WatchedExchange> exchange_;
    std::unique_ptr<Platform::FrameTasks> frameTasks_;
    std::unique_ptr<AnalyticsService> analytics_;
    std::unique_ptr<RequestSender> sender_;
    std::unique_ptr<ServerClient> client_;
    std::unique_ptr<ServerClientProgress> progress_;
    std::unique_ptr<IPlayAnalytics> playAnalytics_;
    TextMapLanguageTable texts_;
    std::unique_ptr<AppFlow> flow_;
};

}  // namespace Taleweave::App
