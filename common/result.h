#pragma once
// Result<T> for the readers of this layer and above: the one type of platform/core/result.h, so
// a reason read low down reaches the top unchanged.

#include "platform/core/result.h"

namespace Taleweave::Common {

using Platform::Fail;
using Platform::Failure;
using Platform::Result;

}  // namespace Taleweave::Common
