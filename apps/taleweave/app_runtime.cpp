#include "apps/taleweave/app_runtime.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <system_error>

#include "app/flow/commerce/ad_reward_flow.h"
#include "app/flow/commerce/desktop_shop.h"
#include "app/flow/commerce/runner_frame_tasks.h"
#include "app/flow/commerce/server_commerce.h"
#include "app/flow/minigames/minigame_registry.h"
#include "app/flow/play/game_view_screen.h"
#include "app/flow/play/play_services.h"
#include "app/flow/server/open_drama_step.h"
#include "app/flow/server/service_config.h"
#include "app/ui/app_ui.h"
#include "app/ui/jackpot_screen.h"
#include "apps/taleweave/app_session.h"
#include "apps/taleweave/desktop_parts.h"
#include "apps/taleweave/game_stage.h"
#include "apps/taleweave/options.h"
#include "common/resource_source.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/host/script_target.h"
#include "platform/net/http_client.h"
#include "platform/render/render_device.h"
#include "platform/services/ads_service.h"
#include "platform/services/crash_reporter.h"
#include "platform/services/desktop_notifications.h"
#include "platform/services/link_opener.h"
#include "platform/services/notifications.h"
#include "platform/services/placeholder_ad_network.h"
#include "platform/text/font_library.h"
#include "platform/ui/event_system.h"
#include "platform/ui/font_chain.h"
#include "platform/ui/ui_script_target.h"
#include "player/engine/engine.h"
#include "player/ui/menus/crash_report_metadata.h"

namespace Taleweave::App {

namespace {

// Moves the app's HTTP transfers along once a frame. Headless frames run as fast as they
// can, so while requests are out a headless frame waits a little for the network instead of
// spinning.
class NetworkPump final : public Platform::Component {
public:
    NetworkPump(Platform::HttpClient& http, bool headless) : http_(http), headless_(headless) {}
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<NetworkPump>(*this); }
    void Update() override {
        if (headless_ && http_.PendingCount() > 0) {
            http_.Poll(std::chrono::milliseconds(15));
        } else {
            http_.Poll();
        }
    }

private:
    Platform::HttpClient& http_;
    bool headless_;
};

// Script paths by the interface's short names ("menu/ok") or by full paths.
class AppScriptTarget final : public Platform::IScriptTarget {
public:
    AppScriptTarget(UI::AppUI& ui, Platform::World& world) : ui_(ui), objects_(world) {}
    std::optional<Platform::ScriptObject> Find(std::string_view path) override {
        const std::string full = ui_.PathOf(path);
        return objects_.Find(full.empty() ? path : std::string_view(full));
    }
    std::vector<std::string> CheckScreen(int screenWidth, int screenHeight) override {
        return objects_.CheckScreen(screenWidth, screenHeight);
    }

private:
    UI::AppUI& ui_;
    Platform::UI::UiScriptTarget objects_;
};

// What the shop needs of the app flow, which is made after the shop.
class FlowCommerceHost final : public Commerce::CommerceHost {
public:
    FlowCommerceHost(ILanguageTable& texts, AnalyticsService& analytics, Platform::Logger& log)
        : texts_(texts), analytics_(analytics), log_(log) {}
    void SetFlow(AppFlow* flow) { flow_ = flow; }
    std::optional<std::string> Text(const std::string& key) const override {
        if (!texts_.Has(key)) return std::nullopt;
        return texts_.Get(key);
    }
    void ApplyStatus(const UserStatus& status, std::function<void()> done) override {
        if (flow_) {
            flow_->ApplyStatus(status, std::move(done));
        } else if (done) {
            done();
        }
    }
    void ShowError(const std::string& error, std::function<void()> onOK) override {
        if (flow_) {
            flow_->ShowError(error, std::move(onOK));
        } else {
            log_.Error(error);
            if (onOK) onOK();
        }
    }
    void SendPurchase(const Platform::StoreProduct& product) override {
        analytics_.SendPurchase({product.isoCurrencyCode, product.localizedPrice, product.id, product.transactionId});
    }
    void SetCrashUiState(const std::string& state) override { Player::UI::CrashReportMetadata::SetUI(state); }

private:
    ILanguageTable& texts_;
    AnalyticsService& analytics_;
    Platform::Logger& log_;
    AppFlow* flow_ = nullptr;
};

// The story engine's switches for the reward flows.
class StoryEngineControl final : public Commerce::EngineControl {
public:
    void SetEnabled(bool enabled) override { Player::Engine::SetEnabled(enabled); }
    void SetPaused(bool paused) override { Player::Engine::SetPaused(paused); }
    bool IsPaused() const override { return Player::Engine::Paused(); }
};

// The parts of the play, the shop and the rewards the app binds into the flow; they outlive it.
struct PlayParts {
    std::unique_ptr<GameViewScreen> screen;
    std::unique_ptr<ServerClientProducts> products;
    std::unique_ptr<Commerce::RunnerFrameTasks> tasks;
    std::unique_ptr<FlowCommerceHost> commerceHost;
    std::shared_ptr<Platform::AdsService> ads;
    std::unique_ptr<Commerce::DesktopShop> shop;
    std::unique_ptr<MinigameRegistry> minigames;
    std::unique_ptr<UI::JackpotScreen> jackpot;
    StoryEngineControl engine;
    std::unique_ptr<Commerce::AdRewardFlow> rewards;

