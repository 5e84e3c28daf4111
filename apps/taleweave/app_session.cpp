#include "apps/taleweave/app_session.h"

#include <deque>
#include <functional>
#include <ostream>

#include "app/flow/server/service_config.h"
#include "common/user_data_archive.h"
#include "platform/services/build_info.h"
#include "platform/core/app_paths.h"
#include "platform/services/device_info.h"
#include "records/apis/server_endpoints.h"

namespace Taleweave::App {

AppSession::AppSession(AppSessionOptions options) : options_(std::move(options)) {}

AppSession::~AppSession() {
    flow_.reset();
    client_.reset();
    sender_.reset();
    analytics_.reset();
    http_.reset();
}

std::unique_ptr<AppSession> AppSession::Create(AppSessionOptions options, std::string* error) {
    std::unique_ptr<AppSession> session(new AppSession(std::move(options)));
    AppSessionOptions& o = session->options_;
    Platform::AppPaths paths = o.dataDir.empty() ? Platform::AppPaths::FromEnvironment()
                                                 : Platform::AppPaths::UnderRoot(o.dataDir);
    Platform::WorldOptions worldOptions;
    worldOptions.logSink = o.logSink;
    worldOptions.clock = o.clock;
    worldOptions.paths = paths;
    session->world_ = std::make_unique<Platform::World>(worldOptions);
    Platform::Logger& log = session->world_->Log();
    paths.EnsureCreated(log);

    std::string configError;
    std::filesystem::path file = ServiceConfigPath(paths.config);
    bool named = file != paths.config / std::string(kServiceConfigFileName);
    std::optional<ServiceConfig> config = LoadServiceConfig(file, named, &configError);
    if (!config) {
        if (error) *error = configError;
        return nullptr;
    }
    if (!o.serverUrl.empty()) config->UseServer(o.serverUrl);
    if (!CheckServiceHosts(*config, &configError)) {
        if (error) *error = configError;
        return nullptr;
    }
    ProtectedConstants::Install(*config);

    Common::UserDataArchive::SetPersistentDataPath(paths.persistentData);
    session->keys_ = std::make_unique<Platform::DesktopKeyStore>(paths.config / "keys");
    session->secrets_ = std::make_unique<Platform::DesktopSecretStore>(paths.config / "secrets", *session->keys_);
    session->ids_ = std::make_unique<DeviceIds>(session->world_->Settings(), *session->secrets_, log);
    Platform::BuildInfo::Initialize(Platform::BuildInfo::BuiltInText(), nullptr, log);
    Common::RegisterUserIdentityTypes();
    Common::UserIdentity::Services identityServices{*session->ids_, *session->keys_,
                                                    [] { return std::optional<std::string>(ProtectedConstants::GameServicesAppId()); },
                                                    nullptr, nullptr};
    session->identity_ = std::make_unique<Common::UserIdentity>(std::move(identityServices));
    session->http_ = std::make_unique<Platform::HttpClient>();
    session->exchange_ = std::make_unique<HttpClientExchange>(*session->http_);
    session->analytics_ = std::make_unique<AnalyticsService>(log);

    RequestSender::Settings settings;
    settings.transport.package = o.packageName;
    settings.transport.host = ProtectedConstants::ApiHost();
    settings.transport.oauthHost = ProtectedConstants::OAuthHost();
    settings.transport.clientId = std::string(Records::kOAuthClientId);
    settings.transport.clientSecret = ProtectedConstants::ClientSecret();
    settings.transport.uuid = session->identity_->uuid();
    settings.transport.guid = session->identity_->guid();
    settings.version = Platform::DeviceInfo::GetVersionName();
    settings.appKind = 0;
    session->sender_ =
        std::make_unique<RequestSender>(std::move(settings), *session->exchange_, session->analytics_.get(), log);
    DeviceValues device{Platform::DeviceInfo::GetDeviceName, Platform::DeviceInfo::GetCountryCode};
    session->client_ = std::make_unique<ServerClient>(o.packageName, *session->sender_, device, log);

    AppFlowServices services{*session->client_, *o.loading, *o.menu,         session->texts_,
                             *o.urls,           log,        session->world_->Clock(), o.packageName};
    session->flow_ = std::make_unique<AppFlow>(services);
    return session;
}

void AppSession::Frame(float seconds, std::chrono::milliseconds networkWait) {
    if (networkWait.count() > 0) {
        http_->Poll(networkWait);
    } else {
        http_->Poll();
    }
    world_->Tick(seconds);
}

namespace {

// What a headless run shows: one line per screen, modals answered after two seconds.
class ConsoleUI final : public ILoadingUI, public IMenuPresenter, public IUrlOpener {
public:
    explicit ConsoleUI(std::ostream& out) : out_(out) {}

