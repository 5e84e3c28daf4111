/*
 * Pins the exact number texts with tables of values and expected strings, chosen mostly around the
 * points where the notation switches, a rounding carries or zeros must be padded.
 */
#include "records/msgpack/invariant_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Taleweave::Records {
namespace {

TEST(InvariantText, IntegersHaveAnAsciiMinusAndNoLeadingZeros) {
    EXPECT_EQ(IntegerText(0), "0");
    EXPECT_EQ(IntegerText(42), "42");
    EXPECT_EQ(IntegerText(-1), "-1");
    EXPECT_EQ(IntegerText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

TEST(InvariantText, FloatsAreTheShortestRoundTripText) {
    struct Case {
        float value;
        const char* text;
    };
    // The switch sits between exponents 6 and 7: 1234567 stays plain and 16777216 turns
    // scientific. At the low end 0.0001 has exponent -4 and stays plain, while 0.00001 has -5.
    const Case cases[] = {
        {1.0f, "1"},
        {0.5f, "0.5"},
        {0.25f, "0.25"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {0.0f, "0"},
        {100.0f, "100"},
        {1234567.0f, "1234567"},
        {16777216.0f, "1.6777216E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatText(c.value), c.text) << c.value;
    // Doubles switch later: exponent 15 is scientific, and the 15 digits of the next case,
    // exponent 14, are plain.
    EXPECT_EQ(DoubleText(1e15), "1E+15");
    EXPECT_EQ(DoubleText(123456789012345.0), "123456789012345");
    EXPECT_EQ(DoubleText(0.1), "0.1");
}

TEST(InvariantText, GeneralFloatTextKeepsAtMostSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // For 16777216 the eighth digit, 6, rounds 1677721 up to 1677722. For 0.29999998 the carry
    // leaves 3000000, whose trailing zeros are dropped.
    const Case cases[] = {
        {1.0f, "1"},
        {0.25f, "0.25"},
        {0.1f, "0.1"},
        {-1.5f, "-1.5"},
        {1.0f / 3.0f, "0.3333333"},  // the shortest round trip would be 0.33333334
        {1234567.5f, "1234568"},     // an exact half rounds away from zero
        {0.29999998f, "0.3"},        // the rounding carries
        {9.9999997e-05f, "0.0001"},  // into a new leading digit and exponent
        {16777216.0f, "1.677722E+07"},
        {0.00001f, "1E-05"},
        {0.0f, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(GeneralFloatText(c.value), c.text) << c.value;
}

TEST(InvariantText, DecimalsKeepTheirScale) {
    struct Case {
        Decimal value;
        const char* text;
    };
    // {-5, 3} pads "5" to "0005" before the point is placed, which gives -0.005. The smallest
    // int64 has no positive counterpart in its type, so it checks the unsigned magnitude.
    const Case cases[] = {
        {{120, 0}, "120"},
        {{99, 2}, "0.99"},
        {{150, 2}, "1.50"},
        {{-5, 3}, "-0.005"},
        {{0, 2}, "0.00"},
        {{-120, 1}, "-12.0"},
        {{std::numeric_limits<int64_t>::min(), 0}, "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecimalText(c.value), c.text);
}

}  // namespace
}  // namespace Taleweave::Records
