#include "platform/core/not_copied.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace Taleweave::Platform {
namespace {

struct Holder {
    std::string name;
    NotCopied<std::unique_ptr<int>> held;
};

TEST(NotCopiedTest, ACopyStartsFromTheDefaultAndAMoveTakesTheValue) {
    Holder a{"a", {}};
    *a.held = std::make_unique<int>(7);
    const Holder copy = a;  // the compiler's copy, although the member alone could not be copied
    EXPECT_EQ(copy.name, "a");
    EXPECT_EQ(*copy.held, nullptr);
    ASSERT_NE(*a.held, nullptr);
    Holder moved = std::move(a);
    ASSERT_NE(*moved.held, nullptr);
    EXPECT_EQ(**moved.held, 7);
}

}  // namespace
}  // namespace Taleweave::Platform
