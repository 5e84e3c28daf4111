#pragma once
// Unicode character properties and UTF-8/UTF-16 conversion, for code above the platform that
// must not depend on the Unicode library itself. Categories are the general categories of the
// Unicode Character Database; a value beyond U+10FFFF is Unassigned.

#include <cstdint>
#include <string>
#include <string_view>

namespace Taleweave::Platform {

enum class CharCategory : std::uint8_t {
    Unassigned,            // Cn
    UppercaseLetter,       // Lu
    LowercaseLetter,       // Ll
    TitlecaseLetter,       // Lt
    ModifierLetter,        // Lm
    OtherLetter,           // Lo
    NonSpacingMark,        // Mn
    EnclosingMark,         // Me
    CombiningSpacingMark,  // Mc
    DecimalDigitNumber,    // Nd
    LetterNumber,          // Nl
    OtherNumber,           // No
    SpaceSeparator,        // Zs
    LineSeparator,         // Zl
    ParagraphSeparator,    // Zp
    Control,               // Cc
    Format,                // Cf
    PrivateUse,            // Co
    Surrogate,             // Cs
    DashPunctuation,       // Pd
    StartPunctuation,      // Ps
    EndPunctuation,        // Pe
    ConnectorPunctuation,  // Pc
    OtherPunctuation,      // Po
    MathSymbol,            // Sm
    CurrencySymbol,        // Sc
    ModifierSymbol,        // Sk
    OtherSymbol,           // So
    InitialPunctuation,    // Pi
    FinalPunctuation,      // Pf
};

CharCategory CategoryOf(char32_t c);

// A letter of any kind (L*) or a decimal digit (Nd).
bool IsLetterOrDigit(char32_t c);
// A number of any kind: Nd, Nl or No.
bool IsNumber(char32_t c);
// A punctuation mark of any kind (P*).
bool IsPunctuation(char32_t c);
// A space, line or paragraph separator (Z*).
bool IsSeparator(char32_t c);

// UTF-8 to UTF-16 and back; an ill-formed sequence becomes U+FFFD. Empty for empty input and
// for input longer than 2^31 - 1 code units.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The number of UTF-16 code units Utf8ToUtf16 gives for `utf8` (0 where it gives nothing).
std::int32_t Utf16LengthOfUtf8(std::string_view utf8);

}  // namespace Taleweave::Platform
