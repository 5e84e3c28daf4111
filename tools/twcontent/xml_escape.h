#pragma once
// Text for an XML attribute value or element content: '&', '<', '>' and '"' written as
// entities, the rest unchanged.

#include <string>
#include <string_view>

namespace Taleweave::Tools {

inline std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace Taleweave::Tools
