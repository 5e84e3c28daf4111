#include "tools/testserver/server_log.h"

namespace Taleweave::Tools {

void ServerLog::Write(std::string_view kind, std::string_view where, std::string_view what) {
    std::string line(kind);
    line += ' ';
    line += where;
    line += ": ";
    // One event, one line: line breaks in a message become blanks.
    for (char c : what) line += (c == '\n' || c == '\r') ? ' ' : c;
    std::lock_guard lock(mutex_);
    if (echo_) {
        *echo_ << line << '\n';
        echo_->flush();
    }
    lines_.push_back(std::move(line));
}

void ServerLog::SetEcho(std::ostream* echo) {
    std::lock_guard lock(mutex_);
    echo_ = echo;
    if (!echo_) return;
    for (const auto& line : lines_) *echo_ << line << '\n';
    echo_->flush();
}

std::vector<std::string> ServerLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> ServerLog::LinesOf(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& line : lines_) {
        if (line.size() > kind.size() && line.compare(0, kind.size(), kind) == 0 && line[kind.size()] == ' ') {
            out.push_back(line);
        }
    }
    return out;
}

void ServerLog::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace Taleweave::Tools