    // Each part goes before what it uses.
    void Reset() {
        rewards.reset();
        jackpot.reset();
        minigames.reset();
        shop.reset();
        ads.reset();
        commerceHost.reset();
        tasks.reset();
        products.reset();
        screen.reset();
    }
};

// The desktop's outside services the whole run uses: the crash reporter (first in, last out)
// and the notification centre. The crash notes' reporter that writes into the crash reporter
// lives in the session's story context, which ends before these.
struct DesktopServices {
    std::unique_ptr<Platform::DesktopCrashReporter> crashReporter;
    std::unique_ptr<Platform::NotificationPresenter> presenter;
    std::unique_ptr<Platform::DesktopNotificationCenter> notificationCenter;
    std::unique_ptr<Platform::LocalNotifications> notifications;

    ~DesktopServices() { Reset(); }
    void Reset() {
        notifications.reset();
        notificationCenter.reset();
        presenter.reset();
        crashReporter.reset();
    }
};

// The crash notes the flow writes, by key.
void CrashNote(std::string_view key, std::string_view value) {
    using Notes = Player::UI::CrashReportMetadata;
    if (key == "suspend") {
        Notes::SetSuspend(value);
    } else if (key == "userID") {
        Notes::SetUserID(value);
    } else if (key == "ad") {
        Notes::SetAd(value);
    } else if (key == "ui") {
        Notes::SetUI(value);
    }
}

}  // namespace

