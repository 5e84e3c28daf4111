/*
 * Builds one run's server session in a fixed order, then drives it a frame at a time. Create
 * checks the folders, makes the world, settles the service configuration, and stacks identity,
 * HTTP client, analytics, request sender, server client and app flow, with later parts borrowing
 * earlier ones by reference or pointer. The option callbacks run between these steps, so what each
 * may touch depends on its place. Frame polls the network and then ticks the world, and the
 * destructor takes down users before what they use.
 */
#include "apps/taleweave/app_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <ostream>
#include <system_error>

#include "app/flow/analytics_outside.h"
#include "app/flow/analytics_play.h"
#include "app/flow/commerce/runner_frame_tasks.h"
#include "app/flow/server/service_config.h"
#include "apps/taleweave/game_stage.h"
#include "assets/delivery/web_resource_provider.h"
#include "common/common_services.h"
#include "common/user_data_archive.h"
#include "platform/core/app_paths.h"
#include "platform/services/build_info.h"
#include "platform/services/device_info.h"
#include "player/engine/commands/command.h"
#include "player/engine/context_world.h"
#include "player/ui/crash_report_metadata.h"
#include "records/apis/server_endpoints.h"

namespace Taleweave::App {

namespace {

// A note of the crash reporter under its own key; a reporter that fails is not heard of.
void CrashNote(std::string_view key, std::string_view value) {
    try {
        // With no reporter installed the note is dropped without a log line; only a reporter that
        // throws leaves the debug line below. The catch keeps that exception from ending the start
        // of the session, which passes this function to the build information.
        if (const auto reporter = Player::UI::CrashReportMetadata::Reporter()) {
            reporter->SetUserMetadata(std::string(key), Player::UI::CrashReportMetadata::CutToUnits(
                                                            value, Player::UI::CrashReportMetadata::kMaxUnits));
        }
    } catch (...) {
        Platform::ProcessLog().Debug("the crash note " + std::string(key) + " is not recorded");
    }
}

// The scheme, host and port of an address: "http://127.0.0.1:9".
std::string ServerOf(const std::string& url) {
    const std::string redacted = Platform::RedactUrl(url);
    const size_t host = redacted.find("://");
    if (host == std::string::npos) return redacted;
    return redacted.substr(0, redacted.find('/', host + 3));
}

}  // namespace

// The request layer's exchange through the frame-polled client, noting the last request that
// got no answer at all (nothing listens, the connection broke or went quiet) for the run's
// last line.
class WatchedExchange final : public IHttpExchange {
public:
    explicit WatchedExchange(Platform::HttpClient& client) : inner_(client) {}
    void Send(Platform::HttpRequest request, std::function<void(Platform::HttpResponse)> onComplete) override {
        // Taken before the request is moved into the send below, after which its address can no
        // longer be relied on.
        std::string server = ServerOf(request.url);
        inner_.Send(std::move(request), [this, alive = std::weak_ptr<bool>(alive_), server = std::move(server),
                                         onComplete = std::move(onComplete)](Platform::HttpResponse response) {
            // The HTTP client is shared and can outlive this object, so an answer may come when
            // `this` is gone. The note is then skipped, but the caller's completion still runs.
            if (!alive.expired()) {
                // An answered request clears the note, so one failure followed by an answer leaves
                // nothing to report. The note is settled before `onComplete`, which can therefore
                // read the outcome of its own request.
                lastFailure_ = response.Completed()
                                   ? std::string()
                                   : "the server " + server + " did not answer: " + response.ErrorMessage();
            }
            onComplete(std::move(response));
        });
    }
    const std::string& LastFailure() const { return lastFailure_; }

private:
    HttpClientExchange inner_;
    // Its value is never read; only its lifetime matters, as the weak pointers held by pending
    // sends expire with this object.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string lastFailure_;
};

Platform::AppPaths SessionPaths(const std::filesystem::path& dataDir) {
    return dataDir.empty() ? Platform::AppPaths::FromEnvironment() : Platform::AppPaths::UnderRoot(dataDir);
}

void WarnOfUnknownServiceKeys(const ServiceConfig& config, const std::filesystem::path& file, Platform::Logger& log) {
    for (const std::string& key : config.unknownKeys) {
        log.Warning("Service configuration " + file.string() + ": the key \"" + key +
                    "\" is not one the app knows, and is left out");
    }
}

std::string DataFolderProblem(const Platform::AppPaths& paths) {
    // Holds pointers to the members themselves so that the temporary folder can be told apart by
    // address, even if two paths are equal. The first folder that fails is the one reported.
    for (const std::filesystem::path* folder : {&paths.persistentData, &paths.cache, &paths.config, &paths.temporary}) {
        std::error_code error;
        if (folder == &paths.temporary) {
            // The temporary folder is the user's alone from the start (AppPaths::EnsureCreated).
            if (folder->has_parent_path()) std::filesystem::create_directories(folder->parent_path(), error);
            // Made with mkdir so that the mode is 0700 from the first moment. A name that already
            // exists is accepted here; if it is not a folder, opening the probe file inside it
            // fails below. A failed parent skips this step and keeps its own error.
            if (!error && ::mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) {
                error = std::error_code(errno, std::generic_category());
            }
        } else {
            std::filesystem::create_directories(*folder, error);
        }
        if (error) return "cannot make the app's folder " + folder->string() + ": " + error.message();
        // The process id keeps two copies of the app, started together on the same folders, from
        // colliding on the exclusive create.
        const std::string probe = (*folder / (".write-check-" + std::to_string(::getpid()))).string();
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // Saved first, because building the message allocates and calls the library, which may
            // change errno.
            const int code = errno;
            return "cannot write in the app's folder " + folder->string() + ": " + std::strerror(code);
        }
        ::close(fd);
        ::unlink(probe.c_str());
    }
    return {};
}

