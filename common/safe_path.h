#pragma once
// Checks for names from outside (entry names, resource names) that become paths below a
// folder of ours.

#include <string_view>

namespace Taleweave::Common {

// True for a non-empty relative path of '/'-separated parts that stays inside its folder:
// no leading '/', no empty, "." or ".." parts, no backslash and no NUL.
bool IsSafeRelativePath(std::string_view name);

}  // namespace Taleweave::Common
