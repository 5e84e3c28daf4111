// taleweave: parses the command line and runs the host with the world.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "apps/taleweave/app_runtime.h"
#include "apps/taleweave/content_scene.h"
#include "apps/taleweave/options.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/render/render_device.h"
#include "platform/render/sprite_test_scene.h"
#include "platform/services/build_info.h"

namespace {

using Taleweave::App::kExitFailure;
using Taleweave::App::kExitUsage;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "taleweave: %s\n", message.c_str());
    if (code == kExitUsage) {
        std::fprintf(stderr, "Try 'taleweave --help'.\n");
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace Taleweave;
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const Common::Result<App::CommandLineOptions> parsed = App::ParseCommandLine(args);
    if (!parsed) {
        return Fail(kExitUsage, parsed.error());
    }
    const App::CommandLineOptions& options = *parsed;
    if (options.help) {
        std::fputs(App::HelpText("taleweave").c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs((Platform::BuildInfo::VersionLine() + "\n").c_str(), stdout);
        return 0;
    }
    if (!options.dataDir.empty()) {
        std::error_code error;
        if (std::filesystem::exists(options.dataDir, error) && !std::filesystem::is_directory(options.dataDir, error)) {
            return Fail(kExitUsage, "--data-dir names " + options.dataDir + ", which is not a folder");
        }
    }
    if (!options.serverUrl.empty()) {
        App::AppRunOptions run;
        run.serverUrl = options.serverUrl;
        run.dataDir = options.dataDir;
        run.headless = options.headless;
        run.width = options.width;
        run.height = options.height;
        run.frames = options.frames;
        run.inputFile = options.inputFile;
        run.screenshotDir = options.screenshotDir;
        return App::RunApp(run, std::cout, std::cerr);
    }

    Platform::InputScript script;
    if (!options.inputFile.empty()) {
        if (std::string error = Platform::InputScript::Load(options.inputFile, script); !error.empty()) {
            return Fail(kExitUsage, error);
        }
    }
    if (!options.screenshotDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.screenshotDir, error);
        if (error || !std::filesystem::is_directory(options.screenshotDir)) {
            return Fail(kExitFailure, "cannot create the screenshot folder " + options.screenshotDir +
                                          (error ? ": " + error.message() : std::string()));
        }
    }

    // The content is read before any window opens, so that a bad folder fails at once.
    App::ContentScene::Content content;
    if (!options.contentDir.empty()) {
        Common::Result<App::ContentScene::Content> read = App::ContentScene::Read(options.contentDir);
        if (!read) {
            return Fail(kExitFailure, read.error());
        }
        content = std::move(*read);
    }

    Platform::World world;
    // The frame pacing the start-up sets; here until the start-up flow runs in the world.
    world.SetVSyncCount(-1);
    world.SetTargetFrameRate(30);

    Platform::HostOptions hostOptions;
    hostOptions.width = options.width;
    hostOptions.height = options.height;
    hostOptions.headless = options.headless;
    Platform::Host::Created created = Platform::Host::Create(hostOptions, &world.Log());
    if (!created.host) {
        return Fail(kExitFailure, created.error);
    }
    Platform::Host& host = *created.host;
    world.Log().Info("host: " + host.VideoDriver() + (host.Headless() ? " (headless)" : "") + ", " +
                     std::to_string(host.DrawableWidth()) + "x" + std::to_string(host.DrawableHeight()) + ", " +
                     host.Renderer());

    // Made after the host and so destroyed before it, while the GL context is still there.
    Platform::RenderDevice::Created render = Platform::RenderDevice::Create({}, &world.Log());
    if (!render.device) {
        return Fail(kExitFailure, render.error);
    }
    // With content, its stored scene plays; else the renderer's test picture shows that the
    // frame loop runs.
    std::unique_ptr<App::ContentScene> story;
    std::unique_ptr<Platform::SpriteTestScene> testScene;
    if (!options.contentDir.empty()) {
        App::ContentScene::Created started =
            App::ContentScene::Start(content, world, *render.device, host.DrawableWidth(), host.DrawableHeight());
        if (!started.scene) {
            return Fail(kExitFailure, started.error);
        }
        story = std::move(started.scene);
    } else {
        testScene = Platform::SpriteTestScene::Create(*render.device);
        if (!testScene) {
            return Fail(kExitFailure, "the test scene could not be made");
        }
    }

    Platform::RunOptions run;
    run.maxFrames = options.FrameLimit(host.Headless());
    run.draw = [&](const Platform::FrameInfo& frame) {
        if (story) {
            story->Draw(frame.width, frame.height);
        } else {
            testScene->Draw(frame.time, frame.width, frame.height);
        }
    };
    run.keepLastFrame = !options.screenshotDir.empty();
    run.script = script.Empty() ? nullptr : &script;
    const Platform::RunResult result = host.Run(world, run);

    if (!options.screenshotDir.empty()) {
        if (result.frames == 0) {
            return Fail(kExitFailure, "no frame was drawn, so there is no screenshot");
        }
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%06lld.png", static_cast<long long>(result.frames));
        const std::string path = (std::filesystem::path(options.screenshotDir) / name).string();
        if (std::string error = host.SaveScreenshot(path); !error.empty()) {
            return Fail(kExitFailure, error);
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
