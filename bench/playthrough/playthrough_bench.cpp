// The taleweave program against the testserver program, both as child processes, headless (no
// display variable, so the offscreen driver), driven by the demo's input scripts, with the
// platform floor beside them: tw_platform_floor, what the app's host opens and one textured
// frame read back with nothing of the app (platform_floor.cpp), run in turn with the app's
// runs so that the machine's load weighs on both alike.
//   ColdStartCached:   a second start with the drama and chapter cached and the reader named,
//                      whose script only waits for the resumed line: the wall time from the
//                      spawn to the app's "first story frame" line, written once the first frame
//                      showing the story's text box is drawn (manual time; "median_ms",
//                      "max_ms"), and the floor's time to its frame ("floor_ms") with the ratio
//                      of the medians ("floor_ratio"; goal: at most 2.5). Split at the log line
//                      of the host's start: "to_host_ms" (the process, its offscreen GL context
//                      and audio) and "host_to_frame_ms" (the login, the cached drama and
//                      chapter, the first frames up to the line's); "exit_ms" is the spawn to
//                      the app's exit with no screenshot folder (its teardown).
//   PeakMemory:        the peak resident set of the first start and of the resume start of the
//                      demo play-through ("first_start_mb", "resume_mb"), the floor's
//                      ("floor_mb") and how far the first start lies above it
//                      ("first_start_over_floor_mb"; goal: at most 80).
//   FrameCpu/N:        the first chapter's opening held for N more frames after its first line;
//                      "cpu_ms" is the child's user and system time. FrameCpuPerFrame reports
//                      the difference of the 300- and 0-frame runs divided by 300
//                      ("frame_cpu_ms"). Headless frames run back to back. Without a GPU the
//                      drawing is Mesa's software rasteriser (llvmpipe) on the CPU, its
//                      threads counted in the child's time; LP_NUM_THREADS=0 in the
//                      environment keeps it on the app's own thread.
// After the runs a table sets the two goals beside their figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/smoke.h"
#include "tools/testing/child_process.h"
#include "tools/testing/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace Taleweave::Tools::Testing;

constexpr const char* kTextBox = "GameUI/TextBox/Text";
constexpr std::chrono::seconds kRunLimit{240};

// The quoted text of the first `wait text PATH "TEXT"` line of a script; empty when none.
std::string FirstWaitedText(const std::string& script) {
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("wait text ", 0) != 0) continue;
        const std::size_t open = line.find('"');
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos) return line.substr(open + 1, close - open - 1);
    }
    return {};
}

std::string DemoScript(const char* name) { return ReadText(fs::path(TW_SOURCE_DIR) / "scripts" / "demo" / name); }

// The first start's script up to the chapter's first line (the bonus, the season, the name).
std::string UpToTheFirstLine() {
    const std::string script = DemoScript("first-start.input");
    const std::string line = FirstWaitedText(script);
    const std::size_t at = script.find("wait text ");
    return script.substr(0, at) + "wait text " + kTextBox + " \"" + line + "\"\n";
}

// The server, and a data folder after one whole first start of the demo.
struct Demo {
    ScratchDir dir{"tw-playthrough-bench"};
    std::unique_ptr<ServerProcess> server;
    fs::path prepared;
    ChildRun firstStart;
    std::string error;
    int runs = 0;

    Demo() {
        server = std::make_unique<ServerProcess>(TW_TESTSERVER_EXE, dir.Path());
        if (server->Url().empty()) {
            error = "the test server did not start: " + server->Log();
            return;
        }
        prepared = dir.Path() / "prepared";
        firstStart = Run(DemoScript("first-start.input"), prepared);
        if (!firstStart.Ok()) error = "the first start failed:\n" + firstStart.Output();
    }

    // The app on `data` with `script`, to its end; its screenshots (the last frame's too) in
    // the scratch folder when `screenshots`.
    ChildRun Run(const std::string& script, const fs::path& data, bool screenshots = true) {
        const fs::path input = dir.Path() / ("run" + std::to_string(++runs) + ".input");
        WriteText(input, script);
        std::vector<std::string> args = {TW_TALEWEAVE_EXE, "--server", server->Url(),  "--data-dir", data.string(),
                                         "--headless",     "--input",  input.string(), "--frames",   "100000"};
        if (screenshots) {
            args.push_back("--screenshot");
            args.push_back((dir.Path() / "shots").string());
        }
        return RunChild(args, kRunLimit);
    }

