/*
 * Pins the expression language with tables of small cases, each giving a text and the result that
 * must come out. Conditions run through Compare and statements through Execute, in both cases on
 * an evaluator built afresh for the row, so no row sees what another wrote. After Execute the
 * variable store is read back as well, since the return value alone does not show what was stored.
 * The arithmetic core and the substring helpers are static and are called directly. Several rows
 * hold surprising results that follow from the fixed order of text tests.
 */
#include "player/engine/expression_evaluator.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace Taleweave::Player {
namespace {

// Starting variables of one row; empty braces mean that none are set.
struct Vars {
    std::vector<std::pair<std::string, std::string>> values;
};

// Writes straight into the store instead of going through Execute, so a value such as "  42 "
// keeps its spaces and a name such as "true" can be set. If a name is listed twice, the later
// value wins.
ExpressionEvaluator With(const Vars& vars) {
    ExpressionEvaluator e;
    for (const auto& [k, v] : vars.values) e.Variables().insert_or_assign(k, v);
    return e;
}

// With "==" both sides are texts: count is "3", so it equals 3 but not 03. An unquoted word is a
// variable name, so name == Ann holds only once a variable Ann has the value "Ann". The row with
// just a = 1 pins precedence: a == 1 is enough by itself, whereas grouping the "||" first would
// need c == 3 as well and give false.
TEST(ExpressionCompare, ConditionTable) {
    struct Case {
        Vars vars;
        const char* condition;
        bool expected;
    };
    const Vars count{{{"count", "3"}}};
    const std::vector<Case> cases = {
        // Text comparison on the splitting path, numbers on the arithmetic path.
        {count, "count == 3", true},
        {count, "count == 03", false},
        {count, "(count == 03)", true},
        {count, "count > 2", true},
        {count, "count", true},
        {count, "count - 3", false},
        {count, "count != 3", false},
        {count, "count >= 3 && count < 4", true},
        {count, "count >= 3 && count < 3", false},
        // Unset variables equal "0" and the empty text.
        {{}, "flag == 0", true},
        {{}, "flag != 0", false},
        {{}, "flag", false},
        {{}, "", false},
        {{}, "00 == 0", false},
        {{}, "3 == 03", false},
        {{}, "3 == 3", true},
        // Quoted strings.
        {{{{"name", "Ann"}}}, "name == \"Ann\"", true},
        {{{{"name", "Ann"}}}, "name == Ann", false},
        {{{{"name", "Ann"}, {"Ann", "Ann"}}}, "name == Ann", true},
        {{{{"name", "Ann"}}}, "name != \"Bob\"", true},
        // "||" binds loosest and short-circuits, then "&&".
        {{{{"a", "1"}}}, "a == 1 || b == 2 && c == 3", true},
        {{{{"b", "2"}, {"c", "3"}}}, "a == 1 || b == 2 && c == 3", true},
        {{{{"b", "2"}, {"c", "4"}}}, "a == 1 || b == 2 && c == 3", false},
        {{{{"a", "2"}, {"b", "3"}}}, "(a > 1) && (b > 2)", true},
        {{{{"a", "2"}, {"b", "1"}}}, "(a > 1) && (b > 2)", false},
        {count, "(count || flag)", true},
        {count, "(flag && count)", false},
        // One comparison per condition: the first operator wins, the rest is a value.
        {{}, "a == b == c", true},              // a ("") against the value of the name "b == c" ("")
        {{{{"x", "1"}}}, "x != 1 == 2", true},  // "!=" comes first: "1" != "" ...
        {{}, "x == 1 != 2", true},              // "==" first: "" against the name "1 != 2"
        // An operator at position 0 is not split on.
        {{}, "!= 3", false},
        {{}, "== 0", false},
        // The truth words.
        {{}, "true", true},
        {{}, "TRUE", true},
        {{}, "yes", false},
        {{{{"true", "0"}}}, "true", false},
        // Splitting looks inside quoted strings too.
        {{}, "(x == \"a\")", true},  // both sides become invalid arithmetic: "0" == "0"
        {{{{"s", "a||b"}}}, "s == \"a||b\"", false},
    };
    for (const Case& c : cases) {
        ExpressionEvaluator e = With(c.vars);
        // The condition is streamed out to identify the failing row, and EXPECT lets the remaining
        // rows run.
        EXPECT_EQ(e.Compare(c.condition), c.expected) << c.condition;
    }
}

// An unset variable counts as 0, so y-- stores -1. Division by zero saturates to the 32-bit limit
// with the dividend's sign, and 0 / 0 gives 0, but x++ at 2147483647 wraps to -2147483648. A plain
// number is stored as written (007 stays 007), while arithmetic stores its integer result. The
// name is whatever precedes the "=", trimmed, which is why x += 1 writes a variable called "x +".
TEST(ExpressionExecute, StatementTable) {
    struct Case {
        Vars vars;
        const char* statement;
        bool written;
        const char* name;
        const char* value;  // null: the variable must not exist
    };
    const std::vector<Case> cases = {
        {{}, "x = 5", true, "x", "5"},
        {{{{"x", "5"}}}, "x++", true, "x", "6"},
        {{}, "y--", true, "y", "-1"},
        {{}, "z ++", true, "z", "1"},
        {{}, "x = 7 / 2", true, "x", "3"},
        {{}, "x = -7 / 2", true, "x", "-3"},
        {{}, "x = -7 % 2", true, "x", "-1"},
        {{}, "x = 2 + 3 * 4", true, "x", "14"},
        {{}, "x = 2 * (3 + 4)", true, "x", "14"},
        {{}, "x = 10 - 2 - 3", true, "x", "5"},
        {{}, "x = -(3)", true, "x", "-3"},
        {{}, "x = 3 > 2", true, "x", ""},  // no arithmetic character: read as a name
        {{}, "x = (3 > 2)", true, "x", "1"},
        {{}, "x = \"5\" + 1", true, "x", "6"},
        {{}, "x = 1 | 2", true, "x", "0"},
        {{}, "x = 1 & 2", true, "x", "0"},
        {{}, "x = 5 / 0", true, "x", "2147483647"},
        {{}, "x = -5 / 0", true, "x", "-2147483648"},
        {{}, "x = 0 / 0", true, "x", "0"},
        {{}, "x = 1.5", true, "x", ""},
        {{}, "x = 007", true, "x", "007"},
        {{}, "x = true", true, "x", "1"},
        {{{{"true", "yes"}}}, "x = true", true, "x", "yes"},
        {{{{"n", "4"}}}, "x = n * n", true, "x", "16"},
        {{{{"n", "abc"}}}, "x = n + 1", true, "x", "1"},
        {{}, " padded  = 4", true, "padded", "4"},
        {{}, "x += 1", true, "x +", "1"},
        {{{{"name", "Ann"}}}, "greeting = \"Hi, \" .. name .. \"!\"", true, "greeting", "Hi, Ann!"},
        {{{{"name", "Ann"}}}, "g = \"a..b\" .. name", true, "g", "a..bAnn"},
        {{}, "q = \"say \\\"hi\\\"\"", true, "q", "say \"hi\""},
        {{}, "q = \"\"", true, "q", ""},
        {{}, "q = \"", true, "q", ""},
        {{{{"x", "2147483647"}}}, "x++", true, "x", "-2147483648"},
        {{}, "d = \xD9\xA3", true, "d", "\xD9\xA3"},          // Arabic-Indic digit three
        {{}, "d = \xE2\x85\xAB", true, "d", "\xE2\x85\xAB"},  // Roman numeral twelve
        {{}, "d = \xF0\x9D\x9F\x98", true, "d", ""},          // outside the BMP: a name
        // Not statements.
        {{}, "== 3", false, "=", nullptr},
        {{}, "x", false, "x", nullptr},
        {{}, "", false, "", nullptr},
        {{}, "  = 3", false, "", nullptr},
        {{}, "++", false, "", nullptr},
        {{}, "x+", false, "x", nullptr},
    };
    for (const Case& c : cases) {
        ExpressionEvaluator e = With(c.vars);
        const std::size_t before = e.Variables().size();
        EXPECT_EQ(e.Execute(c.statement), c.written) << c.statement;
        const auto found = e.Variables().find(std::string(c.name));
        if (c.value) {
            // ASSERT leaves the test here, because the next line would dereference the end
            // iterator.
            ASSERT_NE(found, e.Variables().end()) << c.statement;
            EXPECT_EQ(found->second, c.value) << c.statement;
        } else {
            // Compares sizes instead of looking up one name, so a write under an unexpected name
            // is caught too. This works because the rows without a value start from an empty
            // store, where any write adds an entry.
            EXPECT_EQ(e.Variables().size(), before) << c.statement;
        }
    }
}

// GetValue returns empty text for both an empty and a missing variable. GetInt accepts outer
// spaces and a plus sign, but an inner gap gives 0. A number too large for 32 bits also gives 0
// here, where Calculate would saturate.
TEST(ExpressionValues, GetValueAndGetInt) {
    ExpressionEvaluator e = With(
        {{{"empty", ""}, {"n", "  42 "}, {"p", "+7"}, {"gap", "4 2"}, {"big", "99999999999"}, {"neg", "-2147483648"}}});
    EXPECT_EQ(e.GetValue("empty"), "");
    EXPECT_EQ(e.GetValue("missing"), "");
    EXPECT_EQ(e.GetValue("True"), "1");
    EXPECT_EQ(e.GetValue(""), "");
    EXPECT_EQ(e.GetInt("n"), 42);
    EXPECT_EQ(e.GetInt("p"), 7);
    EXPECT_EQ(e.GetInt("gap"), 0);
    EXPECT_EQ(e.GetInt("big"), 0);
    EXPECT_EQ(e.GetInt("neg"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(e.GetInt("true"), 1);
    EXPECT_EQ(e.GetInt("missing"), 0);
    // Starts at a nonzero value to prove that a failed parse writes 0 and does not leave the old
    // number.
    std::int32_t v = 5;
    EXPECT_FALSE(ExpressionEvaluator::TryParseTrue("tRue", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ExpressionEvaluator::TryParseTrue("TRUE", v));
    EXPECT_EQ(v, 1);
}

TEST(ExpressionValues, EvalRules) {
    ExpressionEvaluator e = With({{{"name", "Ann"}, {"n", "3"}}});
    EXPECT_EQ(e.Eval("  name  "), "Ann");
    EXPECT_EQ(e.Eval("\"quoted\""), "quoted");
    EXPECT_EQ(e.Eval("n + 1"), "4");
    EXPECT_EQ(e.Eval("0012"), "0012");
    EXPECT_EQ(e.Eval(""), "");
    EXPECT_EQ(e.Eval("name .. \" and \" .. n"), "Ann and 3");
    // The dots inside the quotes are content; only the pair between the two literals joins them,
    // leaving four dots.
    EXPECT_EQ(e.Eval("\"x..\" .. \"..y\""), "x....y");
    // Names are replaced inside quotes on the arithmetic path, and letters never reach the
    // arithmetic core: the exponent of 1e3 is a name.
    EXPECT_EQ(e.Eval("\"n\" + 1"), "4");
    // The unset name e3 is replaced by 0 directly after the 1, so the core reads 10.
    EXPECT_EQ(e.EvalInt("1e3"), 10);
}

// Fractions are cut toward zero (-2.9 gives -2), and a remainder takes the dividend's sign (7 % -2
// gives 1). Comparisons bind looser than sums, so 2 + 3 = 5 compares 5 with 5 and yields 1. The
// row "1) + (2" gives 3, just as "(1) + (2)" would.
TEST(ExpressionCalculate, ArithmeticCore) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"7 / 2", 3},
        {"-7 / 2", -3},
        {"-7 % 2", -1},
        {"7 % -2", 1},
        {"1 / 0", std::numeric_limits<std::int32_t>::max()},
        {"-1 / 0", std::numeric_limits<std::int32_t>::min()},
        {"0 / 0", 0},
        {"3 = 3", 1},
        {"2 < 1", 0},
        {"1 != 2", 1},
        {"2 + 3 = 5", 1},
        {"", 0},
        {"abc", 0},
        {"1 +", 0},
        {"(1", 0},
        {"3000000000", std::numeric_limits<std::int32_t>::max()},
        {"-3000000000", std::numeric_limits<std::int32_t>::min()},
        {"2.9", 2},
        {"-2.9", -2},
        {"\"12\"", 12},
        {"'5' * 2", 10},
        {"1) + (2", 3},
        {"count()", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpressionEvaluator::Calculate(c.text), c.expected) << c.text;
}

// Nesting has a limit somewhere between 200 levels, which still evaluate, and 100000, which give
// 0. Joining with ".." must cope with 20000 operators in one statement.
TEST(ExpressionCalculate, HostileTextGivesZero) {
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(ExpressionEvaluator::Calculate(deep), 0);
    const std::string nested = std::string(200, '(') + "1" + std::string(200, ')');
    EXPECT_EQ(ExpressionEvaluator::Calculate(nested), 1);
    // The explicit length keeps the zero byte in the string. The result must be 0, not the 5 that
    // reading only up to that byte would give.
    EXPECT_EQ(ExpressionEvaluator::Calculate(std::string("5\0", 2) + ")"), 0);
    EXPECT_EQ(ExpressionEvaluator::Calculate("document('/etc/passwd')"), 0);
    EXPECT_EQ(ExpressionEvaluator::Calculate("$x"), 0);
    ExpressionEvaluator e;
    const std::string chain = [] {
        std::string s = "x = \"a\"";
        for (int i = 0; i < 20000; ++i) s += " .. \"a\"";
        return s;
    }();
    EXPECT_TRUE(e.Execute(chain));
    // One letter comes from the first literal and one from each of the 20000 joins.
    EXPECT_EQ(e.Variables().find(std::string("x"))->second.size(), 20001u);
}

// Positions count from zero, and a count past the end is clipped, so start 3 with count 10 gives
// "lo". The two forms differ at start 0: with a count it takes the first characters, without one
// the result is empty.
TEST(ExpressionParts, PartForms) {
    EXPECT_EQ(ExpressionEvaluator::Part("hello", 1, 3), "ell");
    EXPECT_EQ(ExpressionEvaluator::Part("hello", 0, 2), "he");
    EXPECT_EQ(ExpressionEvaluator::Part("hello", 1, 0), "");
    EXPECT_EQ(ExpressionEvaluator::Part("hello", 3, 10), "lo");
    EXPECT_EQ(ExpressionEvaluator::Part("hello", 2), "llo");
    EXPECT_EQ(ExpressionEvaluator::Part("hello", 0), "");
    EXPECT_EQ(ExpressionEvaluator::Part("hello", 9), "");
}

}  // namespace
}  // namespace Taleweave::Player
