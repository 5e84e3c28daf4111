#pragma once
// Positions by name in the lists of the data: the first entry of each name.

#include <string>
#include <string_view>

#include "common/reflect/ordered_map.h"

namespace Taleweave::Player::DragonBones {

// Position by name in a list of the data.
using IndexByName = Common::OrderedMap<std::string, int>;

// The position of `name`, or -1.
inline int FindIndex(const IndexByName& index, std::string_view name) {
    const auto found = index.find(name);
    return found != index.end() ? found->second : -1;
}

}  // namespace Taleweave::Player::DragonBones
