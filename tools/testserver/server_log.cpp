#include "tools/testserver/server_log.h"

#include <cstdint>

namespace Taleweave::Tools {

namespace {

// Appends `text` as it may reach a terminal: control characters (C0, DEL and C1) and bytes
// that are no UTF-8 written as \xNN or \u00NN, so that what a client sent can neither move
// the cursor nor change the terminal. Line breaks become blanks where `blankLines` is set.
void AppendPrintable(std::string& line, std::string_view text, bool blankLines) {
    static const char kHex[] = "0123456789abcdef";
    auto escapeByte = [&](unsigned char c) {
        line += "\\x";
        line += kHex[c >> 4];
        line += kHex[c & 15];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if ((c == '\n' || c == '\r') && blankLines) {
                line += ' ';
            } else if (c < 0x20 || c == 0x7f) {
                escapeByte(c);
            } else {
                line += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A whole, shortest UTF-8 sequence of a character that is no surrogate stays.
        std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
        std::uint32_t point = length == 4 ? c & 0x07u : length == 3 ? c & 0x0fu : c & 0x1fu;
        bool whole = length >= 2 && c >= 0xc2 && c <= 0xf4 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xc0) == 0x80;
            point = (point << 6) | (next & 0x3fu);
        }
        whole = whole && point <= 0x10ffff && !(point >= 0xd800 && point <= 0xdfff) &&
                !(length == 3 && point < 0x800) && !(length == 4 && point < 0x10000);
        if (!whole) {
            escapeByte(c);
            ++i;
            continue;
        }
        if (point >= 0x80 && point <= 0x9f) {
            line += "\\u00";
            line += kHex[point >> 4];
            line += kHex[point & 15];
        } else {
            line.append(text.substr(i, length));
        }
        i += length;
    }
}

}  // namespace

void ServerLog::Write(std::string_view kind, std::string_view where, std::string_view what) {
    std::string line(kind);
    line += ' ';
    AppendPrintable(line, where, false);
    line += ": ";
    // One event, one line: line breaks in a message become blanks.
    AppendPrintable(line, what, true);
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
