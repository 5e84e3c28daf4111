/*
 * Fills the numbered items of a format string from a list of integers and strings. A single pass
 * from left to right copies plain text, reduces doubled braces and splits each item into index,
 * alignment and specifier. These are checked in turn, and the first failure sends the item's
 * source text to the output instead.
 */
#include "player/ui/modals/composite_format.h"

#include <charconv>
#include <cstdlib>

namespace Taleweave::Player::UI {

namespace {

// The whole string must be a number: "2x", an overflowing value, a leading "+" and surrounding
// spaces all fail. `out` may have been written even on failure, as with "2x", so go by the result.
bool ParseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Removes spaces only; a tab stays and makes ParseInt reject the number.
std::string Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// The text of one argument under a format specifier; false when the specifier is unknown.
bool FormatOne(const FormatArgument& argument, std::string_view itemFormat, std::string& out) {
    // A string ignores its specifier, so an unknown one does not fail here as it does for an
    // integer.
    if (const auto* text = std::get_if<std::string>(&argument)) {
        out = *text;
        return true;
    }
    const std::int64_t value = std::get<std::int64_t>(argument);
    if (itemFormat.empty() || itemFormat == "G" || itemFormat == "g") {
        out = std::to_string(value);
        return true;
    }
    // "D" alone pads nothing. The digit count leaves out the sign, which is added after the zeros:
    // under "D3", 7 gives "007" and -7 gives "-007".
    if (itemFormat.front() == 'D' || itemFormat.front() == 'd') {
        int digits = 0;
        if (itemFormat.size() > 1 && (!ParseInt(itemFormat.substr(1), digits) || digits < 0 || digits > 99))
            return false;
        const bool negative = value < 0;
        // The magnitude of the smallest value does not fit in int64: go through unsigned.
        const std::uint64_t magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        std::string body = std::to_string(magnitude);
        if (static_cast<int>(body.size()) < digits) body.insert(0, static_cast<size_t>(digits) - body.size(), '0');
        out = negative ? "-" + body : body;
        return true;
    }
    return false;
}

}  // namespace

std::string FormatComposite(std::string_view format, const std::vector<FormatArgument>& arguments) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            out += '}';
            // A lone "}" is copied as it is, so "}" and "}}" both give one brace.
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        // Tested before the item is read, so "{{0}}" comes out as "{0}" without touching the
        // arguments.
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        const size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        const std::string_view item = format.substr(i + 1, close - i - 1);
        const size_t colon = item.find(':');
        // With no colon, substr(0, npos) takes the whole item. "{0,5:D2}" splits into index 0,
        // width 5 and specifier "D2"; the value 7 becomes "07" and then gets three spaces in
        // front.
        const std::string_view head = item.substr(0, colon);
        const std::string_view itemFormat =
            colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
        const size_t comma = head.find(',');
        int index = -1;
        int align = 0;
        bool ok =
            ParseInt(Trim(head.substr(0, comma)), index) && index >= 0 && static_cast<size_t>(index) < arguments.size();
        if (ok && comma != std::string_view::npos)
            ok = ParseInt(Trim(head.substr(comma + 1)), align) && std::abs(align) <= 1000;
        std::string text;
        if (ok) ok = FormatOne(arguments[static_cast<size_t>(index)], itemFormat, text);
        if (!ok) {
            out.append(format.substr(i, close - i + 1));
        } else {
            const size_t width = static_cast<size_t>(std::abs(align));
            // A text as long as the width or longer is neither padded nor cut, and the size check
            // keeps the subtraction from wrapping.
            if (text.size() < width && align > 0) out.append(width - text.size(), ' ');
            out += text;
            if (text.size() < width && align < 0) out.append(width - text.size(), ' ');
        }
        i = close + 1;
    }
    return out;
}

}  // namespace Taleweave::Player::UI
