// Headless runs of the demo drama's content scene (`taleweave --headless --content`) in a
// child process (DISPLAY unset, so the offscreen driver).
//   PeakMemory/N:  the child's peak resident set for N frames (counter "peak_rss_mb"). The
//                  frames in flight are bounded and every frame ends its draws, so 600 and
//                  6,000 frames peak the same.
//   StopOnSigterm: SIGTERM sent to a run well under way; the time until it has exited
//                  (counter "exit_ms"), which is within a frame or two.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
};

Child Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Without a display variable the app runs on the offscreen driver.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
        env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Waits for the child; its exit status and peak resident set in kB.
bool Wait(const Child& child, int& status, long& peakKb) {
    rusage usage{};
    if (wait4(child.pid, &status, 0, &usage) != child.pid) return false;
    peakKb = usage.ru_maxrss;
    return true;
}

std::vector<std::string> DemoRun(long frames) {
    return {TW_TALEWEAVE_EXE, "--headless", "--content", TW_DEMO_CONTENT, "--frames", std::to_string(frames)};
}

void PeakMemory(benchmark::State& state) {
    long peakKb = 0;
    for (auto _ : state) {
        const Child child = Spawn(DemoRun(state.range(0)));
        int status = 0;
        if (child.pid < 0 || !Wait(child, status, peakKb) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the headless run failed");
            return;
        }
    }
    state.counters["peak_rss_mb"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(PeakMemory)->Arg(600)->Arg(6000)->Iterations(1)->Unit(benchmark::kSecond);

void StopOnSigterm(benchmark::State& state) {
    double exitMs = 0.0;
    for (auto _ : state) {
        const Child child = Spawn(DemoRun(1000000));
        if (child.pid < 0) {
            state.SkipWithError("cannot start the app");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));  // some thousand frames in
        const auto sent = std::chrono::steady_clock::now();
        kill(child.pid, SIGTERM);
        int status = 0;
        long peakKb = 0;
        if (!Wait(child, status, peakKb) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the app did not exit cleanly on SIGTERM");
            return;
        }
        exitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
    }
    state.counters["exit_ms"] = exitMs;
}
BENCHMARK(StopOnSigterm)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
