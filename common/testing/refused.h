#pragma once
// Refused(result): a test's check that a reader failed and said why (see
// platform/core/testing/refused.h).

#include "platform/core/testing/refused.h"

namespace Taleweave::Common::Testing {

using Platform::Testing::Refused;

}  // namespace Taleweave::Common::Testing