AppSession::AppSession(AppSessionOptions options) : options_(std::move(options)) {}

AppSession::~AppSession() {
    // Also runs for a half-built session when Create gives up, where resetting an empty pointer
    // does nothing. The flow goes first because it works through the progress, analytics and
    // client below it. Parts not named here follow in reverse order of declaration, after this
    // body.
    flow_.reset();
    playAnalytics_.reset();
    progress_.reset();
    client_.reset();
    sender_.reset();
    analytics_.reset();
    // Gives up only the session's share; a holder of SharedHttp() keeps the client alive.
    http_.reset();
    RunStoryOn(story_.Get(), nullptr);  // the world goes before the context
}

std::unique_ptr<AppSession> AppSession::Create(AppSessionOptions options, std::string* error) {
    std::unique_ptr<AppSession> session(new AppSession(std::move(options)));
    // Refers to the session's own options, so pointers that `beforeFlow` sets through it are the
    // ones checked and used further down.
    AppSessionOptions& o = session->options_;
    Platform::AppPaths paths = SessionPaths(o.dataDir);
    if (std::string problem = DataFolderProblem(paths); !problem.empty()) {
        if (error) *error = std::move(problem);
        return nullptr;
    }
    Platform::WorldOptions worldOptions;
    worldOptions.logSink = o.logSink;
    worldOptions.clock = o.clock;
    worldOptions.paths = paths;
    worldOptions.guids = std::make_shared<Platform::SystemGuidSource>();
    session->world_ = std::make_unique<Platform::World>(worldOptions);
    RunStoryOn(session->story_.Get(), session->world_.get());  // its command ids are the world's GUIDs
    Platform::Logger& log = session->world_->Log();
    paths.EnsureCreated(log);
    session->paths_ = paths;
    // The crash reporter first, so that the build's notes below reach it.
    if (o.afterWorld) o.afterWorld(*session);
    Platform::BuildInfo::Initialize(Platform::BuildInfo::BuiltInText(), CrashNote, log);

    std::filesystem::path file = ServiceConfigPath(paths.config);
    // True when the path is anything but the default file name in the config folder, so the loader
    // can tell a chosen file from the usual one.
    bool named = file != paths.config / std::string(kServiceConfigFileName);
    Common::Result<ServiceConfig> config = LoadServiceConfig(file, named);
    if (!config) {
        if (error) *error = config.error();
        return nullptr;
    }
    WarnOfUnknownServiceKeys(*config, file, log);
    if (!o.serverUrl.empty()) config->UseServer(o.serverUrl);
    if (Common::Result<void> hosts = CheckServiceHosts(*config); !hosts) {
        if (error) *error = hosts.error();
        return nullptr;
    }
    // Must come before the analytics settings and the sender's hosts and client secret, which are
    // read from these constants below.
    ProtectedConstants::Install(*config);

    const Common::UserDataArchive archive(paths.persistentData);
    // The secret store borrows the key store and the device ids borrow the secret store, so these
    // three are made, and declared in the class, in this order.
    session->keys_ = std::make_unique<Platform::DesktopKeyStore>(paths.config / "keys");
    session->secrets_ = std::make_unique<Platform::DesktopSecretStore>(paths.config / "secrets", *session->keys_);
    session->ids_ = std::make_unique<DeviceIds>(session->world_->Settings(), *session->secrets_, log);
    Common::RegisterUserIdentityTypes();
    // The desktop's game services sign the configured player in; the build's game-services
    // key decides whether they are used at all.
    session->gameServices_ = std::make_unique<Platform::DesktopGameServices>(config->gameServicesPlayerId);
    Common::UserIdentity::Services identityServices{
        *session->ids_,
        *session->keys_,
        archive,
        [] { return std::optional<std::string>(ProtectedConstants::GameServicesAppId()); },
        [](std::string_view state) { Player::UI::CrashReportMetadata::SetGPG(state); },
        session->gameServices_.get()};
    session->identity_ = std::make_unique<Common::UserIdentity>(std::move(identityServices));
    session->http_ = std::make_shared<Platform::HttpClient>();
    session->exchange_ = std::make_unique<WatchedExchange>(*session->http_);
    // The outside analytics services are the desktop's log-only stand-ins; each is off while
    // its configuration value is empty.
    session->frameTasks_ = std::make_unique<Commerce::RunnerFrameTasks>(log, *session->world_);
    AnalyticsOutside outside = DesktopAnalyticsOutside(log, *session->frameTasks_);
    outside.messagingState = [](std::string_view state) { Player::UI::CrashReportMetadata::SetFirebase(state); };
    session->analytics_ = std::make_unique<AnalyticsService>(
        log, session->world_->Random(), archive,
        AnalyticsSettings::FromConstants(o.packageName, /*developmentBuild=*/false), std::move(outside));

    RequestSender::Settings settings;
    settings.transport.package = o.packageName;
    settings.transport.host = ProtectedConstants::ApiHost();
    settings.transport.oauthHost = ProtectedConstants::OAuthHost();
    settings.transport.clientId = std::string(Records::kOAuthClientId);
    settings.transport.clientSecret = ProtectedConstants::ClientSecret();
    settings.transport.uuid = session->identity_->Uuid();
    settings.transport.guid = session->identity_->Guid();
    settings.version = Platform::DeviceInfo::GetVersionName();
    settings.appKind = 0;
    session->sender_ =
        std::make_unique<RequestSender>(std::move(settings), *session->exchange_, session->analytics_.get(), log);
    DeviceValues device{Platform::DeviceInfo::GetDeviceName, Platform::DeviceInfo::GetCountryCode};
    session->client_ = std::make_unique<ServerClient>(o.packageName, *session->sender_, device, archive, log,
                                                      session->analytics_.get());
    session->client_->SetSocialPages(SocialPagesOf(*config));
    // A draw below 0.5 gives true, so 0.49 is true and 0.5 is false. The generator is the world's
    // and is held by reference, so the client must go before the world, as the destructor
    // arranges.
    session->client_->SetSymbolCoin([&random = session->world_->Random()] { return random.Value() < 0.5f; });
    WebResourceProviderOptions downloads;
    downloads.world = session->world_.get();
    session->client_->SetDownloadOptions(std::move(downloads));

    // Flow() has nothing to return yet at this point; the client and the world are ready.
    if (o.beforeFlow) o.beforeFlow(*session, o);
    // Tested only after `beforeFlow`, which may be what supplies these three. Missing texts are no
    // error, since the session's own table takes their place.
    if (o.loading == nullptr || o.menu == nullptr || o.urls == nullptr) {
        if (error) *error = "the app has no user interface to show";
        return nullptr;
    }
    ILanguageTable& texts = o.texts != nullptr ? *o.texts : session->texts_;
    AppFlowServices services{*session->client_,        *o.loading, *o.menu,      texts, *o.urls, log,
                             session->world_->Clock(), archive,    o.packageName};
    // The flow's services as the desktop app has them; `configureFlow` adds the play.
    services.storeBaseUrl = "https://play.google.com";
    services.world = session->world_.get();
    services.appAnalytics = session->analytics_.get();
    services.referrer = AnalyticsReferrer(*session->analytics_, log);
    // The login's account id: the player the game services signed in, or none.
    services.signIn = [identity = session->identity_.get()](std::function<void(std::optional<std::string>)> signedIn) {
        identity->AuthGPG(std::move(signedIn));
    };
    // Runs before the assignments below, so for a field set by both, the later one holds.
    UseStoryEngine(services);
    services.onLogin = [] {};
    services.crashNote = [](std::string_view, std::string_view) {};
    services.formatTime = LocalShortTime;
    // There is no shop to prepare, so the step reports itself finished at once; without that call,
    // whoever waits on it would not go on.
    services.setupShop = [](std::function<void()> finished) { finished(); };
    session->progress_ = std::make_unique<ServerClientProgress>(*session->client_);
    services.progress = session->progress_.get();
    session->playAnalytics_ = std::make_unique<PlayAnalytics>(*session->analytics_);
    services.analytics = session->playAnalytics_.get();
    services.setOrientation = [](DramaData::Orientation) {};  // the window keeps its shape
    services.download = DownloadThroughProvider;
    services.loadThumbnail = LoadTextureThroughProvider;
    // Until `configureFlow` gives an interstitial network, a later chapter start shows the
    // "start" house ad.
    services.interstitialReady = [] { return false; };
    services.showInterstitial = [](std::function<void()> closed) { closed(); };
    services.preferences = &session->world_->Settings();
    // The last chance to replace any default above, since the flow is made from `services` on the
    // next line.
    if (o.configureFlow) o.configureFlow(*session, services);
    session->flow_ = std::make_unique<AppFlow>(services);
    return session;
}

// The exchange does not exist yet while `afterWorld` runs, and the answer is then empty.
std::string AppSession::LastServerFailure() const { return exchange_ ? exchange_->LastFailure() : std::string(); }

void AppSession::Frame(float seconds, std::chrono::milliseconds networkWait) {
    // A zero or negative wait takes the plain poll. Polling comes before the tick so that what the
    // network delivers is there for the world in the same frame.
    if (networkWait.count() > 0) {
        http_->Poll(networkWait);
    } else {
        http_->Poll();
    }
    world_->Tick(seconds);
}

}  // namespace Taleweave::App
