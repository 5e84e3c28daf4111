// The shared read buffer's sizes: who borrows the shared array, how it grows, and reads of files.

#include "assets/delivery/shared_read_buffer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "assets/delivery/testing/temp_folder.h"

namespace Taleweave::App {
namespace {

// Each case starts from a shared array of a known length (made by an earlier case or here),
// in a pool of the test's own: the app-wide array keeps the length earlier reads gave it.
TEST(SharedReadBuffer, BorrowsGrowsAndFallsBackToExactArrays) {
    SharedReadBuffer::Pool pool;
    EXPECT_EQ(pool.length(), 0u);
    {
        SharedReadBuffer first(100, pool);
        EXPECT_TRUE(first.OwnsShared());
        EXPECT_EQ(first.capacity(), 1'048'576u);
        EXPECT_TRUE(pool.InUse());
        SharedReadBuffer second(100, pool);  // the shared array is lent out
        EXPECT_FALSE(second.OwnsShared());
        EXPECT_EQ(second.capacity(), 100u);
        first.Dispose();
        first.Dispose();  // harmless
        EXPECT_FALSE(pool.InUse());
        EXPECT_EQ(first.data(), nullptr);
    }
    struct Case {
        std::int64_t size;
        bool shared;
        std::size_t capacity;
        std::size_t sharedAfter;
    };
    // Order matters: each row sees the shared array the row before it left.
    const Case cases[] = {
        {1'048'577, true, 2'097'152, 2'097'152},
        {2'097'152, true, 2'097'152, 2'097'152},  // reuse needs a longer array: a new one of the same length
        {100, true, 2'097'152, 2'097'152},
        {2'500'000, true, 3'145'728, 3'145'728},
        {4'194'304, true, 4'194'304, 4'194'304},
        {4'194'305, false, 4'194'305, 4'194'304},  // never touches the shared array
        {5'000'000, false, 5'000'000, 4'194'304},
        {0, true, 4'194'304, 4'194'304},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::uint8_t* before = nullptr;
        {
            SharedReadBuffer probe(0, pool);
            before = probe.data();
        }
        SharedReadBuffer buffer(c.size, pool);
        EXPECT_EQ(buffer.OwnsShared(), c.shared);
        EXPECT_EQ(buffer.size(), c.size);
        EXPECT_EQ(buffer.capacity(), c.capacity);
        EXPECT_EQ(pool.length(), c.sharedAfter);
        if (c.size == 2'097'152) {
            EXPECT_NE(buffer.data(), before);
        }
    }
    SharedReadBuffer none(-1, pool);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.size(), 0);
    EXPECT_FALSE(none.OwnsShared());
}

TEST(SharedReadBuffer, ReadsAFileIntoTheBuffer) {
    Testing::TempFolder dir;
    const auto path = dir.Path() / "f";
    std::ofstream(path, std::ios::binary) << "hello";
    const auto buffer = SharedReadBuffer::ReadFile(path);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->size(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->data()), 5), "hello");
    EXPECT_FALSE(SharedReadBuffer::ReadFile(dir.Path() / "missing"));
    EXPECT_FALSE(SharedReadBuffer::ReadFile(dir.Path()));  // a folder
}

}  // namespace
}  // namespace Taleweave::App
