// taleweave: parses the command line and runs the whole app (app_runtime), or one stored scene
// and chapter from a folder in the host with a world of its own.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/flow/server/service_config.h"
#include "apps/taleweave/app_runtime.h"
#include "apps/taleweave/app_session.h"
#include "apps/taleweave/content_scene.h"
#include "apps/taleweave/options.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/render/render_device.h"
#include "platform/services/build_info.h"

namespace {

using Taleweave::App::kExitFailure;
using Taleweave::App::kExitOk;
using Taleweave::App::kExitUsage;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "taleweave: %s\n", message.c_str());
    if (code == kExitUsage) {
        std::fprintf(stderr, "Try 'taleweave --help'.\n");
    }
    return code;
}

// Makes the screenshot folder `dir` when it is missing; why it cannot be, with the system's
// reason, or empty.
std::string ScreenshotFolderProblem(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!error && std::filesystem::is_directory(dir, error)) return {};
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    return "cannot create the screenshot folder " + dir + ": " + std::strerror(error.value());
}

// The checks every mode shares, before anything is built: a bad command line (status 2) or a
// folder the run cannot use (status 1). The script, when one is named, is loaded into `script`.
std::optional<int> CheckCommandLine(const Taleweave::App::CommandLineOptions& options,
                                    Taleweave::Platform::InputScript& script) {
    using namespace Taleweave;
    if (!options.dataDir.empty()) {
        std::error_code error;
        if (std::filesystem::exists(options.dataDir, error) && !std::filesystem::is_directory(options.dataDir, error)) {
            return Fail(kExitUsage, "--data-dir names " + options.dataDir + ", which is not a folder");
        }
    }
    // A script that cannot be read is a bad command line in every mode, found before anything
    // else is looked at.
    if (!options.inputFile.empty()) {
        auto read = Platform::InputScript::Load(options.inputFile);
        if (!read) return Fail(kExitUsage, read.error());
        script = std::move(*read);
    }
    if (!options.screenshotDir.empty()) {
        if (std::string problem = ScreenshotFolderProblem(options.screenshotDir); !problem.empty()) {
            return Fail(kExitFailure, problem);
        }
    }
    return std::nullopt;
}

// Without --server the service configuration must name a server: else one line says how to
// start one (status 2), after the keys it holds that the app does not know.
std::optional<int> CheckConfiguredServer(const Taleweave::App::CommandLineOptions& options) {
    using namespace Taleweave;
    const Platform::AppPaths paths = App::SessionPaths(options.dataDir);
    const std::filesystem::path file = App::ServiceConfigPath(paths.config);
    const bool named = file != paths.config / std::string(App::kServiceConfigFileName);
    const Common::Result<App::ServiceConfig> config = App::LoadServiceConfig(file, named);
    if (!config) {
        return Fail(kExitFailure, config.error());
    }
    if (config->serverNamed) return std::nullopt;
    // A misspelt key may be why no server is named: the keys the app does not know come first.
    App::WarnOfUnknownServiceKeys(*config, file, Platform::ProcessLog());
    std::error_code error;
    const std::string what = std::filesystem::exists(file, error)
                                 ? file.string() + " names none"
                                 : "there is no service configuration " + file.string();
    std::fprintf(stderr,
                 "taleweave: no server to run against (%s): scripts/run.sh starts the test server and the app, or "
                 "name a server with --server URL\n",
                 what.c_str());
    return kExitUsage;
}

