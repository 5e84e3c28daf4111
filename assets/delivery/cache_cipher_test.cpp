// The cache cipher against libmcrypt's Rijndael ("rijndael-256" and "rijndael-128", CBC) on a
// table of keys, IVs and lengths, plus the zero-padding and length rules.

#include "assets/delivery/cache_cipher.h"

#include <gtest/gtest.h>
#include <mcrypt.h>

#include <string>
#include <vector>

namespace Taleweave::App {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// Gives the expected result from libmcrypt. It pads the input with zero bytes itself, so the
// comparison covers CacheCipher's rounding as well as its cipher.
ByteVector Oracle(const ByteVector& plain, const std::string& iv, const std::string& key, bool wide) {
    const std::size_t block = wide ? 32 : 16;
    ByteVector padded(plain);
    padded.resize((plain.size() + block - 1) / block * block, 0);
    MCRYPT td = mcrypt_module_open(const_cast<char*>(wide ? "rijndael-256" : "rijndael-128"), nullptr,
                                   const_cast<char*>("cbc"), nullptr);
    EXPECT_TRUE(td != nullptr);
    EXPECT_EQ(static_cast<std::size_t>(mcrypt_enc_get_block_size(td)), block);
    // mcrypt_generic_init takes non-const pointers, so it is given copies.
    std::string ivCopy = iv;
    std::string keyCopy = key;
    EXPECT_EQ(mcrypt_generic_init(td, keyCopy.data(), static_cast<int>(keyCopy.size()), ivCopy.data()), 0);
    if (!padded.empty()) mcrypt_generic(td, padded.data(), static_cast<int>(padded.size()));
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return padded;
}

// Repeatable test bytes. i * 131 alone would repeat every 256 bytes; the i >> 3 term makes one
// such stretch differ from the next.
ByteVector Pattern(std::size_t length, unsigned seed) {
    ByteVector bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 131 + seed * 17 + (i >> 3)) & 0xFF);
    return bytes;
}

TEST(CacheCipher, MatchesTheRijndaelOracleOnKeysIvsAndLengths) {
    struct Case {
        const char* key;
        const char* iv;
        bool wide;
    };
    // Key and IV are 32 characters each in the wide cases and 16 in the others, one block exactly;
    // Encrypt returns none for other lengths.
    const Case cases[] = {
        {"0123456789abcdef0123456789abcdef", "QW4RPLM8-ZD3KVBN6-HC7YTXG2-UA5EF", true},
        {"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", "00000000000000000000000000000000", true},
        {"k3y-with-symbols!@#$%^&*()_+=-~.", "iv-with-symbols!@#$%^&*()_+=-~..", true},
        {"0123456789abcdef", "fedcba9876543210", false},
        {"YELLOW SUBMARINE", "AAAAAAAAAAAAAAAA", false},
    };
    // Lengths on and beside both block sizes, and a long one ending in a partial block: 4103 bytes
    // pad to 4128 at 32 a block and to 4112 at 16.
    const std::size_t lengths[] = {1, 15, 16, 17, 31, 32, 33, 64, 100, 4096 + 7};
    unsigned seed = 0;
    for (const auto& c : cases) {
        const auto width = c.wide ? CipherWidth::Bits256 : CipherWidth::Bits128;
        for (const std::size_t length : lengths) {
            SCOPED_TRACE(std::string(c.key) + " length " + std::to_string(length));
            // The seed runs on across cases, so each of the 50 runs has its own.
            const ByteVector plain = Pattern(length, ++seed);
            const auto sealed = CacheCipher::Encrypt(plain, c.iv, c.key, width);
            ASSERT_TRUE(sealed);
            EXPECT_EQ(*sealed, Oracle(plain, c.iv, c.key, c.wide));
            const auto opened = CacheCipher::Decrypt(*sealed, c.iv, c.key, width);
            ASSERT_TRUE(opened);
            ASSERT_EQ(opened->size(), sealed->size());
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), opened->begin()));
            // The plain bytes may themselves end in zero, so the padding is located by position,
            // from length to the end, not by looking for zeros.
            EXPECT_TRUE(std::all_of(opened->begin() + static_cast<std::ptrdiff_t>(length), opened->end(),
                                    [](std::uint8_t b) { return b == 0; }));
        }
    }
}

TEST(CacheCipher, RoundsUpToWholeBlocksAndKeepsThePaddingOnDecrypt) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string iv = CacheCipher::CacheIv();
    // A length already on a block boundary gains no extra block.
    EXPECT_EQ(CacheCipher::Encrypt(Pattern(32, 1), iv, key, CipherWidth::Bits256)->size(), 32u);
    const auto sealed = CacheCipher::Encrypt(Pattern(33, 1), iv, key, CipherWidth::Bits256);
    ASSERT_EQ(sealed->size(), 64u);
    const auto opened = CacheCipher::Decrypt(*sealed, iv, key, CipherWidth::Bits256);
    ASSERT_EQ(opened->size(), 64u);
    // The padding is 64 - 33 = 31 bytes.
    EXPECT_EQ(std::count(opened->begin() + 33, opened->end(), 0), 31);
    EXPECT_TRUE(CacheCipher::Encrypt({}, iv, key, CipherWidth::Bits256)->empty());
}

TEST(CacheCipher, RefusesKeysAndIvsOfTheWrongLengthAndPartialBlocks) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string iv = CacheCipher::CacheIv();
    // 40 bytes are not whole blocks, which Encrypt accepts, so its refusals below come from the
    // key and IV lengths.
    const ByteVector plain = Pattern(40, 2);
    EXPECT_FALSE(CacheCipher::Encrypt(plain, iv, key.substr(0, 31), CipherWidth::Bits256));
    EXPECT_FALSE(CacheCipher::Encrypt(plain, iv.substr(0, 16), key, CipherWidth::Bits256));
    EXPECT_FALSE(CacheCipher::Encrypt(plain, iv, key, CipherWidth::Bits128));
    // Key and IV fit here; the refusal comes from 33 not being a multiple of 32.
    EXPECT_FALSE(CacheCipher::Decrypt(Pattern(33, 3), iv, key, CipherWidth::Bits256));
}

TEST(CacheCipher, TheCacheIvIsTheOneTheCopiesWereWrittenWith) {
    // The text is spelled out instead of naming kDefaultCacheIv, so that a change to the constant
    // fails here: copies already written would no longer decipher to the same bytes.
    EXPECT_EQ(CacheCipher::CacheIv(), "QW4RPLM8-ZD3KVBN6-HC7YTXG2-UA5EF");
}

}  // namespace
}  // namespace Taleweave::App
