#include "apps/taleweave/app_runtime.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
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
#include "platform/ui/graphic.h"
#include "platform/ui/ui_script_target.h"
#include "player/engine/engine.h"
#include "player/ui/crash_report_metadata.h"

namespace Taleweave::App {

namespace {

// Moves the app's HTTP transfers along once a frame. Headless frames run as fast as they
// can, so while requests are out a headless frame waits a little for the network instead of
// spinning.
class NetworkPump final : public Platform::Cloneable<NetworkPump> {
public:
    NetworkPump(Platform::HttpClient& http, bool headless) : http_(http), headless_(headless) {}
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

// Writes "first story frame: ..." once, when the reader first sees the story: at the start of
// the frame after the first one drawn with the story's text box showing a line, once that
// frame's drawing is done (a pixel of it is read back, which waits for the drawing). The start
// benchmark times the app's start to this line.
class FirstStoryFrame final : public Platform::Cloneable<FirstStoryFrame> {
public:
    static constexpr const char* kTextPath = "GameUI/TextBox/Text";

    FirstStoryFrame(Platform::RenderDevice& device, Platform::Logger& log) : device_(device), log_(log) {}
    void Update() override {
        if (seen_) return;
        Platform::World& world = GetWorld();
        // What the check sees is what the last frame drew: the component, made before the
        // interface, updates before the screens change anything in this frame.
        if (!text_.Get()) text_ = world.Find(kTextPath);
        const Platform::Object* object = text_.Get();
        const auto* text = object != nullptr ? object->GetComponent<Platform::UI::Text>() : nullptr;
        if (text == nullptr || !object->ActiveInHierarchy() || text->GetText().empty()) return;
        seen_ = true;
        (void)device_.ReadPixels(nullptr, 0, 0, 1, 1);
        log_.Info("first story frame: frame " + std::to_string(world.FrameCount() - 1) + " shows the text box");
    }

private:
    Platform::RenderDevice& device_;
    Platform::Logger& log_;
    Platform::Handle<Platform::Object> text_;
    bool seen_ = false;
};

// Script paths by the interface's short names ("menu/ok") or by full paths.
class AppScriptTarget final : public Platform::IScriptTarget {
public:
    AppScriptTarget(UI::AppUI& ui, Platform::World& world) : ui_(ui), objects_(world) {}
    std::optional<Platform::ScriptObject> Find(std::string_view path) override {
        const std::string full = ui_.PathOf(path);
        return objects_.Find(full.empty() ? path : std::string_view(full));
    }
    // The toolkit's rules, and no text key shown as written.
    std::vector<std::string> CheckScreen(int screenWidth, int screenHeight) override {
        std::vector<std::string> problems = objects_.CheckScreen(screenWidth, screenHeight);
        for (std::string& shown : ui_.ShownTextKeys()) problems.push_back(std::move(shown));
        return problems;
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

// One run of the app, made step by step. Its parts are held in the order they are made, so
// that a run that stops early undoes them in reverse; TearDown undoes them after the frames.
// Each step that can stop the run returns the exit status, its line written on `err`.
class AppRun {
public:
    AppRun(const AppRunOptions& options, std::ostream& out, std::ostream& err)
        : options_(options), out_(out), err_(err) {}
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    std::optional<int> ReadCommandLineFiles();
    std::optional<int> OpenWindow();
    std::optional<int> StartSession();
    Platform::RunResult RunFrames();
    int EndStatus(const Platform::RunResult& result);
    int SaveLastScreenshot(const Platform::RunResult& result, int status);
    void TearDown();

private:
    int Stop(const std::string& line, int status) {
        err_ << "taleweave: " << line << "\n";
        return status;
    }
    AppSessionOptions SessionOptions();
    // The session's hooks, in the order it calls them.
    void TellLastCrashAndInstallReporter(AppSession& s);
    void StartNotifications(AppSession& s);
    void StartFramePace(AppSession& s);
    void MakeInterface(AppSession& s, AppSessionOptions& o);
    void MakeStage(AppSession& s);
    void MakeAds(AppSession& s, AppFlowServices& services);
    void MakeShopAndRewards(AppSession& s);
    void BindFlowServices(AppSession& s, AppFlowServices& services);
    std::optional<std::string> EndedOnErrorScreen() const;

    const AppRunOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    Platform::InputScript script_;
    std::unique_ptr<Platform::Host> host_;
    std::unique_ptr<Platform::RenderDevice> device_;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<UI::AppUI> ui_;
    std::unique_ptr<GameStage> stage_;
    std::string stageFault_;  // why the stage could not be made
    DesktopServices desktop_;
    PlayParts play_;
    std::unique_ptr<AppSession> app_;
};

// The input script, the screenshot folder and the data folder, before any window opens: a
// folder that cannot be written is refused with the system's reason.
std::optional<int> AppRun::ReadCommandLineFiles() {
    if (!options_.inputFile.empty()) {
        auto read = Platform::InputScript::Load(options_.inputFile);
        if (!read) return Stop(read.error() + "\nTry 'taleweave --help'.", kExitUsage);
        script_ = std::move(*read);
    }
    if (!options_.screenshotDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options_.screenshotDir, error);
        if (error || !std::filesystem::is_directory(options_.screenshotDir))
            return Stop("cannot create the screenshot folder " + options_.screenshotDir, kExitFailure);
    }
    if (std::string problem = DataFolderProblem(SessionPaths(options_.dataDir)); !problem.empty())
        return Stop(problem, kExitFailure);
    return std::nullopt;
}

// The window and its GL context come first: the user interface and the stage are made in the
// session's world and need them.
std::optional<int> AppRun::OpenWindow() {
    Platform::Logger& hostLog = Platform::ProcessLog();  // the session's world log, once it exists
    Platform::HostOptions hostOptions;
    hostOptions.width = options_.width;
    hostOptions.height = options_.height;
    // The app's screens are laid out for a portrait phone: a window of another shape shows
    // them whole between bars.
    hostOptions.pictureWidth = 540;
    hostOptions.pictureHeight = 960;
    hostOptions.headless = options_.headless;
    Platform::Host::Created created = Platform::Host::Create(hostOptions, &hostLog);
    if (!created.host) return Stop(created.error, kExitFailure);
    host_ = std::move(created.host);
    Platform::RenderDevice::Created render = Platform::RenderDevice::Create({}, &hostLog);
    if (!render.device) return Stop(render.error, kExitFailure);
    device_ = std::move(render.device);
    width_ = host_->DrawableWidth();
    height_ = host_->DrawableHeight();
    // The screens lay out for the picture from their first frame on.
    device_->SetScreenSize(width_, height_);
    return std::nullopt;
}

AppSessionOptions AppRun::SessionOptions() {
    AppSessionOptions session;
    session.serverUrl = options_.serverUrl;
    session.dataDir = options_.dataDir;
    session.afterWorld = [this](AppSession& s) { TellLastCrashAndInstallReporter(s); };
    session.beforeFlow = [this](AppSession& s, AppSessionOptions& o) {
        StartNotifications(s);
        StartFramePace(s);
        MakeInterface(s, o);
        MakeStage(s);
    };
    session.configureFlow = [this](AppSession& s, AppFlowServices& services) {
        MakeAds(s, services);
        MakeShopAndRewards(s);
        BindFlowServices(s, services);
    };
    return session;
}

// The crash reporter first, so that it covers everything after (the build's notes included);
// the last run's report is told once.
void AppRun::TellLastCrashAndInstallReporter(AppSession& s) {
    Platform::Logger& log = s.World().Log();
    const std::filesystem::path crashFolder = s.Paths().persistentData / "crash";
    if (std::optional<std::string> last = Platform::DesktopCrashReporter::TakeLastCrash(crashFolder)) {
        log.Error("The last run ended in a crash: " + CrashSummary(*last) +
                  " (the report: " + (crashFolder / Platform::DesktopCrashReporter::kReportedFile).string() + ")");
        // Its stack, named from the symbols of the build that crashed.
        std::string stack = Platform::DesktopCrashReporter::NamedStack(*last);
        if (!stack.empty()) {
            stack.pop_back();  // the last line's end
            log.Info("The crashed run's stack:\n" + stack);
        }
    }
    std::string crashError;
    desktop_.crashReporter = Platform::DesktopCrashReporter::Install(crashFolder, &crashError);
    if (desktop_.crashReporter) {
        s.Story()->crashReporter = std::make_shared<CrashNotesReporter>(*desktop_.crashReporter);
    } else {
        log.Error("no crash reports: " + crashError);
    }
}

void AppRun::StartNotifications(AppSession& s) {
    Platform::World& world = s.World();
    Platform::Logger& log = world.Log();
    desktop_.presenter = Platform::MakeDesktopNotificationPresenter(log);
    desktop_.notificationCenter = std::make_unique<Platform::DesktopNotificationCenter>(
        s.Paths().persistentData, world.Clock(), *desktop_.presenter, log);
    desktop_.notifications =
        std::make_unique<Platform::LocalNotifications>(*desktop_.notificationCenter, world.Clock(), log);
    world.CreateObject("notifications").AddComponent<NotificationPoller>(*desktop_.notificationCenter);
}

// 30 frames a second, with the network's transfers moved along in each.
void AppRun::StartFramePace(AppSession& s) {
    Platform::World& world = s.World();
    world.SetVSyncCount(-1);
    world.SetTargetFrameRate(30);
    world.CreateObject("network").AddComponent<NetworkPump>(s.Http(), host_->Headless());
    world.CreateObject("first story frame").AddComponent<FirstStoryFrame>(*device_, world.Log());
}

void AppRun::MakeInterface(AppSession& s, AppSessionOptions& o) {
    Platform::World& world = s.World();
    Platform::Logger& log = world.Log();
    UI::AppUIOptions uiOptions;
    // A headless run opens no outside programs: its links go to the log.
    if (host_->Headless()) {
        uiOptions.links = std::make_shared<Platform::LogLinkOpener>(log);
    } else {
        uiOptions.links = std::make_shared<Platform::DesktopLinkOpener>(std::make_shared<Platform::Logger>());
    }
    // Every text of the interface takes the system's font chain by default.
    uiOptions.font = Platform::UI::FontChain::Default(&log);
    // The story's own texts (a scene's captions) take one font: one with Japanese letters as
    // well as Latin ones, for the drama's Japanese form.
    Platform::FontLibrary::SetDefaultNames({"NotoSansCJK-Regular.ttc", "DejaVuSans.ttf"});
    uiOptions.analytics = std::make_shared<UI::MenuAnalytics>(s.Analytics());
    uiOptions.makeBannerCache = [folder = s.Paths().cache / "adbanners", at = &world] {
        return BannerPictureCache(folder, *at);
    };
    uiOptions.clipboard = std::make_shared<HostClipboard>(host_->GetClipboard());
    uiOptions.packaged = std::make_shared<Common::FolderResourceSource>(PackagedFolder());
    ui_ = std::make_unique<UI::AppUI>(world, std::move(uiOptions));
    o.loading = &ui_->Loading();
    o.menu = &ui_->Menu();
    o.urls = &ui_->Urls();
    o.texts = &ui_->Texts();
}

void AppRun::MakeStage(AppSession& s) {
    GameStage::Options stageOptions;
    stageOptions.width = width_;
    stageOptions.height = height_;
    stageOptions.contentView = ui_->Game();
    stageOptions.textBoxRect = GameTextBoxX(ui_->Game());
    stageOptions.isPointerOverUI = [world = &s.World()] { return Platform::UI::EventSystem::PointerOverUI(*world); };
    stageOptions.http = s.SharedHttp();
    stageOptions.endsFrame = false;  // the interface draws after the stage and ends the frame
    // The story plays in the session's context, where the interface was made.
    stageOptions.story = s.Story();
    try {
        stage_ = GameStage::Create(s.World(), *device_, stageOptions);
    } catch (const std::logic_error& fault) {
        // A wiring fault: the session is made all the same, so that the run ends in order.
        stageFault_ = fault.what();
    }
}

// The game screen, the products and the frame tasks, the shop's host, and every advert on the
// desktop's placeholder networks, drawn on the interface's ad screen (each network on while
// its ids are configured).
void AppRun::MakeAds(AppSession& s, AppFlowServices& services) {
    Platform::Logger& log = s.World().Log();
    play_.screen = std::make_unique<GameViewScreen>(ui_->Game());
    play_.products = std::make_unique<ServerClientProducts>(s.Client());
    play_.tasks = std::make_unique<Commerce::RunnerFrameTasks>(log, s.World());
    play_.commerceHost = std::make_unique<FlowCommerceHost>(ui_->Texts(), s.Analytics(), log);
    Platform::AdNetworks networks;
    networks.video = std::make_shared<Platform::PlaceholderVideoAdNetwork>(*play_.tasks, ui_->AdScreen());
    networks.offerWall = std::make_shared<Platform::PlaceholderOfferWallNetwork>(*play_.tasks, log, ui_->AdScreen());
    networks.interstitial = std::make_shared<Platform::PlaceholderInterstitialNetwork>(*play_.tasks, ui_->AdScreen());
    play_.ads = Platform::AdsService::Create(s.Identity().Uuid(), ProtectedConstants::AdIds(), networks, *play_.tasks,
                                             CrashNote);
    // A later chapter start shows the segmented interstitial when one is ready.
    services.interstitialReady = [&play = play_] {
        return play.ads->IsReady(Platform::AdSource::SegmentedInterstitial);
    };
    services.showInterstitial = [&play = play_](std::function<void()> closed) {
        play.ads->Show(Platform::AdSource::SegmentedInterstitial, closed, closed);
    };
}

// The shop, the mini-games (the jackpot is the one) and the rewards of adverts and offers.
void AppRun::MakeShopAndRewards(AppSession& s) {
    Platform::Logger& log = s.World().Log();
    play_.shop = std::make_unique<Commerce::DesktopShop>(
        Commerce::DesktopShopParts{s.Client(), ui_->Shop(), ui_->Indicator(), *play_.commerceHost, play_.ads.get(),
                                   *play_.tasks, log, s.Paths().persistentData});
    play_.minigames = std::make_unique<MinigameRegistry>(log);
    std::string jackpotError;
    UI::JackpotScreenOptions jackpot;
    jackpot.audio = StoryAudioOutput(*s.Story(), s.World()).get();  // the session's output outlives every screen
    play_.jackpot = UI::CreateJackpot(s.World(), *play_.minigames, std::move(jackpot), &jackpotError);
    if (!play_.jackpot) log.Error("no jackpot: " + jackpotError);
    play_.rewards = std::make_unique<Commerce::AdRewardFlow>(
        Commerce::AdRewardFlow::Parts{*play_.ads, play_.shop->Server(), *play_.minigames, ui_->Shop(), ui_->Indicator(),
                                      play_.engine, *play_.commerceHost, *play_.tasks, s.World().Clock(), log});
    ui_->Controller().OnEarnPoints = [&play = play_] { play.rewards->OnOfferWall(); };
}

void AppRun::BindFlowServices(AppSession& s, AppFlowServices& services) {
    services.notifications = desktop_.notifications.get();
    services.minigames = play_.minigames.get();
    services.crashNote = CrashNote;
    services.onLogin = [&s] { Player::UI::CrashReportMetadata::SetUserID(s.Client().UserId()); };
    OpenDramaOptions drama;
    drama.cacheRoot = s.Paths().persistentData / "data";
    drama.legacyCacheRoot = s.Paths().cache / "app" / "assets";
    drama.provider.world = &s.World();
    // The rewards are wired on the menu with the login's bonus, as the drama opens.
    services.openDrama = [step = MakeOpenDramaStep(s.Client(), std::move(drama)), &play = play_](
                             const LoginResult& login, std::function<void(OpenedDrama)> onOpened,
                             std::function<void(std::string)> onFailure) {
        play.rewards->InitUI(Commerce::ServerCommerce::BonusOf(login.bonus));
        step(login, std::move(onOpened), std::move(onFailure));
    };
    services.setupShop = play_.shop->Step();
    services.products = play_.products.get();
    services.gameScreen = play_.screen.get();
}

// The server session with its hooks above, started.
std::optional<int> AppRun::StartSession() {
    std::string error;
    app_ = AppSession::Create(SessionOptions(), &error);
    if (!app_) return Stop(error, kExitFailure);
    if (!stageFault_.empty()) {
        TearDown();
        return Stop(stageFault_, kExitFailure);
    }
    app_->World().Log().Info("host: " + host_->VideoDriver() + (host_->Headless() ? " (headless)" : "") + ", " +
                             std::to_string(width_) + "x" + std::to_string(height_) + ", " + host_->Renderer());
    play_.commerceHost->SetFlow(&app_->Flow());
    app_->Start();
    return std::nullopt;
}

// The host's frame loop, until the reader quits, the frame limit is reached or the script
// ends; the screenshots it took are listed on `out`.
Platform::RunResult AppRun::RunFrames() {
    AppScriptTarget target(*ui_, app_->World());
    Platform::RunOptions run;
    run.scriptTarget = &target;
    run.screenshotDir = options_.screenshotDir;
    run.stopWhenScriptEnds = !script_.Empty();
    run.maxFrames = options_.frames.value_or(host_->Headless() ? AppRunOptions::kHeadlessFrames : 0);
    run.draw = [this](const Platform::FrameInfo& frame) {
        stage_->Draw(frame.width, frame.height);
        ui_->Draw(frame.width, frame.height);
    };
    run.keepLastFrame = !options_.screenshotDir.empty();
    run.script = script_.Empty() ? nullptr : &script_;
    Platform::RunResult result = host_->Run(app_->World(), run);
    for (const std::string& shot : result.screenshots) out_ << shot << "\n";
    return result;
}

// A headless or scripted run that ends on an error screen did not do what it was run for: the
// line naming the screen, and the server that did not answer and why when that was the cause.
std::optional<std::string> AppRun::EndedOnErrorScreen() const {
    if (!host_->Headless() && script_.Empty()) return std::nullopt;
    const std::optional<std::string> errorScreen = ui_->ShownErrorScreen();
    if (!errorScreen) return std::nullopt;
    const std::string serverFailure = app_->LastServerFailure();
    return "the run ended on an error screen: \"" + *errorScreen + "\"" +
           (serverFailure.empty() ? std::string() : " (" + serverFailure + ")");
}

// How the frames ended: interrupted by a signal, a failed script step, or an error screen.
int AppRun::EndStatus(const Platform::RunResult& result) {
    const std::optional<std::string> endedOn = EndedOnErrorScreen();
    if (result.interruptedBy != 0) {
        return Stop(InterruptedLine(result.interruptedBy) +
                        (!script_.Empty() && !result.scriptEnded ? " before the script ended" : ""),
                    InterruptedStatus(result.interruptedBy));
    }
    if (!result.scriptFailure.empty()) {
        // One line: the script's file and line and what failed, or the error screen the run
        // ended on (the cause) and the step it stopped.
        std::string failure = result.scriptFailure;
        if (failure.rfind("script line ", 0) == 0) failure = options_.inputFile + " line " + failure.substr(12);
        return endedOn ? Stop(*endedOn + "; the script stopped at " + failure, kExitErrorScreen)
                       : Stop(failure, kExitScriptFailed);
    }
    if (endedOn) return Stop(*endedOn, kExitErrorScreen);
    return kExitOk;
}

// The last frame ("last.png", or "failure.png" after a failed script step) where screenshots
// go; a run whose last screenshot cannot be written fails.
int AppRun::SaveLastScreenshot(const Platform::RunResult& result, int status) {
    if (options_.screenshotDir.empty() || result.frames <= 0) return status;
    const char* name = result.scriptFailure.empty() ? "last.png" : "failure.png";
    const std::string path = (std::filesystem::path(options_.screenshotDir) / name).string();
    if (std::string shot = host_->SaveScreenshot(path); !shot.empty())
        return Stop(shot, status == kExitOk ? kExitFailure : status);
    out_ << path << "\n";
    return status;
}

// The flow goes first (its play controller lets go of the game screen), then the parts bound
// into it and the interface, and the world (in the session) last, since the stage and the
// interface remove their objects from it.
void AppRun::TearDown() {
    stage_.reset();
    app_->EndFlow();
    play_.Reset();
    ui_.reset();
    app_.reset();
    desktop_.Reset();
}

}  // namespace

int RunApp(const AppRunOptions& options, std::ostream& out, std::ostream& err) {
    AppRun run(options, out, err);
    if (std::optional<int> stopped = run.ReadCommandLineFiles()) return *stopped;
    if (std::optional<int> stopped = run.OpenWindow()) return *stopped;
    if (std::optional<int> stopped = run.StartSession()) return *stopped;
    const Platform::RunResult result = run.RunFrames();
    const int status = run.SaveLastScreenshot(result, run.EndStatus(result));
    run.TearDown();
    return status;
}

}  // namespace Taleweave::App
