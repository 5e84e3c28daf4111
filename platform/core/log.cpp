#include "platform/core/log.h"

#include <cstdio>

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

Logger::Logger(std::shared_ptr<LogSink> sink) : sink_(std::move(sink)) {}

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
    std::lock_guard lock(mutex_);  // one line at a time, whatever the sink
    if (level < minLevel_ || !sink_) return;
    sink_->Write(level, text);
}

}  // namespace Taleweave::Platform
