#pragma once
// What the readers of the skeleton and atlas documents give.

#include <memory>

#include "common/result.h"

namespace Taleweave::Player::DragonBones {

// The data read, or the reason it could not be read.
template <class T>
using ParseResult = Common::Result<std::shared_ptr<T>>;

}  // namespace Taleweave::Player::DragonBones
