#pragma once
// ExpressionEvaluator: the story variables (every value a text) and the small condition and
// statement language written about them in chapter data. The language is read by splitting
// text in a fixed order of tests, not by a grammar; that order is part of its meaning.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/reflect/ordered_map.h"

namespace Taleweave::Player {

using StoryVariables = Common::OrderedMap<std::string, std::string>;

class ExpressionEvaluator {
public:
    // The truth of a condition ("||", then "&&", then one "==" or "!=" comparing texts;
    // otherwise a numeric comparison through the arithmetic core).
    bool Compare(std::string_view condition) const;
    // An assignment "name = value", an increment "name++" or a decrement "name--"; true when
    // a variable was written.
    bool Execute(std::string_view statement);
    // The value of an expression as text.
    std::string Eval(std::string_view expression) const;
    // The value of an arithmetic expression after variable names are replaced by their
    // integer values.
    std::int32_t EvalInt(std::string_view expression) const;
    // The arithmetic core: + - * / % and comparisons with XPath 1.0 number semantics,
    // truncated and saturated to 32 bits; invalid text gives 0.
    static std::int32_t Calculate(std::string_view arithmetic);
    // A variable's value; "1" for the words true, True and TRUE when no such variable exists.
    std::string GetValue(std::string_view name) const;
    // A variable's value as an integer (0 when it is none).
    std::int32_t GetInt(std::string_view name) const;
    // True, with value 1, for exactly "true", "True" or "TRUE"; false with value 0 otherwise.
    static bool TryParseTrue(std::string_view text, std::int32_t& value);
    // The substring from `start` with `count` characters; empty when count < 1.
    static std::string Part(std::string_view text, std::int32_t start, std::int32_t count);
    // The substring from `start` to the end; empty when start < 1.
    static std::string Part(std::string_view text, std::int32_t start);

    StoryVariables& Variables() { return variables_; }
    const StoryVariables& Variables() const { return variables_; }

private:
    bool MathCompare(std::string_view mathExpression) const;
    std::string EvalPiece(std::string_view text) const;

    StoryVariables variables_;
};

}  // namespace Taleweave::Player
