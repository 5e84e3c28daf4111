/*
 * Percent-encodes a server title byte by byte, then puts the result through the shared path check
 * before giving it out.
 */
#include "app/flow/server/drama_paths.h"

#include "common/safe_path.h"

namespace Taleweave::App {

bool IsValidPackageName(std::string_view package) { return Common::IsReverseDomainName(package); }

std::optional<std::string> LanguageDirectoryName(std::string_view title) {
    if (title.empty()) return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto encode = [](std::string& out, unsigned char c) {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    };
    std::string name;
    if (title == "." || title == "..") {
        for (char c : title) encode(name, static_cast<unsigned char>(c));
    } else {
        for (char ch : title) {
            const auto c = static_cast<unsigned char>(ch);
            // '%' is encoded too, so a literal "%2F" cannot pass for an encoded '/'; UTF-8 bytes
            // from 0x80 up stay as they are.
            if (c < 0x20 || c == 0x7F || c == '%' || c == '/' || c == '\\') {
                encode(name, c);
            } else {
                name += ch;
            }
        }
    }
    // Even a non-empty title gives none when this check refuses its encoded name.
    if (!Common::IsSafeRelativePath(name)) return std::nullopt;
    return name;
}

}  // namespace Taleweave::App
