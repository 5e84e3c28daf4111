/*
 * Wraps ICU so that callers see only standard types and this module's own categories. The
 * yes-or-no tests all go through CategoryOf and differ just in the categories they accept. The
 * conversions share one pattern: check that the length fits ICU's 32-bit counts, ask ICU for the
 * output size, then convert into a buffer of exactly that size. Failures come back as an empty
 * string or 0, so a caller cannot tell them from empty input. No state is kept between calls.
 */
#include "platform/text/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <limits>

namespace Taleweave::Platform {
namespace {

// The conversions and the length count must use the same substitute, or the count would no longer
// match the converted text.
constexpr UChar32 kReplacement = 0xFFFD;

// ICU takes lengths as signed 32-bit numbers; a larger size would turn negative in the cast, and
// -1 means "zero-terminated" to ICU.
bool Fits(std::size_t size) { return size <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()); }

}  // namespace

// Categories are mapped by name, not by casting, so the numbering of CharCategory does not depend
// on ICU's. A new category needs its own case here or it becomes Unassigned.
CharCategory CategoryOf(char32_t c) {
    switch (static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)))) {
        case U_UPPERCASE_LETTER: return CharCategory::UppercaseLetter;
        case U_LOWERCASE_LETTER: return CharCategory::LowercaseLetter;
        case U_TITLECASE_LETTER: return CharCategory::TitlecaseLetter;
        case U_MODIFIER_LETTER: return CharCategory::ModifierLetter;
        case U_OTHER_LETTER: return CharCategory::OtherLetter;
        case U_NON_SPACING_MARK: return CharCategory::NonSpacingMark;
        case U_ENCLOSING_MARK: return CharCategory::EnclosingMark;
        case U_COMBINING_SPACING_MARK: return CharCategory::CombiningSpacingMark;
        case U_DECIMAL_DIGIT_NUMBER: return CharCategory::DecimalDigitNumber;
        case U_LETTER_NUMBER: return CharCategory::LetterNumber;
        case U_OTHER_NUMBER: return CharCategory::OtherNumber;
        case U_SPACE_SEPARATOR: return CharCategory::SpaceSeparator;
        case U_LINE_SEPARATOR: return CharCategory::LineSeparator;
        case U_PARAGRAPH_SEPARATOR: return CharCategory::ParagraphSeparator;
        case U_CONTROL_CHAR: return CharCategory::Control;
        case U_FORMAT_CHAR: return CharCategory::Format;
        case U_PRIVATE_USE_CHAR: return CharCategory::PrivateUse;
        case U_SURROGATE: return CharCategory::Surrogate;
        case U_DASH_PUNCTUATION: return CharCategory::DashPunctuation;
        case U_START_PUNCTUATION: return CharCategory::StartPunctuation;
        case U_END_PUNCTUATION: return CharCategory::EndPunctuation;
        case U_CONNECTOR_PUNCTUATION: return CharCategory::ConnectorPunctuation;
        case U_OTHER_PUNCTUATION: return CharCategory::OtherPunctuation;
        case U_MATH_SYMBOL: return CharCategory::MathSymbol;
        case U_CURRENCY_SYMBOL: return CharCategory::CurrencySymbol;
        case U_MODIFIER_SYMBOL: return CharCategory::ModifierSymbol;
        case U_OTHER_SYMBOL: return CharCategory::OtherSymbol;
        case U_INITIAL_PUNCTUATION: return CharCategory::InitialPunctuation;
        case U_FINAL_PUNCTUATION: return CharCategory::FinalPunctuation;
        default: return CharCategory::Unassigned;
    }
}

// Combining marks do not count, so a letter followed by a separate accent is one accepted
// character and one refused. Roman numeral characters (Nl) and fractions (No) are refused as well.
bool IsLetterOrDigit(char32_t c) {
    switch (CategoryOf(c)) {
        case CharCategory::UppercaseLetter:
        case CharCategory::LowercaseLetter:
        case CharCategory::TitlecaseLetter:
        case CharCategory::ModifierLetter:
        case CharCategory::OtherLetter:
        case CharCategory::DecimalDigitNumber: return true;
        default: return false;
    }
}

// Wider than the digit test above: U+00BD, the one-half sign, is a number here but not a letter or
// digit.
bool IsNumber(char32_t c) {
    switch (CategoryOf(c)) {
        case CharCategory::DecimalDigitNumber:
        case CharCategory::LetterNumber:
        case CharCategory::OtherNumber: return true;
        default: return false;
    }
}

// Symbols are separate categories: '_' and '-' pass, while '+' and '$' do not.
bool IsPunctuation(char32_t c) {
    switch (CategoryOf(c)) {
        case CharCategory::ConnectorPunctuation:
        case CharCategory::DashPunctuation:
        case CharCategory::StartPunctuation:
        case CharCategory::EndPunctuation:
        case CharCategory::InitialPunctuation:
        case CharCategory::FinalPunctuation:
        case CharCategory::OtherPunctuation: return true;
        default: return false;
    }
}

// Tab and line feed are control characters, so they fail this test though they are white space;
// the no-break space U+00A0 passes.
bool IsSeparator(char32_t c) {
    switch (CategoryOf(c)) {
        case CharCategory::SpaceSeparator:
        case CharCategory::LineSeparator:
        case CharCategory::ParagraphSeparator: return true;
        default: return false;
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    if (utf8.empty() || !Fits(utf8.size())) return {};
    const auto inLength = static_cast<int32_t>(utf8.size());
    int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The first pass has no buffer and only measures. A four-byte character needs 2 units, a
    // two-byte one needs 1.
    u_strFromUTF8WithSub(nullptr, 0, &needed, utf8.data(), inLength, kReplacement, nullptr, &status);
    // With zero capacity, overflow is the expected outcome here, yet U_FAILURE counts it as an
    // error, so it has to be excepted.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    // ICU functions do nothing when handed a failed status, so the overflow from measuring must be
    // cleared before the real conversion.
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), needed, &needed, utf8.data(), inLength, kReplacement,
                         nullptr, &status);
    // The buffer has no room for a terminator. ICU reports that as a warning, which U_FAILURE does
    // not count.
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    if (utf16.empty() || !Fits(utf16.size())) return {};
    const auto inLength = static_cast<int32_t>(utf16.size());
    const auto* in = reinterpret_cast<const UChar*>(utf16.data());
    int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The same two passes in the other direction. A lone surrogate is replaced too, and takes
    // three bytes in the output.
    u_strToUTF8WithSub(nullptr, 0, &needed, in, inLength, kReplacement, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    std::string out(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), needed, &needed, in, inLength, kReplacement, nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

std::int32_t Utf16LengthOfUtf8(std::string_view utf8) {
    if (utf8.empty() || !Fits(utf8.size())) return 0;
    int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Just the measuring pass, so nothing is allocated. A character beyond U+FFFF counts as 2, as
    // it becomes a surrogate pair.
    u_strFromUTF8WithSub(nullptr, 0, &needed, utf8.data(), static_cast<int32_t>(utf8.size()), kReplacement, nullptr,
                         &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return 0;
    return needed;
}

}  // namespace Taleweave::Platform
