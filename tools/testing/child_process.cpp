/*
 * Starts child programs with posix_spawnp and gathers their exit code, output and resource use.
 * Spawn sets up descriptors 0 to 2 and the environment for the background child, the run to the
 * end and the stamped run alike. The first two keep output in files and wait through WaitOrKill,
 * while RunChild reads a pipe until it closes and then reaps the child itself. Waits are cut to
 * the time left to the test program, counted from kProgramStart. ServerProcess finds its address
 * by polling the log of the child it holds.
 */
#include "tools/testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <utility>

#include "tools/testing/scratch_dir.h"

extern char** environ;

namespace Taleweave::Tools::Testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Set during static initialisation, so the time spent counts from before main. The steady clock
// keeps it free of wall clock changes.
const Clock::time_point kProgramStart = Clock::now();
constexpr std::chrono::seconds kTestTimeMargin{10};

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A timeval of 1 s and 250000 us gives 1250.0.
double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; }

std::vector<std::string> Environment(ChildEnvironment kind) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // rfind at position 0 is a prefix test, and the "=" keeps longer names that merely begin
        // alike.
        if (kind == ChildEnvironment::WithoutDisplay &&
            (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
             entry.rfind("TW_SERVICE_CONFIG=", 0) == 0)) {
            continue;
        }
        env.push_back(entry);
    }
    return env;
}

// Where a child's standard output and error go: files (made anew) or a descriptor.
struct Output {
    fs::path out;  // empty: /dev/null, unless outFd is set
    fs::path err;  // empty: the same as the output
    int outFd;     // -1: none
};