    // A copy of the prepared data folder; each start may write its save, so each gets its own.
    fs::path FreshCopy() {
        const fs::path copy = dir.Path() / ("data" + std::to_string(++runs));
        fs::copy(prepared, copy, fs::copy_options::recursive);
        return copy;
    }

    void Discard(const fs::path& data) {
        std::error_code ignored;
        fs::remove_all(data, ignored);
    }
};

Demo& TheDemo() {
    static Demo demo;
    return demo;
}

std::string ResumedLine() { return FirstWaitedText(DemoScript("resume.input")); }

// The log lines written once the window (offscreen here) and its GL context are up, at the
// login's answer, when the chapter starts playing at the saved command, and once the first
// frame showing the story's text box is drawn; and the floor program's line after its frame.
constexpr const char* kHostUp = "[info] host: ";
constexpr const char* kSignedIn = "[info] signed in";
constexpr const char* kPlaying = "[info] playing chapter ";
constexpr const char* kFirstStoryFrame = "[info] first story frame: ";
constexpr const char* kFloorFrame = "tw_platform_floor: one textured";

// The platform floor run once: the time to its frame's line and its peak memory.
ChildRun RunFloor() { return RunChild({TW_PLATFORM_FLOOR_EXE}, kRunLimit); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The goals' figures of this run, for the table after the runs.
struct Goals {
    std::optional<double> startMs, floorMs;
    std::optional<double> firstStartMb, floorMb;
};
Goals& TheGoals() {
    static Goals goals;
    return goals;
}

void ColdStartCached(benchmark::State& state) {
    Demo& demo = TheDemo();
    if (!demo.error.empty()) {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    const std::string script = std::string("wait text ") + kTextBox + " \"" + ResumedLine() + "\"\n";
    std::vector<double> frames;
    std::vector<double> floors;
    std::vector<double> exits;
    std::vector<double> toHost;
    std::vector<double> fromHost;
    std::vector<double> loginToPlay;
    for (auto _ : state) {
        const ChildRun floor = RunFloor();
        const double floorMs = floor.FirstLineMs(kFloorFrame);
        if (!floor.Ok() || floorMs < 0.0) {
            state.SkipWithError(("the platform floor failed:\n" + floor.Output()).c_str());
            return;
        }
        const fs::path data = demo.FreshCopy();
        // No screenshot folder: the exit writes no picture, so that the exit's figure is the
        // teardown's.
        const ChildRun run = demo.Run(script, data, false);
        demo.Discard(data);
        const double frame = run.FirstLineMs(kFirstStoryFrame);
        if (!run.Ok() || frame < 0.0) {
            state.SkipWithError(("the cached start failed:\n" + run.Output()).c_str());
            return;
        }
        state.SetIterationTime(frame / 1000.0);
        frames.push_back(frame);
        floors.push_back(floorMs);
        exits.push_back(run.wallMs);
        const double host = run.FirstLineMs(kHostUp);
        if (host >= 0.0) {
            toHost.push_back(host);
            fromHost.push_back(frame - host);
        }
        const double signedIn = run.FirstLineMs(kSignedIn);
        const double playing = run.FirstLineMs(kPlaying);
        if (signedIn >= 0.0 && playing >= signedIn) loginToPlay.push_back(playing - signedIn);
    }
    const double median = Median(frames);
    const double floor = Median(floors);
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = *std::max_element(frames.begin(), frames.end());
    state.counters["floor_ms"] = floor;
    state.counters["floor_ratio"] = median / floor;
    state.counters["exit_ms"] = Median(exits);
    if (!fromHost.empty()) {
        state.counters["to_host_ms"] = Median(toHost);
        state.counters["host_to_frame_ms"] = Median(fromHost);
    }
    if (!loginToPlay.empty()) state.counters["login_to_play_ms"] = Median(loginToPlay);
    TheGoals().startMs = median;
    TheGoals().floorMs = floor;
}
BENCHMARK(ColdStartCached)
    ->Iterations(Taleweave::Bench::UnlessSmoke(10))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void PeakMemory(benchmark::State& state) {
    Demo& demo = TheDemo();
    if (!demo.error.empty()) {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    ChildRun resume;
    ChildRun floor;
    for (auto _ : state) {
        const fs::path data = demo.FreshCopy();
        resume = demo.Run(DemoScript("resume.input"), data);
        demo.Discard(data);
        if (!resume.Ok()) {
            state.SkipWithError(("the resume start failed:\n" + resume.Output()).c_str());
            return;
        }
        floor = RunFloor();
        if (!floor.Ok()) {
            state.SkipWithError(("the platform floor failed:\n" + floor.Output()).c_str());
            return;
        }
    }
    const double firstStartMb = static_cast<double>(demo.firstStart.peakRssKb) / 1024.0;
    const double floorMb = static_cast<double>(floor.peakRssKb) / 1024.0;
    state.counters["first_start_mb"] = firstStartMb;
    state.counters["first_start_s"] = demo.firstStart.wallMs / 1000.0;
    state.counters["resume_mb"] = static_cast<double>(resume.peakRssKb) / 1024.0;
    state.counters["resume_s"] = resume.wallMs / 1000.0;
    state.counters["floor_mb"] = floorMb;
    state.counters["first_start_over_floor_mb"] = firstStartMb - floorMb;
    TheGoals().firstStartMb = firstStartMb;
    TheGoals().floorMb = floorMb;
}
BENCHMARK(PeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

// A first start on an empty data folder up to the chapter's first line, then `extraFrames`
// more frames of its opening.
ChildRun Opening(Demo& demo, int extraFrames) {
    std::string script = UpToTheFirstLine();
    if (extraFrames > 0) script += "wait frames " + std::to_string(extraFrames) + "\n";
    const fs::path data = demo.dir.Path() / ("opening" + std::to_string(++demo.runs));
    ChildRun run = demo.Run(script, data);
    demo.Discard(data);
    return run;
}

constexpr int kHeldFrames = 300;

// Each iteration runs the opening with no extra frames and with kHeldFrames more, one after
// the other, so that the machine's load weighs on both alike.
void FrameCpu(benchmark::State& state) {
    Demo& demo = TheDemo();
    if (!demo.error.empty()) {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    std::vector<double> cpu;
    std::vector<double> wall;
    for (auto _ : state) {
        const ChildRun without = Opening(demo, 0);
        const ChildRun with = Opening(demo, kHeldFrames);
        if (!without.Ok() || !with.Ok()) {
            state.SkipWithError(("the opening run failed:\n" + (without.Ok() ? with : without).Output()).c_str());
            return;
        }
        cpu.push_back((with.cpuMs - without.cpuMs) / kHeldFrames);
        wall.push_back((with.wallMs - without.wallMs) / kHeldFrames);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    state.counters["frame_cpu_ms"] = cpu[cpu.size() / 2];
    state.counters["frame_cpu_max_ms"] = cpu.back();
    state.counters["frame_wall_ms"] = wall[wall.size() / 2];
}
BENCHMARK(FrameCpu)->Iterations(Taleweave::Bench::UnlessSmoke(3))->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The goals, as ratios of this run's figures (each "met" or "missed"; none where its
    // benchmark did not run).
    const Goals& goals = TheGoals();
    const auto verdict = [](bool met) { return met ? "met" : "missed"; };
    if (goals.startMs || goals.firstStartMb) std::printf("\nGoals, against the platform floor of this run\n");
    if (goals.startMs && goals.floorMs) {
        const double ratio = *goals.startMs / *goals.floorMs;
        std::printf(
            "  cached start to the first story frame  %7.1f ms  floor %7.1f ms  ratio %.2f  (goal <= 2.50: %s)\n",
            *goals.startMs, *goals.floorMs, ratio, verdict(ratio <= 2.5));
    }
    if (goals.firstStartMb && goals.floorMb) {
        const double over = *goals.firstStartMb - *goals.floorMb;
        std::printf(
            "  peak memory of the first start         %7.1f MB  floor %7.1f MB  over %.1f MB = %.2f of the goal  "
            "(goal <= 80 MB over: %s)\n",
            *goals.firstStartMb, *goals.floorMb, over, over / 80.0, verdict(over <= 80.0));
    }
    benchmark::Shutdown();
    return 0;
}
