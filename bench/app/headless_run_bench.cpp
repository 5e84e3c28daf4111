// Headless runs of the demo drama's content scene (`taleweave --headless --content`) in a
// child process (DISPLAY unset, so the offscreen driver).
//   PeakMemory/N:  the child's peak resident set for N frames (counter "peak_rss_mb"). The
//                  frames in flight are bounded and every frame ends its draws, so 600 and
//                  6,000 frames peak the same.
//   StopOnSigterm: SIGTERM sent to a run well under way; the time until it has exited with
//                  the status of a run the signal ended (128 + SIGTERM; counter "exit_ms"),
//                  which is within a frame or two.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "apps/taleweave/options.h"
#include "bench/support/smoke.h"
#include "tools/testing/child_process.h"

namespace {

using Taleweave::Tools::Testing::ChildEnvironment;
using Taleweave::Tools::Testing::ChildProcess;

constexpr std::chrono::minutes kRunLimit{10};

// Without a display variable the app runs on the offscreen driver; its output is dropped.
ChildProcess Spawn(const std::vector<std::string>& args) { return {args, {}, ChildEnvironment::WithoutDisplay}; }

std::vector<std::string> DemoRun(long frames) {
    return {TW_TALEWEAVE_EXE, "--headless", "--content", TW_DEMO_CONTENT, "--frames", std::to_string(frames)};
}

void PeakMemory(benchmark::State& state) {
    long peakKb = 0;
    for (auto _ : state) {
        ChildProcess child = Spawn(DemoRun(state.range(0)));
        if (!child.Started() || child.Wait(kRunLimit) != 0) {
            state.SkipWithError("the headless run failed");
            return;
        }
        peakKb = child.PeakRssKb();
    }
    state.counters["peak_rss_mb"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(PeakMemory)->Arg(600)->Arg(6000)->Iterations(1)->Unit(benchmark::kSecond);

void StopOnSigterm(benchmark::State& state) {
    double exitMs = 0.0;
    for (auto _ : state) {
        ChildProcess child = Spawn(DemoRun(1000000));
        if (!child.Started()) {
            state.SkipWithError("cannot start the app");
            return;
        }
        // Some thousand frames in (a few hundred in the smoke run).
        std::this_thread::sleep_for(std::chrono::milliseconds(Taleweave::Bench::UnlessSmoke(3000, 500)));
        const auto sent = std::chrono::steady_clock::now();
        child.Signal(SIGTERM);
        if (const int status = child.Wait(kRunLimit); status != Taleweave::App::InterruptedStatus(SIGTERM)) {
            state.SkipWithError(
                ("the app did not end as a run SIGTERM stops (status " + std::to_string(status) + ")").c_str());
            return;
        }
        exitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
    }
    state.counters["exit_ms"] = exitMs;
}
BENCHMARK(StopOnSigterm)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