    void ShowLoadingScreen(bool) override {}
    void ShowIndicator(bool) override {}
    void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOk) override {
        out_ << "Modal: " << (title ? *title + ": " : std::string()) << text << "\n";
        pending_.push_back([this, onOk] {
            out_ << "OK\n";
            if (onOk) onOk();
        });
    }
    void ShowList(std::string title, std::vector<std::string> items,
                  std::function<void(std::optional<std::string>)> onChosen) override {
        out_ << "List: " << title << "\n";
        pending_.push_back([this, items, onChosen] {
            std::optional<std::string> first;
            if (!items.empty()) first = items.front();
            out_ << "Chosen: " << first.value_or("") << "\n";
            onChosen(first);
        });
    }
    void UpdateStatus(const UserStatus& status, std::function<void()> done) override {
        out_ << "Status: " << status.points << " points, " << status.tickets << " tickets, " << status.rubies
             << " rubies\n";
        if (done) done();
    }
    void SetSettings(LocalUserSettings&, const std::vector<std::string>&) override {}
    void ShowLoginBonus(int32_t, int32_t rubies) override {
        if (rubies > 0) out_ << "Login bonus: " << rubies << " rubies\n";
    }
    void SetOpenAppFallbackDelay(float) override {}
    void SetCallbacks(MenuCallbacks callbacks) override { callbacks_ = std::move(callbacks); }
    void CloseAll() override { pending_.clear(); }
    void ShowMainMenu() override {
        out_ << "Main menu\n";
        mainMenu_ = true;
    }
    void SetDataSize(int32_t sizeKb, int32_t totalKb) override {
        out_ << "Download: " << sizeKb << " of " << totalKb << " KB\n";
    }
    void SetProgress(float) override {}
    void SetSeasons(std::optional<std::vector<SeasonItem>> seasons) override { seasons_ = std::move(seasons); }
    void SetCurrentEpisode(std::optional<std::string>) override {}
    void ShowSeasonSelection(bool) override {
        out_ << "Seasons\n";
        if (!seasons_ || seasons_->empty()) return;
        pending_.push_back([this] {
            const SeasonItem first = seasons_->front();
            out_ << "Season: " << first.name << "\n";
            if (first.onSelect) first.onSelect();
        });
    }
    void SetPlayerName(const std::string& name) override { playerName_ = name; }
    void ShowNameInput(bool) override {
        out_ << "Name: " << playerName_ << "\n";
        pending_.push_back([this] {
            if (callbacks_.onNameEntered) callbacks_.onNameEntered(playerName_);
        });
    }
    void ShowConfirm(std::optional<std::string> title, std::string text, std::function<void(bool)> onAnswer) override {
        out_ << "Confirm: " << (title ? *title + ": " : std::string()) << text << "\n";
        pending_.push_back([this, onAnswer] {
            out_ << "Yes\n";
            if (onAnswer) onAnswer(true);
        });
    }
    void ShowEpisodeBonus(int32_t, int32_t rubies, std::function<void()> done) override {
        if (rubies > 0) out_ << "Episode bonus: " << rubies << " rubies\n";
        if (done) done();
    }
    bool CheckRequiredAssets(int32_t, int32_t, int32_t, std::optional<std::string>) override { return true; }
    void ShowAd(const std::string&, std::function<void(bool)> closed) override {
        if (closed) closed(false);
    }
    void ShowMenuButtons(bool) override {}
    void ShowRubyCounter(bool) override {}
    void ShowTicketCounter(bool) override {}
    void ShowMenuLayer(bool) override {}
    void HideMenuNotUser() override {}
    bool Open(const std::string& url) override {
        out_ << "Open: " << url << "\n";
        return true;
    }

    // Answers the oldest modal once it has been up for two seconds.
    void Frame(float seconds) {
        if (pending_.empty()) {
            waited_ = 0;
            return;
        }
        waited_ += seconds;
        if (waited_ < 2.0f) return;
        waited_ = 0;
        auto answer = std::move(pending_.front());
        pending_.pop_front();
        answer();
    }
    bool MainMenu() const { return mainMenu_; }

private:
    std::ostream& out_;
    std::deque<std::function<void()>> pending_;
    float waited_ = 0;
    bool mainMenu_ = false;
    MenuCallbacks callbacks_;
    std::optional<std::vector<SeasonItem>> seasons_;
    std::string playerName_;
};

}  // namespace

int RunHeadlessSession(AppSessionOptions options, int64_t frames, std::ostream& out, std::ostream& err) {
    ConsoleUI ui(out);
    options.loading = &ui;
    options.menu = &ui;
    options.urls = &ui;
    std::string error;
    std::unique_ptr<AppSession> session = AppSession::Create(std::move(options), &error);
    if (!session) {
        err << "taleweave: " << error << "\n";
        return 1;
    }
    session->Start();
    constexpr float kFrame = 1.0f / 30.0f;
    for (int64_t frame = 0; (frames <= 0 || frame < frames) && !ui.MainMenu(); ++frame) {
        session->Frame(kFrame, std::chrono::milliseconds(33));  // paced by the network wait
        ui.Frame(kFrame);
    }
    return ui.MainMenu() ? 0 : 1;
}

}  // namespace Taleweave::App
