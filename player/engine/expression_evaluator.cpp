/*
 * Evaluates small script expressions over named variables that are stored as text. Execute is
 * where variables_ changes here: it assigns the result of Eval, or steps a counter, and the other
 * methods read the table through GetValue and GetInt. Eval splits text at unquoted ".." and hands
 * each piece to EvalPiece, which yields a string literal, a number, a variable's text or an
 * arithmetic result. Arithmetic runs through EvalInt, which puts numbers in place of names, and
 * then Calculate, which rewrites operators for the platform's XPath evaluator. Compare splits
 * conditions at logical and equality operators, and passes what it cannot split to MathCompare as
 * arithmetic.
 */
#include "player/engine/expression_evaluator.h"

#include <cmath>
#include <limits>

#include "platform/text/unicode.h"
#include "platform/text/xpath.h"

namespace Taleweave::Player {
namespace {

using Index = std::string_view::size_type;
constexpr Index kNone = std::string_view::npos;

// Decodes the code point at `at`; an ill-formed byte reads as itself (not a number, not
// white space) and advances by one.
char32_t DecodeAt(std::string_view text, Index at, Index& length) {
    // The caller must pass an offset inside the text, because this first byte is read without a
    // bounds check.
    const auto b0 = static_cast<unsigned char>(text[at]);
    auto continuation = [&](Index i) -> int {
        if (at + i >= text.size()) return -1;
        const auto b = static_cast<unsigned char>(text[at + i]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    // Set before any test, so that each failing return below leaves an advance of one byte; longer
    // lengths are stored only once the sequence has proved valid.
    length = 1;
    if (b0 < 0x80) return b0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        const int c1 = continuation(1);
        if (c1 < 0) return 0xFFFFFFFF;
        length = 2;
        return static_cast<char32_t>(((b0 & 0x1F) << 6) | c1);
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const int c1 = continuation(1), c2 = continuation(2);
        if (c1 < 0 || c2 < 0) return 0xFFFFFFFF;
        // Bytes E2 82 AC give 0x2000 | 0x80 | 0x2C, which is U+20AC. The test below refuses
        // overlong forms and surrogate halves.
        const char32_t cp = static_cast<char32_t>(((b0 & 0x0F) << 12) | (c1 << 6) | c2);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFFFFFF;
        length = 3;
        return cp;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const int c1 = continuation(1), c2 = continuation(2), c3 = continuation(3);
        if (c1 < 0 || c2 < 0 || c3 < 0) return 0xFFFFFFFF;
        const char32_t cp = static_cast<char32_t>(((b0 & 0x07) << 18) | (c1 << 12) | (c2 << 6) | c3);
        if (cp < 0x10000 || cp > 0x10FFFF) return 0xFFFFFFFF;
        length = 4;
        return cp;
    }
    return 0xFFFFFFFF;
}

// White space as the trimming of texts counts it.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A number character: a decimal digit, letter number or other number of the Basic
// Multilingual Plane (characters beyond it are surrogate pairs, which are not numbers).
bool IsNumberChar(char32_t c) {
    if (c > 0xFFFF) return false;
    return Platform::IsNumber(c);
}

// Works from the end in whole characters, so a multi-byte space such as U+3000 (E3 80 80) is
// removed entirely or not at all.
std::string_view TrimEnd(std::string_view text) {
    Index end = text.size();
    while (end > 0) {
        // The start of the last character: back over at most three continuation bytes.
        Index start = end - 1;
        for (int back = 0; start > 0 && back < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++back) {
            --start;
        }
        Index length = 1;
        const char32_t c = DecodeAt(text, start, length);
        // The decoded character must end exactly at the current end. Otherwise the trailing bytes
        // are ill-formed and are kept, and so is a lone A0 byte, which is not the two-byte
        // character U+00A0.
        if (start + length != end || !IsWhiteSpace(c)) break;
        end = start;
    }
    return text.substr(0, end);
}

std::string_view TrimStart(std::string_view text) {
    Index at = 0;
    while (at < text.size()) {
        Index length = 1;
        const char32_t c = DecodeAt(text, at, length);
        if (!IsWhiteSpace(c)) break;
        at += length;
    }
    return text.substr(at);
}

std::string_view Trim(std::string_view text) { return TrimEnd(TrimStart(text)); }

// True for empty text as well, which lets EvalPiece return an empty piece as it stands.
bool AllNumberChars(std::string_view text) {
    for (Index at = 0; at < text.size();) {
        Index length = 1;
        const char32_t c = DecodeAt(text, at, length);
        if (!IsNumberChar(c)) return false;
        at += length;
    }
    return true;
}

// Position as a signed number, -1 for none, so that the tests read as in the rules.
std::int64_t Find(std::string_view text, std::string_view what, Index from = 0) {
    const Index at = text.find(what, from);
    return at == kNone ? -1 : static_cast<std::int64_t>(at);
}

// Matches are taken left to right without overlap, and inserted text is not searched again. The
// searched text must not be empty: the position advances by its length, so the loop would not end.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    Index from = 0;
    while (true) {
        const Index at = text.find(what, from);
        if (at == kNone) break;
        out.append(text.substr(from, at - from));
        out.append(with);
        from = at + what.size();
    }
    out.append(text.substr(from));
    return out;
}

// Position of the first ".." that is not inside a quoted string, or none. A ".." lies inside
// a string when the text before it holds an odd number of double quotes, not counting
// backslash-quote pairs; candidates are taken left to right, each search going on two
// characters after a candidate inside a string. One pass over the text.
Index FindConcatenation(std::string_view text) {
    std::size_t quotes = 0;
    Index i = 0;
    while (i + 1 < text.size()) {
        if (text[i] == '.' && text[i + 1] == '.') {
            // In "a..b"..c the pair at offset 2 follows one quote and is passed over; the pair at
            // offset 6 follows two quotes and is returned.
            if (quotes % 2 == 0) return i;
            i += 2;
            continue;
        }
        if (text[i] == '\\' && text[i + 1] == '"') {
            i += 2;
            continue;
        }
        if (text[i] == '"') ++quotes;
        ++i;
    }
    return kNone;
}

// Compares as text, so 07 and 7 differ. Empty and "0" count as equal, which makes an unassigned
// variable equal to 0.
bool IsEquals(const std::string& a, const std::string& b) {
    if (a == b) return true;
    return (a.empty() && b == "0") || (b.empty() && a == "0");
}

// A plain decimal integer with optional surrounding white space and sign, in 32-bit range.
std::optional<std::int32_t> ParseInt(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    Index at = 0;
    while (at < text.size() && isSpace(text[at])) ++at;
    Index end = text.size();
    while (end > at && isSpace(text[end - 1])) --end;
    bool negative = false;
    if (at < end && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= end) return std::nullopt;
    std::int64_t value = 0;
    for (Index i = at; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Allows one more than the 32-bit maximum, because the sign is applied later and
        // -2147483648 must still parse. Stopping here also keeps a long run of digits from
        // overflowing the 64-bit value.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// A digit cannot start a name, so EvalInt copies the 12 in "12+a" unchanged and looks up only a.
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

// Offsets and counts are in bytes. A count past the end is cut to what remains: start 3 and count
// 10 on "hello" give "lo".
std::string ExpressionEvaluator::Part(std::string_view text, std::int32_t start, std::int32_t count) {
    if (count < 1 || start < 0 || static_cast<Index>(start) >= text.size()) return {};
    return std::string(text.substr(static_cast<Index>(start), static_cast<Index>(count)));
}

// Takes the rest of the text from a start of at least 1; unlike the form with a count, a start of
// 0 gives an empty result.
std::string ExpressionEvaluator::Part(std::string_view text, std::int32_t start) {
    if (start < 1 || static_cast<Index>(start) >= text.size()) return {};
    return std::string(text.substr(static_cast<Index>(start)));
}

// Accepts exactly these three spellings, and writes the value on both paths.
bool ExpressionEvaluator::TryParseTrue(std::string_view text, std::int32_t& value) {
    if (text == "true" || text == "True" || text == "TRUE") {
        value = 1;
        return true;
    }
    value = 0;
    return false;
}

// A stored variable comes first, even one named "true". Without one, a spelling of true reads as
// "1" and anything else as empty text.
std::string ExpressionEvaluator::GetValue(std::string_view name) const {
    if (!name.empty()) {
        auto found = variables_.find(name);
        if (found != variables_.end()) return found->second;
    }
    std::int32_t truth = 0;
    return TryParseTrue(name, truth) ? "1" : "";
}

// Stored text that is not a whole 32-bit integer counts as 0, unless the name itself is a spelling
// of true.
std::int32_t ExpressionEvaluator::GetInt(std::string_view name) const {
    if (auto parsed = ParseInt(GetValue(name))) return *parsed;
    std::int32_t truth = 0;
    return TryParseTrue(name, truth) ? 1 : 0;
}

bool ExpressionEvaluator::Compare(std::string_view condition) const {
    // The text still to test is always a suffix of `condition`, starting at `offset`. The
    // positions found in it are kept while they lie ahead, so that a long chain of operators
    // is read in one pass.
    const Index lastParen = condition.rfind('(');
    const Index lastQuote = condition.rfind('"');
    Index offset = 0;
    Index nextOr = kNone, nextAnd = kNone;
    bool orKnown = false, andKnown = false;
    auto relative = [&](Index& cached, bool& known, std::string_view op) -> std::int64_t {
        // A cached "none" stays valid, since an operator missing from the longer text cannot
        // appear in its suffix. Only a position that now lies behind the offset needs a new
        // search.
        if (!known || (cached != kNone && cached < offset)) {
            cached = condition.find(op, offset);
            known = true;
        }
        return cached == kNone ? -1 : static_cast<std::int64_t>(cached - offset);
    };
    while (true) {
        const std::string_view text = condition.substr(offset);
        // Reached for an empty condition and after a trailing operator: "a||" with a false, or
        // "a&&" with a true, ends here as false.
        if (text.empty()) return false;
        const bool hasParen = lastParen != kNone && lastParen >= offset;
        const bool hasQuote = lastQuote != kNone && lastQuote >= offset;
        // Must come before the splits: cutting "(a||b)&&c" at "||" would break the group apart.
        // With a quote still ahead the text is split instead, since the arithmetic path has no
        // string values.
        if (hasParen && !hasQuote) return MathCompare(text);

        // Splitting at "||" before "&&" makes "&&" bind tighter: "a&&b||c" tests "a&&b" first,
        // then c. The left part holds no further "||", so the recursion stays shallow.
        std::int64_t p = relative(nextOr, orKnown, "||");
        if (p >= 1) {
            if (Compare(text.substr(0, static_cast<Index>(p)))) return true;
            offset += static_cast<Index>(p) + 2;
            continue;
        }
        p = relative(nextAnd, andKnown, "&&");
        if (p >= 1) {
            if (!Compare(text.substr(0, static_cast<Index>(p)))) return false;
            offset += static_cast<Index>(p) + 2;
            continue;
        }
        const std::int64_t e = Find(text, "==");
        const std::int64_t n = Find(text, "!=");
        if (e >= 1 || n >= 1) {
            // The operator that stands first decides, and everything after it forms the right
            // side.
            const bool notEquals = e < 1 || (n >= 0 && n < e);
            const auto at = static_cast<Index>(notEquals ? n : e);
            const bool equal = IsEquals(Eval(text.substr(0, at)), Eval(text.substr(at + 2)));
            return notEquals ? !equal : equal;
        }
        return MathCompare(text);
    }
}

// Treats logic as arithmetic: "or" becomes a sum, "and" a product, and a result above zero is
// true. With a = 0 and b = 2, "(a||b)" becomes "(0+2)", which is 2 and so true. XPath writes
// equality with a single "=".
bool ExpressionEvaluator::MathCompare(std::string_view mathExpression) const {
    std::string text = ReplaceAll(mathExpression, "||", "+");
    text = ReplaceAll(text, "&&", "*");
    text = ReplaceAll(text, "==", "=");
    return EvalInt(text) > 0;
}

std::string ExpressionEvaluator::Eval(std::string_view expression) const {
    // Concatenations are taken left to right: each piece before an unquoted ".." is a value
    // of its own, and the rest is evaluated the same way.
    std::string out;
    std::string_view text = Trim(expression);
    while (true) {
        const Index at = FindConcatenation(text);
        if (at == kNone) {
            out += EvalPiece(text);
            return out;
        }
        out += EvalPiece(Trim(text.substr(0, at)));
        text = Trim(text.substr(at + 2));
    }
}

std::string ExpressionEvaluator::EvalPiece(std::string_view text) const {
    // Tested before the operators, so that "a-b" in quotes stays text. A single quote mark is both
    // front and back; the size check turns it into an empty string.
    if (!text.empty() && text.front() == '"' && text.back() == '"') {
        const std::string_view inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
        return ReplaceAll(inner, "\\\"", "\"");
    }
    if (text.find_first_of("*+-/%|&()") != kNone) return std::to_string(EvalInt(text));
    // Digits are returned as written, so 007 keeps its zeros.
    if (AllNumberChars(text)) return std::string(text);
    return GetValue(text);
}

std::int32_t ExpressionEvaluator::EvalInt(std::string_view expression) const {
    std::string replaced;
    replaced.reserve(expression.size());
    for (Index i = 0; i < expression.size();) {
        if (IsNameStart(expression[i])) {
            Index end = i + 1;
            while (end < expression.size() && IsNamePart(expression[end])) ++end;
            // Names must be replaced before Calculate adds the words div and mod, which would
            // otherwise be looked up as variables. A negative value goes in with its sign: with a
            // = -3, "5-a" becomes "5--3", which yields 8.
            replaced += std::to_string(GetInt(expression.substr(i, end - i)));
            i = end;
        } else {
            replaced += expression[i];
            ++i;
        }
    }
    return Calculate(replaced);
}

// Division is not integral until the end: "7/2" becomes "7 div 2", gives 3.5 and is cut to 3,
// while "-7/2" gives -3.
std::int32_t ExpressionEvaluator::Calculate(std::string_view arithmetic) {
    std::string text;
    text.reserve(arithmetic.size() * 2);
    for (char c : arithmetic) {
        switch (c) {
            case '+':
            case '-':
            case '*':
                text += ' ';
                text += c;
                text += ' ';
                break;
            case '/': text += " div "; break;
            case '%': text += " mod "; break;
            default: text += c;
        }
    }
    const std::optional<double> number = Platform::EvaluateXPathNumber(text);
    // No result, or not-a-number, counts as 0.
    if (!number || std::isnan(*number)) return 0;
    const double truncated = std::trunc(*number);
    // Clamps before the cast, because converting a double outside the 32-bit range is undefined
    // behaviour. Infinities end here too.
    if (truncated >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (truncated <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(truncated);
}

bool ExpressionEvaluator::Execute(std::string_view statement) {
    if (statement.empty()) return false;
    const std::int64_t p = Find(statement, "=");
    if (p >= 1) {
        const std::string_view name = Trim(statement.substr(0, static_cast<Index>(p)));
        if (name.empty()) return false;
        // Evaluated before the variable is stored, so "a=a+1" reads the old value of a.
        std::string value = Eval(statement.substr(static_cast<Index>(p) + 1));
        variables_.insert_or_assign(std::string(name), std::move(value));
        return true;
    }
    const std::string_view trimmed = Trim(statement);
    const bool increment = trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "++";
    const bool decrement = trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "--";
    if (!increment && !decrement) return false;
    const std::string_view name = TrimEnd(trimmed.substr(0, trimmed.size() - 2));
    if (name.empty()) return false;
    // 32-bit wrap-around, as integer arithmetic on the stored value.
    const std::int64_t next = static_cast<std::int64_t>(GetInt(name)) + (increment ? 1 : -1);
    const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(next));
    variables_.insert_or_assign(std::string(name), std::to_string(wrapped));
    return true;
}

}  // namespace Taleweave::Player
