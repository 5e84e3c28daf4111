#pragma once
// Composite formatting of texts from the language tables: "{0}" takes the first argument,
// "{0:D2}" an integer with at least two digits, "{0,5}" / "{0,-5}" pad to a width on the left
// or right; "{{" and "}}" are literal braces. The tables come from the server, so a malformed
// or out-of-range item never fails: it stays in the text as written.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Taleweave::Player::UI {

using FormatArgument = std::variant<std::int64_t, std::string>;

std::string FormatComposite(std::string_view format, const std::vector<FormatArgument>& arguments);

}  // namespace Taleweave::Player::UI
