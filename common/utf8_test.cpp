/*
 * Drives the UTF-8 helpers with tables of input and expected bytes, then checks resource decoding
 * the same way. Repair and validation share one table, so a text must count as valid exactly where
 * repair leaves it unchanged. Malformed input is expected to yield replacement characters, not an
 * error; the one call expected to give no result passes null data.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace Taleweave::Common {
namespace {

TEST(Utf8Test, ReplacesEachMaximalIllFormedPartWithOneReplacementCharacter) {
    const std::string r = "\xEF\xBF\xBD";
    // Some literals are split in two because a hex escape takes every hex digit after it, and "b"
    // or "A" would be read as one.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC0\xAF", r + r},  // overlong lead bytes are never valid
        {"\xE2\x82", r},      // truncated sequence: one replacement
        {"\xE2\x82"
         "A",
         r + "A"},
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"\x80\x80", r + r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
        EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out) << c.in;
    }
}

TEST(Utf8Test, CountsAndTakesCodePoints) {
    // Seven bytes but three code points, one, two and four bytes long.
    EXPECT_EQ(CountCodePoints("a\xC3\xA9\xF0\x9F\x98\x80"), 3u);
    EXPECT_EQ(TakeCodePoints("a\xC3\xA9\xF0\x9F\x98\x80z", 3), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(TakeCodePoints("ab", 5), "ab");
    EXPECT_EQ(TakeCodePoints("ab", 0), "");
}

}  // namespace
TEST(ResourceText, ByteOrderMarksTrailingZerosAndRepair) {
    const auto decode = [](std::vector<std::uint8_t> bytes) { return DecodeResourceText(bytes.data(), bytes.size()); };
    EXPECT_FALSE(DecodeResourceText(nullptr, 0));
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {{0, 0}, ""},
        {{0xEF, 0xBB, 0xBF, '{', '}', 0, 0}, "{}"},
        {{0xFE, 0xFF, 0, '{', 0, '}'}, "{}"},
        {{0xFF, 0xFE, '{', 0, '}', 0}, "{}"},  // the trim cut the last unit's zero: read back
        {{0xFF, 0xFE, 0xAC, 0x20}, "\xE2\x82\xAC"},
        {{0xFF, 0xFE, 0, 0, 'A', 0, 0, 0}, "A"},  // UTF-32 little-endian
        {{0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}, "\xF0\x9F\x98\x80"},
        {{'a', 0xC3, 'b'},
         "a\xEF\xBF\xBD"
         "b"},  // ill-formed UTF-8 repaired
        {{'{', '}'}, "{}"},
    };
    // An empty optional never equals a string, so {0, 0} must decode to a present, empty text,
    // unlike null data.
    for (const auto& [bytes, text] : cases) EXPECT_EQ(decode(bytes), text);
}

}  // namespace Taleweave::Common
