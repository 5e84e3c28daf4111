#pragma once
// Refused(result): a test's check that a reader failed and said why.

#include <gtest/gtest.h>

namespace Taleweave::Platform::Testing {

template <class R>
::testing::AssertionResult Refused(const R& result) {
    if (result.ok()) return ::testing::AssertionFailure() << "the read succeeded";
    if (result.error().empty()) return ::testing::AssertionFailure() << "the read failed without a reason";
    return ::testing::AssertionSuccess() << result.error();
}

}  // namespace Taleweave::Platform::Testing
