#include "common/utf8.h"

#include <gtest/gtest.h>

namespace Taleweave::Common {
namespace {

TEST(Utf8Test, ReplacesEachMaximalIllFormedPartWithOneReplacementCharacter) {
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a" + R + "b"},
        {"\xC0\xAF", R + R},                 // overlong lead bytes are never valid
        {"\xE2\x82", R},                     // truncated sequence: one replacement
        {"\xE2\x82" "A", R + "A"},
        {"\xED\xA0\x80", R + R + R},         // surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {"\x80\x80", R + R},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
        EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out) << c.in;
    }
}

TEST(Utf8Test, CountsAndTakesCodePoints) {
    EXPECT_EQ(CountCodePoints("a\xC3\xA9\xF0\x9F\x98\x80"), 3u);
    EXPECT_EQ(TakeCodePoints("a\xC3\xA9\xF0\x9F\x98\x80z", 3), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(TakeCodePoints("ab", 5), "ab");
    EXPECT_EQ(TakeCodePoints("ab", 0), "");
}

}  // namespace
}  // namespace Taleweave::Common
