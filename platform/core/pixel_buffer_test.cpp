// Pixel buffers: every size holds what is written to it, through growth and the kept buffer;
// a zeroing fill still zeroes.

#include "platform/core/pixel_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Taleweave::Platform {
namespace {

TEST(PixelBuffers, EverySizeHoldsWhatIsWrittenAndZeroingStillZeroes) {
    // Small buffers come from the heap; from kMidPixelBuffer on each is a mapping of its own,
    // and below kLargePixelBuffer the last one freed serves the next of its size: the second
    // round of those sizes gets the kept one. The copy is taken once a size (a byte at a time
    // in an unoptimised build, it is what makes this test slow).
    const std::size_t sizes[] = {0,
                                 1,
                                 4096,
                                 kMidPixelBuffer - 1,
                                 kMidPixelBuffer,
                                 kMidPixelBuffer + 12345,
                                 kLargePixelBuffer - 1,
                                 kLargePixelBuffer + 7};
    auto pattern = [](std::size_t at) { return static_cast<std::uint8_t>(at * 31 + at / 4096); };
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const int rounds = size < kLargePixelBuffer ? 2 : 1;
        for (int round = 0; round < rounds; ++round) {
            PixelBytes bytes;
            bytes.resize(size);
            for (std::size_t at = 0; at < size; at += 4093) bytes[at] = pattern(at);
            if (size > 0) bytes[size - 1] = pattern(size - 1);
            PixelBytes copy = round == 0 ? bytes : PixelBytes();
            bytes.resize(size + kMidPixelBuffer);  // growth moves it, possibly across a threshold
            for (std::size_t at = 0; at < size; at += 4093) {
                ASSERT_EQ(bytes[at], pattern(at));
                if (round == 0) {
                    ASSERT_EQ(copy[at], pattern(at));
                }
            }
            if (size > 0) {
                EXPECT_EQ(bytes[size - 1], pattern(size - 1));
            }
        }
    }
    // A kept buffer comes back with the bytes of its last picture; a zeroing fill still zeroes.
    {
        PixelBytes dirty(kMidPixelBuffer + 1);
        std::fill(dirty.begin(), dirty.end(), 0xAB);
    }
    PixelBytes zeroed;
    zeroed.assign(kMidPixelBuffer + 1, 0);
    EXPECT_TRUE(std::all_of(zeroed.begin(), zeroed.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace Taleweave::Platform
