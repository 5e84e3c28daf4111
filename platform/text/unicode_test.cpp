// The general categories and the category groups the text rules above ask about.

#include "platform/text/unicode.h"

#include <gtest/gtest.h>

namespace Taleweave::Platform {
namespace {

using C = CharCategory;

// Each row pins one sample to its category. The last three rows fix what happens where nothing is
// assigned: 0x0378 lies inside the Unicode range, while 0x110000 and 0xFFFFFFFF lie past its end
// at 0x10FFFF. CategoryOf must therefore answer Unassigned for out-of-range values too, not just
// look them up.
TEST(Unicode, CategoryOfSampleCharacters) {
    const struct {
        // Held as a 32-bit value so that rows can name what a character literal cannot: a lone
        // surrogate such as 0xD800, or a number beyond the last code point.
        char32_t c;
        CharCategory category;
    } cases[] = {
        {U'A', C::UppercaseLetter},
        {U'z', C::LowercaseLetter},
        {U'\u01C5', C::TitlecaseLetter},  // Dž
        {U'\u02B0', C::ModifierLetter},
        {U'\u3042', C::OtherLetter},  // あ
        {U'\u0301', C::NonSpacingMark},
        {U'\u20DD', C::EnclosingMark},
        {U'\u0903', C::CombiningSpacingMark},
        {U'7', C::DecimalDigitNumber},
        {U'\uFF13', C::DecimalDigitNumber},  // fullwidth 3
        {U'\u2163', C::LetterNumber},        // Ⅳ
        {U'\u00BD', C::OtherNumber},         // ½
        {U' ', C::SpaceSeparator},
        {U'\u3000', C::SpaceSeparator},
        {U'\u2028', C::LineSeparator},
        {U'\u2029', C::ParagraphSeparator},
        {U'\n', C::Control},
        {U'\u200B', C::Format},
        {U'\uE000', C::PrivateUse},
        {char32_t{0xD800}, C::Surrogate},
        {U'-', C::DashPunctuation},
        {U'(', C::StartPunctuation},
        {U'\u300D', C::EndPunctuation},  // 」
        {U'_', C::ConnectorPunctuation},
        {U'\u3002', C::OtherPunctuation},  // 。
        {U'+', C::MathSymbol},
        {U'$', C::CurrencySymbol},
        {U'^', C::ModifierSymbol},
        {U'\u00A9', C::OtherSymbol},
        {U'\u00AB', C::InitialPunctuation},
        {U'\u00BB', C::FinalPunctuation},
        {U'\U0001F600', C::OtherSymbol},
        {char32_t{0x0378}, C::Unassigned},
        {char32_t{0x110000}, C::Unassigned},
        {char32_t{0xFFFFFFFF}, C::Unassigned},
    };
    for (const auto& each : cases) {
        // The cast makes the message print a number in hex, so a failing row for the fullwidth 3
        // reads U+ff13.
        EXPECT_EQ(CategoryOf(each.c), each.category) << "U+" << std::hex << static_cast<std::uint32_t>(each.c);
    }
}

// The groups overlap but are not nested. '9' is both a letter-or-digit and a number, while U+2163
// and U+00BD are numbers only, because just decimal digits count for IsLetterOrDigit. A tab is a
// control character and so no separator, and a combining mark belongs to none of the four.
TEST(Unicode, CategoryGroups) {
    const struct {
        char32_t c;
        bool letterOrDigit, number, punctuation, separator;
    } cases[] = {
        {U'a', true, false, false, false},      {U'\u3042', true, false, false, false},
        {U'9', true, true, false, false},       {U'\u2163', false, true, false, false},
        {U'\u00BD', false, true, false, false}, {U'\u0301', false, false, false, false},
        {U'_', false, false, true, false},      {U'\u00AB', false, false, true, false},
        {U'\u00BB', false, false, true, false}, {U'\u3000', false, false, false, true},
        {U'\u2029', false, false, false, true}, {U'\t', false, false, false, false},
        {U'+', false, false, false, false},     {char32_t{0x110000}, false, false, false, false},
    };
    for (const auto& each : cases) {
        // Names the code point, in decimal, on a failure of any of the four checks below: U+3042
        // shows as 12354.
        SCOPED_TRACE(static_cast<std::uint32_t>(each.c));
        EXPECT_EQ(IsLetterOrDigit(each.c), each.letterOrDigit);
        EXPECT_EQ(IsNumber(each.c), each.number);
        EXPECT_EQ(IsPunctuation(each.c), each.punctuation);
        EXPECT_EQ(IsSeparator(each.c), each.separator);
    }
}

}  // namespace
}  // namespace Taleweave::Platform