// Spawns `args` with its standard input on /dev/null; the child's id, or -1.
pid_t Spawn(std::vector<std::string> args, const Output& output, ChildEnvironment environment) {
    if (args.empty()) return -1;
    // The pointers lead into the strings of `args` and `env`, so neither vector may change before
    // the spawn returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = Environment(environment);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out = output.out.empty() ? std::string("/dev/null") : output.out.string();
    const std::string err = output.err.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they are added: descriptor 1 must be in
    // place before 2 is copied from it.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output.outFd >= 0) {
        // The copy made by dup2 does not carry close-on-exec, so it survives the exec although the
        // pipe's own ends do not.
        posix_spawn_file_actions_adddup2(&actions, output.outFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (!err.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else {
        // Sharing one open file, and so one offset, lets output and error follow each other
        // instead of overwriting each other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = -1;
    // Failure comes back as the return value, and `pid` is then unspecified, hence the reset to
    // -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child `pid` to end, up to `limit` (none: milliseconds::max()), and kills it
// after that; its status.
int WaitOrKill(pid_t pid, std::chrono::milliseconds limit, rusage& usage) {
    int status = 0;
    // Handled apart because adding milliseconds::max() to the clock's time would overflow.
    if (limit == std::chrono::milliseconds::max()) {
        ::wait4(pid, &status, 0, &usage);
        return status;
    }
    const auto end = Clock::now() + limit;
    // WNOHANG gives 0 while the child still runs. Since this comes before the deadline check, a
    // child that has already ended keeps its real status even with a limit of zero.
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        // After SIGKILL the blocking wait4 reaps the child, so no zombie stays and the status
        // tells of the signal.
        if (Clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status;
}

}  // namespace

std::chrono::milliseconds TestTimeLeft() {
    // Read once. A value that is unset, not a number or not positive means no limit; 60 gives 50 s
    // after the margin.
    static const std::chrono::milliseconds kLimit = [] {
        const char* text = std::getenv("TW_TEST_TIMEOUT");
        const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
        return seconds > 0 ? std::chrono::milliseconds(std::chrono::seconds(seconds) - kTestTimeMargin)
                           : std::chrono::milliseconds::max();
    }();
    // Returned untouched, since WaitOrKill recognises "no limit" by equality with max().
    if (kLimit == std::chrono::milliseconds::max()) return kLimit;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kProgramStart);
    // With a limit of 50 s and 12 s spent, 38 s are left; an overrun, or a limit below the margin,
    // gives 0.
    return std::max(std::chrono::milliseconds(0), kLimit - spent);
}

std::chrono::milliseconds WithinTestTime(std::chrono::milliseconds limit) { return std::min(limit, TestTimeLeft()); }

// ---- ChildProcess ----

ChildProcess::ChildProcess(std::vector<std::string> args, fs::path log, ChildEnvironment environment)
    : log_(std::move(log)) {
    pid_ = Spawn(std::move(args), {.out = log_, .err = {}, .outFd = -1}, environment);
    // Kept apart from pid_, which Wait resets, so Started() stays true after the end.
    started_ = pid_ > 0;
}

// Returns at once when the child has been waited for, as pid_ is then -1.
ChildProcess::~ChildProcess() { Stop(SIGTERM); }

// The check on pid_ matters: kill with -1 would signal every process the caller may signal.
bool ChildProcess::Signal(int signal) const { return pid_ > 0 && ::kill(pid_, signal) == 0; }

int ChildProcess::Stop(int signal) {
    if (pid_ <= 0) return -1;
    Signal(signal);
    return Wait(std::chrono::seconds(30));
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    rusage usage{};
    const int status = WaitOrKill(pid_, WithinTestTime(limit), usage);
    // The child is reaped and the system may reuse its id, so later signals must not go there.
    pid_ = -1;
    peakRssKb_ = usage.ru_maxrss;
    exited_ = WIFEXITED(status);
    return exited_ ? WEXITSTATUS(status) : -1;
}

std::string ChildProcess::Log() const { return log_.empty() ? std::string() : ReadText(log_); }

// ---- RunToEnd ----

ChildOutcome RunToEnd(std::vector<std::string> args, const fs::path& folder) {
    const fs::path out = folder / "stdout.txt";
    const fs::path err = folder / "stderr.txt";
    ChildOutcome outcome;
    // The two files are created by the spawn, but `folder` has to exist.
    const pid_t pid = Spawn(std::move(args), {.out = out, .err = err, .outFd = -1}, ChildEnvironment::Inherited);
    if (pid <= 0) return outcome;
    rusage usage{};
    const int status = WaitOrKill(pid, TestTimeLeft(), usage);
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    outcome.out = ReadText(out);
    outcome.err = ReadText(err);
    return outcome;
}

// ---- RunChild ----

double ChildRun::FirstLineMs(const std::string& part) const {
    for (const StampedLine& line : lines) {
        if (line.text.find(part) != std::string::npos) return line.ms;
    }
    return -1.0;
}

std::string ChildRun::Output() const {
    std::string out;
    for (const StampedLine& line : lines) out += line.text + "\n";
    return out;
}

ChildRun RunChild(const std::vector<std::string>& args, std::chrono::seconds limit, ChildEnvironment environment) {
    ChildRun run;
    int fds[2];
    // Close-on-exec keeps the pipe's ends out of children; this child gets just the copies on
    // descriptors 1 and 2.
    if (::pipe2(fds, O_CLOEXEC) != 0) return run;
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn(args, {.out = {}, .err = {}, .outFd = fds[1]}, environment);
    ::close(fds[1]);
    // The parent's write end is closed by now; while it was open, read could never report the end
    // of the output.
    if (pid < 0) {
        ::close(fds[0]);
        return run;
    }
    run.started = true;

    // Lines are stamped when they arrive; the child's end closes the pipe.
    std::string partial;
    char buffer[8192];
    const Clock::time_point end = start + WithinTestTime(limit);
    for (;;) {
        // Cut to whole milliseconds for poll, so less than one left counts as run out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd wait{fds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check.
        if (::poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        // One stamp serves all lines completed by this read: "a\nb\nc" gives a and b the same time
        // and leaves c in `partial`.
        const double now = MsSince(start);
        partial.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t newline = partial.find('\n'); newline != std::string::npos; newline = partial.find('\n')) {
            run.lines.push_back({now, partial.substr(0, newline)});
            partial.erase(0, newline + 1);
        }
    }
    ::close(fds[0]);
    // Text after the last newline, such as that of a killed child, still becomes a line.
    if (!partial.empty()) run.lines.push_back({MsSince(start), partial});

    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid) {
        run.wallMs = MsSince(start);
        run.cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
        run.peakRssKb = usage.ru_maxrss;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

// ---- ServerProcess ----

ServerProcess::ServerProcess(const std::string& exe, const std::vector<std::string>& args, const fs::path& log,
                             ChildEnvironment environment)
    : process_(
          [&] {
              // Port 0 lets the system pick a free port, which the log then tells.
              std::vector<std::string> all{exe, "--port", "0"};
              all.insert(all.end(), args.begin(), args.end());
              return all;
          }(),
          log, environment) {
    if (!process_.Started()) return;
    const std::string marker = "listening on ";
    const Clock::time_point end = Clock::now() + WithinTestTime(std::chrono::seconds(20));
    while (Clock::now() < end) {
        const std::string text = Log();
        const std::size_t at = text.find(marker);
        // Waiting for the newline avoids taking an address whose port is only half written.
        const std::size_t newline = at == std::string::npos ? at : text.find('\n', at);
        if (newline != std::string::npos) {
            url_ = text.substr(at + marker.size(), newline - at - marker.size());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ServerProcess::ServerProcess(const std::string& exe, const fs::path& folder)
    : ServerProcess(exe, {"--quiet", "--state", (folder / "server-state.json").string()}, folder / "server.log",
                    ChildEnvironment::WithoutDisplay) {}

}  // namespace Taleweave::Tools::Testing
