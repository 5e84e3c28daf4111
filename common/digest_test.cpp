/*
 * Checks the digests and Base64 against known answers, and the streaming MD5 against the one-call
 * MD5 for the same texts.
 */
#include "common/digest.h"

#include <gtest/gtest.h>

namespace Taleweave::Common {
namespace {

TEST(Md5, Rfc1321TestSuite) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, hex] : cases) {
        EXPECT_EQ(Md5Hex(text), hex) << '"' << text << '"';
        // The same, given a byte at a time; finished once.
        Md5Stream stream;
        // One-byte pieces make the longer texts cross MD5's 64-byte block inside the stream; the
        // empty text makes no Update call at all, so finishing at once must work too.
        for (const char c : text) ASSERT_TRUE(stream.Update({reinterpret_cast<const std::uint8_t*>(&c), 1}));
        EXPECT_EQ(stream.FinishHex(), std::optional<std::string>(hex)) << '"' << text << '"';
        // The first FinishHex clears the stream's ok_ flag, so a second call gives none, not a
        // digest of a finalized context.
        EXPECT_EQ(stream.FinishHex(), std::nullopt);
    }
}

TEST(Digest, Sha256AndBase64) {
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The lengths cover each remainder modulo 3: one byte left gives two padding signs, two give
    // one, none gives none.
    const std::pair<std::string_view, std::string_view> base64[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [text, encoded] : base64) EXPECT_EQ(Base64(text), encoded);
}

}  // namespace
}  // namespace Taleweave::Common
