/*
 * Checks the sealed box from both sides: a round trip restores the record, and a changed key,
 * context or byte makes opening fail.
 */
#include "platform/services/sealed_box.h"

#include <gtest/gtest.h>

namespace Taleweave::Platform {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(SealedBoxTest, OpensWhatItSealedAndHidesThePlainText) {
    const std::vector<std::uint8_t> key(32, 7);
    const auto plain = Bytes("0123456789abcdef0123456789abcdef");
    const auto sealed = SealedBox::Seal(key, plain, "ctx");
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(SealedBox::LooksSealed(*sealed));
    // The first 8 plain bytes must appear nowhere in the output, so a cipher that copied its input
    // would be caught.
    EXPECT_EQ(std::search(sealed->begin(), sealed->end(), plain.begin(), plain.begin() + 8), sealed->end());
    EXPECT_EQ(SealedBox::Open(key, *sealed, "ctx"), plain);
    // A fresh nonce each time: the same plain text seals differently.
    EXPECT_NE(SealedBox::Seal(key, plain, "ctx"), sealed);
    // Empty records work too.
    const auto empty = SealedBox::Seal(key, {}, "ctx");
    ASSERT_TRUE(empty);
    EXPECT_EQ(SealedBox::Open(key, *empty, "ctx"), std::vector<std::uint8_t>{});
}

TEST(SealedBoxTest, RefusesWrongKeyContextDamageAndForeignBytes) {
    const std::vector<std::uint8_t> key(32, 7);
    // The dereference relies on Seal succeeding, as it does with a 32-byte key.
    const auto sealed = *SealedBox::Seal(key, Bytes("secret"), "ctx");
    EXPECT_FALSE(SealedBox::Open(std::vector<std::uint8_t>(32, 8), sealed, "ctx"));
    EXPECT_FALSE(SealedBox::Open(key, sealed, "other"));
    // Starts after the 4 magic bytes, so a single flipped bit is tried in every byte of nonce,
    // ciphertext and tag.
    for (std::size_t i = 4; i < sealed.size(); ++i) {
        auto damaged = sealed;
        damaged[i] ^= 1;
        EXPECT_FALSE(SealedBox::Open(key, damaged, "ctx")) << "byte " << i;
    }
    // 20 bytes keep the magic but fall short of the 32-byte minimum.
    EXPECT_FALSE(SealedBox::Open(key, std::vector<std::uint8_t>(sealed.begin(), sealed.begin() + 20), "ctx"));
    EXPECT_FALSE(SealedBox::Open(key, Bytes("TBSD\x02 plain record"), "ctx"));
    // A 16-byte key would suit AES-128, but here it is refused.
    EXPECT_FALSE(SealedBox::Seal(std::vector<std::uint8_t>(16, 1), Bytes("x"), "ctx"));
}

}  // namespace
}  // namespace Taleweave::Platform
