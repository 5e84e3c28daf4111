#include "platform/core/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace Taleweave::Platform {
namespace {

TEST(HugePagesTest, MappingsStartAtAHugePageAndHoldTheirWholeLengthZeroed) {
    EXPECT_EQ(HugePageLength(1), kHugePage);
    EXPECT_EQ(HugePageLength(kHugePage), kHugePage);
    EXPECT_EQ(HugePageLength(kHugePage + 1), 2 * kHugePage);
    for (const std::size_t length : {kHugePage, 3 * kHugePage}) {
        auto* memory = static_cast<std::uint8_t*>(MapHugePages(length));
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % kHugePage, 0u);
        EXPECT_EQ(memory[0], 0);
        EXPECT_EQ(memory[length - 1], 0);
        std::memset(memory, 0xA5, length);  // every byte is there to be written
        EXPECT_EQ(memory[length - 1], 0xA5);
        UnmapHugePages(memory, length);
    }
}

// A world large enough for its arena to take huge pages keeps its objects whole and reuses
// what is freed.
TEST(HugePagesTest, AWorldPastItsFirstHugePageKeepsItsObjects) {
    World world;
    constexpr int kObjects = 30000;  // several MiB of objects: past the chunks taken from the heap
    std::vector<Object*> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(&world.CreateObject("object" + std::to_string(i)));
    for (int i = 0; i < kObjects; i += 2) world.Destroy(objects[static_cast<size_t>(i)]);
    world.Tick(0.0f);
    for (int i = 0; i < kObjects / 2; ++i) world.CreateObject("again" + std::to_string(i));
    for (int i = 1; i < kObjects; i += 2)
        EXPECT_EQ(objects[static_cast<size_t>(i)]->Name(), "object" + std::to_string(i));
    EXPECT_EQ(world.Roots().size(), static_cast<size_t>(kObjects));
}

}  // namespace
}  // namespace Taleweave::Platform
