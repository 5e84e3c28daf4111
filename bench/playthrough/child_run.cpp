/*
 * Starts programs through Spawn and either runs one to its end or keeps one alive as a server.
 * RunChild reads the child's output from a pipe until it closes or the limit passes, then reaps
 * the child with wait4, which also yields its exit status and resource use. ServerProcess sends
 * the output to a log file, polls that file for the address the server prints, and ends the server
 * in its destructor. Failures to start are not thrown by either: they show as `started` left false
 * or an empty address.
 */
#include "bench/playthrough/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <span>
#include <sstream>
#include <thread>

#include "common/file_io.h"

extern char** environ;

namespace Taleweave::Bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Joins the two fields of a timeval: 2 s and 500000 us give 2500.0 ms.
double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; }

std::vector<std::string> EnvironmentWithoutDisplay() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // rfind from position 0 is a prefix test, and the "=" keeps longer names: "DISPLAY=:0" is
        // dropped, "DISPLAY_MODE=1" stays.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
        if (entry.rfind("TW_SERVICE_CONFIG=", 0) == 0) continue;
        env.push_back(entry);
    }
    return env;
}

// Spawns `args` with its output on `outFd` (standard output and error both).
pid_t Spawn(const std::vector<std::string>& args, int outFd) {
    // argv points into these strings, so the copy must stay alive and unchanged until the spawn
    // returns.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = EnvironmentWithoutDisplay();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 leaves the copies on 1 and 2 open across exec, even where outFd itself is
    // close-on-exec.
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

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

ChildRun RunChild(const std::vector<std::string>& args, std::chrono::seconds limit) {
    ChildRun run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return run;
    const Clock::time_point start = Clock::now();
    // The parent's write end is closed straight after the spawn; while it stayed open, read could
    // never report the end of the output.
    const pid_t pid = Spawn(args, fds[1]);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return run;
    }
    run.started = true;

    // Lines are stamped when they arrive; the child's end closes the pipe.
    std::string partial;
    char buffer[8192];
    const Clock::time_point end = start + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd wait{fds[0], POLLIN, 0};
        // A timeout or an interrupting signal goes round again, and the deadline check above
        // decides whether to stop.
        if (::poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        // One stamp serves the whole read: "a\nb\nc" gives lines a and b the same time and leaves
        // c in `partial` until its newline comes.
        const double now = MsSince(start);
        partial.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t newline = partial.find('\n'); newline != std::string::npos; newline = partial.find('\n')) {
            run.lines.push_back({now, partial.substr(0, newline)});
            partial.erase(0, newline + 1);
        }
    }
    ::close(fds[0]);
    if (!partial.empty()) run.lines.push_back({MsSince(start), partial});

    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) == pid) {
        // Taken after the reaping, so it includes whatever the child does after closing its
        // output.
        run.wallMs = MsSince(start);
        run.cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
        // Linux reports ru_maxrss in kilobytes already.
        run.peakRssKb = usage.ru_maxrss;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

// The process id separates concurrent processes only; within one process each live object needs
// its own stem, as a second one would empty the first's folder.
ScratchDir::ScratchDir(const std::string& stem)
    : path_(fs::temp_directory_path() / (stem + "-" + std::to_string(::getpid()))) {
    std::error_code error;
    fs::remove_all(path_, error);
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(path_, error);
}

std::string ReadText(const fs::path& path) {
    const auto bytes = Common::ReadWholeFile(path, 64u << 20);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void WriteText(const fs::path& path, const std::string& text) {
    Common::WriteWholeFileDurable(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

ServerProcess::ServerProcess(const std::string& exe, const fs::path& dir) : log_(dir / "server.log") {
    const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return;
    pid_ = Spawn({exe, "--port", "0", "--quiet", "--state", (dir / "server-state.json").string()}, out);
    ::close(out);
    if (pid_ < 0) return;
    const std::string marker = "listening on ";
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
        const std::string log = Log();
        const std::size_t at = log.find(marker);
        // The address counts only once its newline is there, since a poll may catch the line half
        // written, with the port cut short.
        const std::size_t newline = at == std::string::npos ? at : log.find('\n', at);
        if (newline != std::string::npos) {
            url_ = log.substr(at + marker.size(), newline - at - marker.size());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ServerProcess::~ServerProcess() {
    // Without this guard, a pid of -1 would make kill signal every process the caller may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::string FirstWaitedText(const std::string& script) {
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("wait text ", 0) != 0) continue;
        const std::size_t open = line.find('"');
        // For `wait text A "Hi"` open is 12 and close 15, so two characters are taken; a line
        // lacking either quote is passed over.
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos) return line.substr(open + 1, close - open - 1);
    }
    return {};
}

}  // namespace Taleweave::Bench
