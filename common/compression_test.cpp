/*
 * Checks the checksums against a known value and each other, sends generated data through Compress
 * and Inflate in both formats, and then feeds Inflate oversized, invalid and shortened streams.
 * Sizes are chosen to cross the internal buffer limits.
 */
#include "common/compression.h"

#include <gtest/gtest.h>

#include <random>

namespace Taleweave::Common {
namespace {

// Every seventh byte is random and the rest count up modulo 256, so the data packs, but not to
// almost nothing. The fixed seed makes each run use the same bytes.
std::vector<std::uint8_t> Sample(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    std::mt19937 rng(42);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i % 7 == 0 ? rng() : i);
    return v;
}

TEST(CompressionTest, Crc32IsTheZipCrc) {
    const std::string check = "123456789";
    EXPECT_EQ(Crc32({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
    EXPECT_EQ(Crc32({}), 0u);
    std::vector<std::uint8_t> padded = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Crc32WithZeroTail(std::span(padded).first(3), 7), Crc32(padded));
    // 10000 zeros take more than one pass over the 4096-byte zero block.
    std::vector<std::uint8_t> big(10000, 0);
    EXPECT_EQ(Crc32WithZeroTail({}, big.size()), Crc32(big));
}

TEST(CompressionTest, RoundTripsBothFormats) {
    for (const auto format : {DeflateFormat::Raw, DeflateFormat::Zlib}) {
        // 0 covers the empty stream, and 70000 is just above the 65535-byte output buffer, so
        // inflating takes several rounds.
        for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{70000}, std::size_t{300000}}) {
            const auto data = Sample(n);
            const auto packed = Compress(data, format);
            ASSERT_TRUE(packed);
            if (format == DeflateFormat::Zlib) {
                ASSERT_GE(packed->size(), 2u);
                EXPECT_EQ((*packed)[0] & 0x0F, 8);  // CM = deflate
                // The two header bytes, read as a big-endian number, must be a multiple of 31.
                EXPECT_EQ((((*packed)[0] << 8) | (*packed)[1]) % 31, 0);
            }
            // The bound equals the exact size, which must still be accepted.
            const auto back = Inflate(*packed, format, n);
            EXPECT_EQ(back.status, InflateResult::Status::Ok);
            EXPECT_TRUE(back.complete);
            EXPECT_EQ(back.bytes, data);
        }
    }
}

TEST(CompressionTest, InflateStopsAtItsBoundAndOnBadData) {
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    const auto bomb = *Compress(zeros, DeflateFormat::Raw);
    EXPECT_LT(bomb.size(), 2000u);
    EXPECT_EQ(Inflate(bomb, DeflateFormat::Raw, 1000).status, InflateResult::Status::TooLarge);
    EXPECT_EQ(Inflate(bomb, DeflateFormat::Raw, zeros.size()).status, InflateResult::Status::Ok);

    // In raw form the first three bits announce a final block of the reserved type 3. As a zlib
    // header, 0xFFFF leaves remainder 1 when divided by 31.
    const std::vector<std::uint8_t> junk = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Inflate(junk, DeflateFormat::Raw, 100).status, InflateResult::Status::Corrupt);
    EXPECT_EQ(Inflate(junk, DeflateFormat::Zlib, 100).status, InflateResult::Status::Corrupt);
    // A raw stream is not a zlib stream.
    EXPECT_NE(Inflate(*Compress(Sample(100), DeflateFormat::Raw), DeflateFormat::Zlib, 1000).status,
              InflateResult::Status::Ok);

    // A stream cut short yields what it holds and says it is incomplete.
    const auto data = Sample(50000);
    auto packed = *Compress(data, DeflateFormat::Raw);
    packed.resize(packed.size() / 2);
    const auto cut = Inflate(packed, DeflateFormat::Raw, data.size());
    if (cut.status == InflateResult::Status::Ok) {
        EXPECT_FALSE(cut.complete);
        EXPECT_LT(cut.bytes.size(), data.size());
        EXPECT_TRUE(std::equal(cut.bytes.begin(), cut.bytes.end(), data.begin()));
    }
}

}  // namespace
}  // namespace Taleweave::Common