// The whole app, against the server of --server or else the configured one.
int RunWholeApp(const Taleweave::App::CommandLineOptions& options) {
    using namespace Taleweave;
    if (options.serverUrl.empty()) {
        if (std::optional<int> status = CheckConfiguredServer(options)) return *status;
    }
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

// How a content run ended: a stop by signal, a failed script step, then the last screenshot.
int EndOfContentRun(const Taleweave::App::CommandLineOptions& options, const Taleweave::Platform::InputScript& script,
                    const Taleweave::Platform::RunResult& result, Taleweave::Platform::Host& host) {
    using namespace Taleweave;
    int status = kExitOk;
    if (result.interruptedBy != 0) {
        std::fprintf(stderr, "taleweave: %s%s\n", App::InterruptedLine(result.interruptedBy).c_str(),
                     !script.Empty() && !result.scriptEnded ? " before the script ended" : "");
        status = App::InterruptedStatus(result.interruptedBy);
    } else if (!result.scriptFailure.empty()) {
        // One line naming the script's file, the line and what failed.
        std::string failure = result.scriptFailure;
        if (failure.rfind("script line ", 0) == 0) failure = options.inputFile + " line " + failure.substr(12);
        std::fprintf(stderr, "taleweave: %s\n", failure.c_str());
        status = App::kExitScriptFailed;
    }
    if (!options.screenshotDir.empty() && result.frames > 0) {
        std::string name = "failure.png";
        if (result.scriptFailure.empty()) {
            char numbered[32];
            std::snprintf(numbered, sizeof(numbered), "frame-%06lld.png", static_cast<long long>(result.frames));
            name = numbered;
        }
        const std::string path = (std::filesystem::path(options.screenshotDir) / name).string();
        if (std::string error = host.SaveScreenshot(path); !error.empty()) {
            Fail(kExitFailure, error);
            return status == kExitOk ? kExitFailure : status;
        }
        std::printf("%s\n", path.c_str());
    } else if (!options.screenshotDir.empty() && status == kExitOk) {
        return Fail(kExitFailure, "no frame was drawn, so there is no screenshot");
    }
    return status;
}

// One stored scene and chapter from the --content folder, in a host and world of its own.
int RunContentFolder(const Taleweave::App::CommandLineOptions& options,
                     const Taleweave::Platform::InputScript& script) {
    using namespace Taleweave;
    // The content is read before any window opens, so that a bad folder fails at once.
    Common::Result<App::ContentScene::Content> read = App::ContentScene::Read(options.contentDir);
    if (!read) {
        return Fail(kExitFailure, read.error());
    }
    const App::ContentScene::Content content = std::move(*read);

    // Everything the run writes (the video cache, say) goes under --data-dir when it is given.
    Platform::WorldOptions worldOptions;
    if (!options.dataDir.empty()) {
        Platform::AppPaths paths = App::SessionPaths(options.dataDir);
        if (std::string problem = App::DataFolderProblem(paths); !problem.empty()) {
            return Fail(kExitFailure, problem);
        }
        worldOptions.paths = std::move(paths);
    }

    // The story, made before the world so that the world's components end in it.
    const App::StoryServices::Scope storyScope;
    Platform::World world(std::move(worldOptions));
    // The frame pacing the start-up sets.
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
    App::ContentScene::Created started = App::ContentScene::Start(content, storyScope.Shared(), world, *render.device,
                                                                  host.DrawableWidth(), host.DrawableHeight());
    if (!started.scene) {
        return Fail(kExitFailure, started.error);
    }
    const std::unique_ptr<App::ContentScene> story = std::move(started.scene);

    Platform::RunOptions run;
    run.maxFrames = options.FrameLimit(host.Headless());
    run.draw = [&](const Platform::FrameInfo& frame) { story->Draw(frame.width, frame.height); };
    run.keepLastFrame = !options.screenshotDir.empty();
    run.script = script.Empty() ? nullptr : &script;
    run.screenshotDir = options.screenshotDir;
    const Platform::RunResult result = host.Run(world, run);
    for (const std::string& shot : result.screenshots) std::printf("%s\n", shot.c_str());
    return EndOfContentRun(options, script, result, host);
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
        return kExitOk;
    }
    if (options.version) {
        std::fputs((Platform::BuildInfo::VersionLine() + "\n").c_str(), stdout);
        return kExitOk;
    }
    Platform::InputScript script;
    if (std::optional<int> status = CheckCommandLine(options, script)) return *status;
    // With --content one stored scene and chapter, else the whole app.
    if (options.serverUrl.empty() && !options.contentDir.empty()) return RunContentFolder(options, script);
    return RunWholeApp(options);
}
