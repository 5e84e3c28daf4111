#pragma once
// Logger: leveled plain-text log lines sent to a replaceable sink (stderr by default).
// CaptureSink records every line for tests. ProcessLog() is the one log every layer reaches
// without being handed one. Safe to use from any thread.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {

enum class LogLevel { Debug, Info, Warning, Error };

// Text of a level as written by the stderr sink: "debug", "info", "warning", "error".
std::string_view LogLevelName(LogLevel level);

// Receives finished log lines. Write may be called from several threads, one at a time.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

// Writes "[level] text" lines to stderr.
class StderrSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override;
};

// Keeps every line in memory, for tests.
class CaptureSink final : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    void Write(LogLevel level, std::string_view text) override;
    std::vector<Entry> Entries() const;
    // Number of lines at the level (or at any level when none is given) containing `part`.
    size_t Count(std::string_view part = {}) const;
    size_t Count(LogLevel level, std::string_view part = {}) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// The log. Lines below the minimum level are dropped. Never log secrets.
class Logger {
public:
    explicit Logger(std::shared_ptr<LogSink> sink = std::make_shared<StderrSink>());

    void SetSink(std::shared_ptr<LogSink> sink);
    void SetMinLevel(LogLevel level);
    LogLevel MinLevel() const;

    void Write(LogLevel level, std::string_view text);
    void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }

private:
    friend Logger& ProcessLog();
    struct Routed {};
    Logger(Routed, std::shared_ptr<LogSink> sink);

    mutable std::mutex mutex_;
    std::shared_ptr<LogSink> sink_;
    LogLevel minLevel_ = LogLevel::Debug;
    bool routed_ = false;  // the process log: hands its lines to the bound logger
};

// The process log, for code that is not handed a logger. A line goes to the logger bound last
// (by a ProcessLogBinding) that is still bound; each World binds its own log for its lifetime,
// so a line reaches the log of the world the host made, or of a test's world. While nothing is
// bound, lines go to the process log's own sink: stderr unless the host set another with
// ProcessLog().SetSink at start-up. No line is dropped for want of a world.
Logger& ProcessLog();

// The text of the exception being handled, for a log line: its what() when it is a
// std::exception, "an exception of unknown type" otherwise. Meant for catch (...) blocks;
// outside a catch block it says "no exception".
std::string CurrentExceptionText();

// Binds `logger` to the process log while it lives. Bindings may end in any order; the latest
// one still alive receives the lines. `logger` must outlive the binding.
class ProcessLogBinding {
public:
    explicit ProcessLogBinding(Logger& logger);
    ~ProcessLogBinding();
    ProcessLogBinding(const ProcessLogBinding&) = delete;
    ProcessLogBinding& operator=(const ProcessLogBinding&) = delete;

private:
    Logger* logger_;
};

}  // namespace Taleweave::Platform
