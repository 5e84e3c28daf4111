#include "apps/taleweave/app_runtime.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <system_error>

#include "app/ui/app_ui.h"
#include "apps/taleweave/app_session.h"
#include "apps/taleweave/game_stage.h"
#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/net/http_client.h"
#include "platform/render/render_device.h"
#include "platform/services/link_opener.h"
#include "platform/ui/event_system.h"
#include "platform/ui/font_chain.h"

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

}  // namespace

int RunApp(const AppRunOptions& options, std::ostream& out, std::ostream& err) {
    Platform::InputScript script;
    if (!options.inputFile.empty()) {
        if (std::string error = Platform::InputScript::Load(options.inputFile, script); !error.empty()) {
            err << "taleweave: " << error << "\n";
            return 1;
        }
    }
    if (!options.screenshotDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.screenshotDir, error);
        if (error || !std::filesystem::is_directory(options.screenshotDir)) {
            err << "taleweave: cannot create the screenshot folder " << options.screenshotDir << "\n";
            return 1;
        }
    }

    // The window and its GL context come first: the user interface and the stage are made
    // in the session's world and need them.
    Platform::Logger hostLog;
    Platform::HostOptions hostOptions;
    hostOptions.width = options.width;
    hostOptions.height = options.height;
    hostOptions.headless = options.headless;
    Platform::Host::Created created = Platform::Host::Create(hostOptions, &hostLog);
    if (!created.host) {
        err << "taleweave: " << created.error << "\n";
        return 1;
    }
    Platform::Host& host = *created.host;
    Platform::RenderDevice::Created render = Platform::RenderDevice::Create({}, &hostLog);
    if (!render.device) {
        err << "taleweave: " << render.error << "\n";
        return 1;
    }
    Platform::RenderDevice& device = *render.device;
    const int width = host.DrawableWidth();
    const int height = host.DrawableHeight();

    std::unique_ptr<UI::AppUI> ui;
    std::unique_ptr<GameStage> stage;
    AppSessionOptions session;
    session.serverUrl = options.serverUrl;
    session.dataDir = options.dataDir;
    session.beforeFlow = [&](AppSession& s, AppSessionOptions& o) {
        Platform::World& world = s.World();
        world.SetVSyncCount(-1);
        world.SetTargetFrameRate(30);
        world.CreateObject("network").AddComponent<NetworkPump>(s.Http(), host.Headless());
        UI::AppUIOptions uiOptions;
        // A headless run opens no outside programs.
        if (!host.Headless()) uiOptions.links = std::make_shared<Platform::DesktopLinkOpener>(std::make_shared<Platform::Logger>());
        uiOptions.font = Platform::UI::FontChain::Default(&world.Log());
        ui = std::make_unique<UI::AppUI>(world, std::move(uiOptions));
        o.loading = &ui->Loading();
        o.menu = &ui->Menu();
        o.urls = &ui->Urls();
        o.texts = &ui->Texts();
        GameStage::Options stageOptions;
        stageOptions.width = width;
        stageOptions.height = height;
        stageOptions.contentView = ui->Game();
        stageOptions.isPointerOverUI = [] { return Platform::UI::EventSystem::PointerOverUI(); };
        stage = GameStage::Create(world, device, stageOptions);
    };
    std::string error;
    std::unique_ptr<AppSession> app = AppSession::Create(std::move(session), &error);
    if (!app) {
        err << "taleweave: " << error << "\n";
        return 1;
    }
    app->World().Log().Info("host: " + host.VideoDriver() + (host.Headless() ? " (headless)" : "") + ", " +
                            std::to_string(width) + "x" + std::to_string(height) + ", " + host.Renderer());
    app->Start();

    Platform::RunOptions run;
    run.maxFrames = options.frames.value_or(host.Headless() ? AppRunOptions::kHeadlessFrames : 0);
    run.draw = [&](const Platform::FrameInfo& frame) {
        stage->Draw(frame.width, frame.height);
        ui->Draw(frame.width, frame.height);
    };
    run.keepLastFrame = !options.screenshotDir.empty();
    run.script = script.Empty() ? nullptr : &script;
    const Platform::RunResult result = host.Run(app->World(), run);
    if (!options.screenshotDir.empty() && result.frames > 0) {
        const std::string path = (std::filesystem::path(options.screenshotDir) / "last.png").string();
        if (std::string shot = host.SaveScreenshot(path); !shot.empty()) {
            err << "taleweave: " << shot << "\n";
            return 1;
        }
        out << path << "\n";
    }
    stage.reset();
    ui.reset();
    app.reset();
    return 0;
}

}  // namespace Taleweave::App
