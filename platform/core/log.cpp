#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace Taleweave::Platform {

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "unknown";
}

void StderrSink::Write(LogLevel level, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 12);
    line += '[';
    line += LogLevelName(level);
    line += "] ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void CaptureSink::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    entries_.push_back({level, std::string(text)});
}

std::vector<CaptureSink::Entry> CaptureSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

size_t CaptureSink::Count(std::string_view part) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& e : entries_) n += e.text.find(part) != std::string::npos ? 1 : 0;
    return n;
}

size_t CaptureSink::Count(LogLevel level, std::string_view part) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& e : entries_) n += e.level == level && e.text.find(part) != std::string::npos ? 1 : 0;
    return n;
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

namespace {

// The loggers bound to the process log, latest last. The lock is held while a line is handed
// on, so that a binding cannot end (and its logger go away) in the middle of a line.
struct Bindings {
    std::mutex mutex;
    std::vector<Logger*> loggers;
};

Bindings& TheBindings() {
    static Bindings* bindings = new Bindings;  // never destroyed: static destructors may still log
    return *bindings;
}

}  // namespace

Logger::Logger(std::shared_ptr<LogSink> sink) : sink_(std::move(sink)) {}

Logger::Logger(Routed, std::shared_ptr<LogSink> sink) : sink_(std::move(sink)), routed_(true) {}

Logger& ProcessLog() {
    static Logger* log = new Logger(Logger::Routed{}, std::make_shared<StderrSink>());  // never destroyed
    return *log;
}

std::string CurrentExceptionText() {
    if (!std::current_exception()) return "no exception";
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

ProcessLogBinding::ProcessLogBinding(Logger& logger) : logger_(&logger) {
    if (logger_ == &ProcessLog()) {  // bound to itself it would hand every line on forever
        logger_ = nullptr;
        return;
    }
    Bindings& b = TheBindings();
    std::lock_guard lock(b.mutex);
    b.loggers.push_back(logger_);
}

ProcessLogBinding::~ProcessLogBinding() {
    if (logger_ == nullptr) return;
    Bindings& b = TheBindings();
    std::lock_guard lock(b.mutex);
    // The latest binding of this logger goes; an earlier one of the same logger stays.
    auto found = std::find(b.loggers.rbegin(), b.loggers.rend(), logger_);
    if (found != b.loggers.rend()) b.loggers.erase(std::next(found).base());
}

void Logger::SetSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void Logger::SetMinLevel(LogLevel level) {
    std::lock_guard lock(mutex_);
    minLevel_ = level;
}

LogLevel Logger::MinLevel() const {
    std::lock_guard lock(mutex_);
    return minLevel_;
}

void Logger::Write(LogLevel level, std::string_view text) {
    if (routed_) {
        if (level < MinLevel()) return;
        Bindings& b = TheBindings();
        std::lock_guard bound(b.mutex);
        if (!b.loggers.empty()) {
            b.loggers.back()->Write(level, text);
            return;
        }
    }
    std::lock_guard lock(mutex_);  // one line at a time, whatever the sink
    if (level < minLevel_ || !sink_) return;
    sink_->Write(level, text);
}

}  // namespace Taleweave::Platform