int RunApp(const AppRunOptions& options, std::ostream& out, std::ostream& err) {
    Platform::InputScript script;
    if (!options.inputFile.empty()) {
        if (std::string error = Platform::InputScript::Load(options.inputFile, script); !error.empty()) {
            err << "taleweave: " << error << "\nTry 'taleweave --help'.\n";
            return kExitUsage;
        }
    }
    if (!options.screenshotDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.screenshotDir, error);
        if (error || !std::filesystem::is_directory(options.screenshotDir)) {
            err << "taleweave: cannot create the screenshot folder " << options.screenshotDir << "\n";
            return kExitFailure;
        }
    }

    // The app's folders must take its files: a folder that cannot be written is refused with
    // the system's reason before any window opens.
    if (std::string problem = DataFolderProblem(SessionPaths(options.dataDir)); !problem.empty()) {
        err << "taleweave: " << problem << "\n";
        return kExitFailure;
    }

    // The window and its GL context come first: the user interface and the stage are made
    // in the session's world and need them.
    Platform::Logger& hostLog = Platform::ProcessLog();  // the session's world log, once it exists
    Platform::HostOptions hostOptions;
    hostOptions.width = options.width;
    hostOptions.height = options.height;
    // The app's screens are laid out for a portrait phone: a window of another shape shows
    // them whole between bars.
    hostOptions.pictureWidth = 540;
    hostOptions.pictureHeight = 960;
    hostOptions.headless = options.headless;
    Platform::Host::Created created = Platform::Host::Create(hostOptions, &hostLog);
    if (!created.host) {
        err << "taleweave: " << created.error << "\n";
        return kExitFailure;
    }
    Platform::Host& host = *created.host;
    Platform::RenderDevice::Created render = Platform::RenderDevice::Create({}, &hostLog);
    if (!render.device) {
        err << "taleweave: " << render.error << "\n";
        return kExitFailure;
    }
    Platform::RenderDevice& device = *render.device;
    const int width = host.DrawableWidth();
    const int height = host.DrawableHeight();
    // The screens lay out for the picture from their first frame on.
    device.SetScreenSize(width, height);

    std::unique_ptr<UI::AppUI> ui;
    std::unique_ptr<GameStage> stage;
    AppSessionOptions session;
    session.serverUrl = options.serverUrl;
    session.dataDir = options.dataDir;
    DesktopServices desktop;
    session.afterWorld = [&](AppSession& s) {
        // The crash reporter first, so that it covers everything after (the build's notes
        // included); the last run's report is told once.
        Platform::Logger& log = s.World().Log();
        const std::filesystem::path crashFolder = s.Paths().persistentData / "crash";
        if (std::optional<std::string> last = Platform::DesktopCrashReporter::TakeLastCrash(crashFolder)) {
            log.Error("The last run ended in a crash: " + CrashSummary(*last) +
                      " (the report: " + (crashFolder / Platform::DesktopCrashReporter::kReportedFile).string() + ")");
        }
        std::string crashError;
        desktop.crashReporter = Platform::DesktopCrashReporter::Install(crashFolder, &crashError);
        if (desktop.crashReporter) {
            Player::UI::CrashReportMetadata::SetReporter(std::make_shared<CrashNotesReporter>(*desktop.crashReporter));
        } else {
            log.Error("no crash reports: " + crashError);
        }
    };
    session.beforeFlow = [&](AppSession& s, AppSessionOptions& o) {
        Platform::World& world = s.World();
        Platform::Logger& log = world.Log();
        desktop.presenter = Platform::MakeDesktopNotificationPresenter(log);
        desktop.notificationCenter = std::make_unique<Platform::DesktopNotificationCenter>(
            s.Paths().persistentData, world.Clock(), *desktop.presenter, log);
        desktop.notifications =
            std::make_unique<Platform::LocalNotifications>(*desktop.notificationCenter, world.Clock(), log);
        world.CreateObject("notifications").AddComponent<NotificationPoller>(*desktop.notificationCenter);

        world.SetVSyncCount(-1);
        world.SetTargetFrameRate(30);
        world.CreateObject("network").AddComponent<NetworkPump>(s.Http(), host.Headless());
        UI::AppUIOptions uiOptions;
        // A headless run opens no outside programs: its links go to the log.
        if (host.Headless()) {
            uiOptions.links = std::make_shared<Platform::LogLinkOpener>(log);
        } else {
            uiOptions.links = std::make_shared<Platform::DesktopLinkOpener>(std::make_shared<Platform::Logger>());
        }
        uiOptions.font = Platform::UI::FontChain::Default(&log);
        // The story's own texts (a scene's captions) take one font: one with Japanese letters
        // as well as Latin ones, for the drama's Japanese form.
        Platform::FontLibrary::SetDefaultFontNames({"NotoSansCJK-Regular.ttc", "DejaVuSans.ttf"});
        uiOptions.analytics = std::make_shared<UI::MenuAnalytics>(s.Analytics());
        uiOptions.makeBannerCache = [folder = s.Paths().cache / "adbanners", at = &world] {
            return BannerPictureCache(folder, *at);
        };
        uiOptions.clipboard = std::make_shared<HostClipboard>(host.GetClipboard());
        uiOptions.packaged = std::make_shared<Common::FolderResourceSource>(PackagedFolder());
        ui = std::make_unique<UI::AppUI>(world, std::move(uiOptions));
        o.loading = &ui->Loading();
        o.menu = &ui->Menu();
        o.urls = &ui->Urls();
        o.texts = &ui->Texts();
        GameStage::Options stageOptions;
        stageOptions.width = width;
        stageOptions.height = height;
        stageOptions.contentView = ui->Game();
        stageOptions.textBoxRect = GameTextBoxX(ui->Game());
        stageOptions.isPointerOverUI = [] { return Platform::UI::EventSystem::PointerOverUI(); };
        stageOptions.http = s.SharedHttp();
        stageOptions.endsFrame = false;  // the interface draws after the stage and ends the frame
        // The story plays in the session's context, where the interface above was made.
        stageOptions.story = s.Story();
        stage = GameStage::Create(world, device, stageOptions);
    };
    PlayParts play;
    session.configureFlow = [&](AppSession& s, AppFlowServices& services) {
        Platform::Logger& log = s.World().Log();
        play.screen = std::make_unique<GameViewScreen>(ui->Game());
        play.products = std::make_unique<ServerClientProducts>(s.Client());
        play.tasks = std::make_unique<Commerce::RunnerFrameTasks>(log, s.World());
        play.commerceHost = std::make_unique<FlowCommerceHost>(ui->Texts(), s.Analytics(), log);
        // Every advert plays on the desktop's placeholder networks, drawn on the interface's
        // ad screen (each network on while its ids are configured); the jackpot is the one
        // mini-game.
        Platform::AdNetworks networks;
        networks.video = std::make_shared<Platform::PlaceholderVideoAdNetwork>(*play.tasks, ui->AdScreen());
        networks.offerWall = std::make_shared<Platform::PlaceholderOfferWallNetwork>(*play.tasks, log, ui->AdScreen());
        networks.interstitial = std::make_shared<Platform::PlaceholderInterstitialNetwork>(*play.tasks, ui->AdScreen());
        play.ads = Platform::AdsService::Create(s.Identity().Uuid(), ProtectedConstants::AdIds(), networks, *play.tasks,
                                                CrashNote);
        // A later chapter start shows the segmented interstitial when one is ready.
        services.interstitialReady = [&play] { return play.ads->IsReady(Platform::AdSource::SegmentedInterstitial); };
        services.showInterstitial = [&play](std::function<void()> closed) {
            play.ads->Show(Platform::AdSource::SegmentedInterstitial, closed, closed);
        };
        play.shop = std::make_unique<Commerce::DesktopShop>(
            Commerce::DesktopShopParts{s.Client(), ui->Shop(), ui->Indicator(), *play.commerceHost, play.ads.get(),
                                       *play.tasks, log, s.Paths().persistentData});
        play.minigames = std::make_unique<MinigameRegistry>(log);
        std::string jackpotError;
        UI::JackpotScreenOptions jackpot;
        jackpot.audio = StoryAudioOutput(*s.Story(), s.World()).get();  // the session's output outlives every screen
        play.jackpot = UI::CreateJackpot(s.World(), *play.minigames, std::move(jackpot), &jackpotError);
        if (!play.jackpot) log.Error("no jackpot: " + jackpotError);
        play.rewards = std::make_unique<Commerce::AdRewardFlow>(
            Commerce::AdRewardFlow::Parts{*play.ads, play.shop->Server(), *play.minigames, ui->Shop(), ui->Indicator(),
                                          play.engine, *play.commerceHost, *play.tasks, s.World().Clock(), log});
        ui->Controller().OnEarnPoints = [&play] { play.rewards->OnOfferWall(); };
        services.notifications = desktop.notifications.get();
        services.minigames = play.minigames.get();
        services.crashNote = CrashNote;
        services.onLogin = [&s] { Player::UI::CrashReportMetadata::SetUserID(s.Client().UserId()); };
        OpenDramaOptions drama;
        drama.cacheRoot = s.Paths().persistentData / "data";
        drama.legacyCacheRoot = s.Paths().cache / "app" / "assets";
        // The rewards are wired on the menu with the login's bonus, as the drama opens.
        services.openDrama = [step = MakeOpenDramaStep(s.Client(), std::move(drama)), &play](
                                 const LoginResult& login, std::function<void(OpenedDrama)> onOpened,
                                 std::function<void(std::string)> onFailure) {
            play.rewards->InitUI(Commerce::ServerCommerce::BonusOf(login.bonus));
            step(login, std::move(onOpened), std::move(onFailure));
        };
        services.setupShop = play.shop->Step();
        services.products = play.products.get();
        services.gameScreen = play.screen.get();
    };
    std::string error;
    std::unique_ptr<AppSession> app = AppSession::Create(std::move(session), &error);
    if (!app) {
        err << "taleweave: " << error << "\n";
        return kExitFailure;
    }
    app->World().Log().Info("host: " + host.VideoDriver() + (host.Headless() ? " (headless)" : "") + ", " +
                            std::to_string(width) + "x" + std::to_string(height) + ", " + host.Renderer());
    play.commerceHost->SetFlow(&app->Flow());
    app->Start();

    // The flow goes first (its play controller lets go of the game screen), then the parts
    // bound into it and the interface, and the world (in the session) last, since the stage
    // and the interface remove their objects from it.
    const auto teardown = [&] {
        stage.reset();
        app->EndFlow();
        play.Reset();
        ui.reset();
        app.reset();
        desktop.Reset();
    };
    AppScriptTarget target(*ui, app->World());
    Platform::RunOptions run;
    run.scriptTarget = &target;
    run.screenshotDir = options.screenshotDir;
    run.stopWhenScriptEnds = !script.Empty();
    run.maxFrames = options.frames.value_or(host.Headless() ? AppRunOptions::kHeadlessFrames : 0);
    run.draw = [&](const Platform::FrameInfo& frame) {
        stage->Draw(frame.width, frame.height);
        ui->Draw(frame.width, frame.height);
    };
    run.keepLastFrame = !options.screenshotDir.empty();
    run.script = script.Empty() ? nullptr : &script;
    const Platform::RunResult result = host.Run(app->World(), run);
    for (const std::string& shot : result.screenshots) out << shot << "\n";
    // A headless or scripted run that ends on an error screen did not do what it was run for.
    const std::optional<std::string> errorScreen =
        host.Headless() || !script.Empty() ? ui->ShownErrorScreen() : std::optional<std::string>();
    // An error screen with the server that did not answer behind it names the server and why.
    const std::string serverFailure = errorScreen ? app->LastServerFailure() : std::string();
    const std::string endedOn = errorScreen ? "the run ended on an error screen: \"" + *errorScreen + "\"" +
                                                  (serverFailure.empty() ? std::string() : " (" + serverFailure + ")")
                                            : std::string();
    int status = kExitOk;
    if (result.interruptedBy != 0) {
        err << "taleweave: " << InterruptedLine(result.interruptedBy)
            << (!script.Empty() && !result.scriptEnded ? " before the script ended" : "") << "\n";
        status = InterruptedStatus(result.interruptedBy);
    } else if (!result.scriptFailure.empty()) {
        // One line: the script's file and line and what failed, or the error screen the run
        // ended on (the cause) and the step it stopped.
        std::string failure = result.scriptFailure;
        if (failure.rfind("script line ", 0) == 0) failure = options.inputFile + " line " + failure.substr(12);
        err << "taleweave: " << (errorScreen ? endedOn + "; the script stopped at " + failure : failure) << "\n";
        status = errorScreen ? kExitErrorScreen : kExitScriptFailed;
    } else if (errorScreen) {
        err << "taleweave: " << endedOn << "\n";
        status = kExitErrorScreen;
    }
    if (!options.screenshotDir.empty() && result.frames > 0) {
        const char* name = result.scriptFailure.empty() ? "last.png" : "failure.png";
        const std::string path = (std::filesystem::path(options.screenshotDir) / name).string();
        if (std::string shot = host.SaveScreenshot(path); !shot.empty()) {
            err << "taleweave: " << shot << "\n";
            teardown();
            return status == kExitOk ? kExitFailure : status;
        }
        out << path << "\n";
    }
    teardown();
    return status;
}

}  // namespace Taleweave::App
