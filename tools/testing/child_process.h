#pragma once
// Programs of the tree (the app, the test server, the content tool) and system tools run as
// child processes by the end-to-end tests and the benchmarks: one started in the background
// with its output in a file (stopped by a signal or waited for, with its peak memory), one run
// to its end with its output and error apart, one run to its end with its output lines stamped
// as they arrive, and the test server program on a free loopback port. A child's standard
// input is /dev/null. POSIX only.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Taleweave::Tools::Testing {

// What is left of the time CTest gives this test program, less a margin for its failure
// messages and its clean-up: tw_test hands each test its limit in TW_TEST_TIMEOUT (seconds,
// from the program's start). Unbounded in a program run without it (by hand, a benchmark).
// The waits below never wait past it, so that a test that runs out of time fails with its
// own message and its child's log rather than being killed by CTest without either.
std::chrono::milliseconds TestTimeLeft();
// The shorter of `limit` and TestTimeLeft().
std::chrono::milliseconds WithinTestTime(std::chrono::milliseconds limit);

// The environment a child gets.
enum class ChildEnvironment {
    Inherited,
    // Without DISPLAY, WAYLAND_DISPLAY and TW_SERVICE_CONFIG: the app runs on its offscreen
    // driver with the loopback service defaults.
    WithoutDisplay,
};

// A child started in the background: `args` (args[0] a path or a name on PATH) with its
// standard output and error in the file `log` (made anew; empty: /dev/null). Stopped with
// SIGTERM (and waited for) when the object goes.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> args, std::filesystem::path log,
                 ChildEnvironment environment = ChildEnvironment::Inherited);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return started_; }
    // Whether the signal was delivered (false once the child has been waited for).
    bool Signal(int signal) const;
    // Sends the signal and waits (up to 30 s) for the end; the exit code as Wait gives it.
    int Stop(int signal);
    // Waits up to `limit` (and within the test's time) for the child to end by itself and
    // kills it after that: its exit code, or -1 when it was killed by a signal or never
    // started.
    int Wait(std::chrono::milliseconds limit);
    // After the end: whether the child exited by itself (not by a signal), and its peak
    // resident set in kB.
    bool Exited() const { return exited_; }
    long PeakRssKb() const { return peakRssKb_; }
    // What the child wrote so far (empty without a log file).
    std::string Log() const;

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    bool started_ = false;
    bool exited_ = false;
    long peakRssKb_ = 0;
};

// A child run to its end (killed when the test's time runs out) with its standard output and
// error in files of `folder`.
struct ChildOutcome {
    int exitCode = -1;  // -1 when killed by a signal or not started
    std::string out;
    std::string err;
};
ChildOutcome RunToEnd(std::vector<std::string> args, const std::filesystem::path& folder);

// One line of a child's standard output or error, with the time it arrived (from the start).
struct StampedLine {
    double ms = 0.0;
    std::string text;
};

struct ChildRun {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;    // -1 when killed by a signal or not started
    double wallMs = 0.0;  // from the spawn to the end
    double cpuMs = 0.0;   // user and system time of the child
    long peakRssKb = 0;
    std::vector<StampedLine> lines;

    bool Ok() const { return started && !timedOut && exitCode == 0; }
    // The arrival of the first line holding `part`; a negative value when there is none.
    double FirstLineMs(const std::string& part) const;
    // The output as text, for error messages.
    std::string Output() const;
};

// Runs `args` to its end with its output and error read as they come, killed after `limit`
// (or when the test's time runs out).
ChildRun RunChild(const std::vector<std::string>& args, std::chrono::seconds limit,
                  ChildEnvironment environment = ChildEnvironment::WithoutDisplay);

// The testserver program (`exe`) on a free loopback port with the further `args`, its output
// in `log`; stopped when the object goes.
class ServerProcess {
public:
    ServerProcess(const std::string& exe, const std::vector<std::string>& args, const std::filesystem::path& log,
                  ChildEnvironment environment = ChildEnvironment::Inherited);
    // Quiet, with its state ("server-state.json") and log ("server.log") in `folder`, without
    // the display variables: the benchmarks' server.
    ServerProcess(const std::string& exe, const std::filesystem::path& folder);

    bool Started() const { return process_.Started(); }
    // "http://127.0.0.1:PORT" from the program's first line (awaited up to 20 s); empty when
    // the server did not come up.
    const std::string& Url() const { return url_; }
    std::string Log() const { return process_.Log(); }

private:
    ChildProcess process_;
    std::string url_;
};

}  // namespace Taleweave::Tools::Testing
