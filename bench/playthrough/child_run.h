#pragma once
// Pieces the play-through benchmarks share: a child process run to its end with its output
// lines stamped as they arrive and its resource use, the testserver program on a free port, a
// scratch folder, and the demo's input scripts.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Taleweave::Bench {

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

// Runs `args` (args[0] a path or a name on PATH) with no display variables in its environment,
// so the app uses its offscreen driver; kills it after `limit`.
ChildRun RunChild(const std::vector<std::string>& args, std::chrono::seconds limit);

// A folder under the temporary folder, removed with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& stem);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

// The testserver program serving the demo drama on a free loopback port, its state in `dir`.
class ServerProcess {
public:
    ServerProcess(const std::string& exe, const std::filesystem::path& dir);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // "http://127.0.0.1:PORT"; empty when the server did not come up.
    const std::string& Url() const { return url_; }
    std::string Log() const { return ReadText(log_); }

private:
    pid_t pid_ = -1;
    std::filesystem::path log_;
    std::string url_;
};

// The quoted text of the first `wait text PATH "TEXT"` line of a script; empty when none.
std::string FirstWaitedText(const std::string& script);

}  // namespace Taleweave::Bench
