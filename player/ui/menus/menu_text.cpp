/*
 * Turns counts, sizes, times and translated texts into the strings the menu screens show. The
 * functions keep no state between calls and return a new string. FormatCount asks I18NString for
 * the text in the current language and passes it through FormatComposite; FormatDataSize joins two
 * FormatMegabytes results.
 */
#include "player/ui/menus/menu_text.h"

#include <cmath>
#include <cstdio>

#include "player/ui/i18n_string.h"
#include "player/ui/menus/menu_types.h"

namespace Taleweave::Player::UI {

std::string ConvertAt(AdPlacement at) {
    switch (at) {
        case AdPlacement::Launch: return "launch";
        case AdPlacement::PlayStart: return "start";
        case AdPlacement::Menu: return "menu";
        case AdPlacement::Back: return "back";
        case AdPlacement::Slot: return "slot";
        default: return {};
    }
}

std::string FormatComposite(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Doubled braces are tested before items, so "{{0}}" gives the literal text "{0}" and not
        // an argument.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out.push_back('}');
            i += 2;
            continue;
        }
        if (c == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            // j - i runs from 1 to 5 here, so at most five digits are read and index stays below
            // 100000. A sixth digit fails the '}' test below, and the item is copied as text.
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i < 6) {
                index = index * 10 + static_cast<size_t>(format[j] - '0');
                digits = true;
                ++j;
            }
            if (digits && j < format.size() && format[j] == '}' && index < args.size()) {
                // The argument is appended unscanned: i jumps past the item in the format, so
                // braces inside an argument stay as they are.
                out += args[index];
                i = j + 1;
                continue;
            }
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

std::string FormatCount(std::string_view key, std::int64_t count) {
    return FormatComposite(I18NString::Translate(I18NString::CountedKey(key, count)), {std::to_string(count)});
}

std::string ToNoBreakSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Going byte by byte works for UTF-8, where the byte of a space is never part of a longer
        // character.
        if (c == ' ') {
            out += "\xC2\xA0";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string FormatMegabytes(int32_t kilobytes) {
    const double mb = static_cast<double>(static_cast<float>(kilobytes)) * (1.0 / 1024.0);
    // Ties to even at the second decimal: work in hundredths, exactly where the product is
    // exact (as it is for every whole number of kilobytes below 2^24).
    const double hundredths = mb * 100.0;
    const double rounded = std::nearbyint(hundredths);  // the default rounding mode: ties to even
    const auto whole = static_cast<long long>(rounded);
    const long long units = whole / 100;
    const long long frac = std::llabs(whole % 100);
    // -512 KB gives whole = -50 and units = 0, and to_string(0) carries no sign, so the minus is
    // added by hand: "-0.5".
    std::string out = (whole < 0 && units == 0 ? "-" : "") + std::to_string(units);
    if (frac != 0) {
        out.push_back('.');
        out.push_back(static_cast<char>('0' + frac / 10));
        if (frac % 10 != 0) out.push_back(static_cast<char>('0' + frac % 10));
    }
    return out;
}

std::string FormatDataSize(int32_t downloadedKb, int32_t totalSizeKb) {
    return FormatMegabytes(downloadedKb) + "MB / " + FormatMegabytes(totalSizeKb) + "MB";
}

std::string FormatCountdown(int64_t seconds) {
    // Negative times (possible for one tick after a pause across the end) show as zero.
    const int64_t s = seconds < 0 ? 0 : seconds;
    char buffer[16];
    // The remainders keep each field to two digits, so the eight characters and the closing zero
    // fit the buffer.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>((s / 3600) % 24),
                  static_cast<int>((s / 60) % 60), static_cast<int>(s % 60));
    return buffer;
}

}  // namespace Taleweave::Player::UI
