#pragma once
// Invariant-culture texts of numbers, as params entries carry them and the MessagePack-to-JSON
// rendering writes them: an ASCII "-" whatever the device's locale, a decimal point, no group
// separators.

#include <cstdint>
#include <string>

namespace Taleweave::Records {

// Decimal text of an integer: an optional "-", the digits, no leading zeros.
std::string IntegerText(int64_t value);

// The shortest text that reads back as the same float: plain digits while the decimal
// exponent lies from -4 to 6, else "d.dddE+XX" / "E-XX" (1 gives "1", 0.25 "0.25").
// NaN and the infinities give "NaN", "Infinity" and "-Infinity".
std::string FloatText(float value);
// The same for a double, plain digits for exponents from -4 to 14.
std::string DoubleText(double value);
// The general number text of a float with at most seven significant digits (rounded half away
// from zero), plain digits while the decimal exponent lies from -4 to 6, else "d.ddddddE+XX":
// 1 gives "1", 0.25 "0.25", 1/3 "0.3333333". The volume settings carry volumes in this form.
std::string GeneralFloatText(float value);

// A decimal number: `units` × 10^−scale (1.50 is {150, 2}).
struct Decimal {
    int64_t units = 0;
    uint8_t scale = 0;
};

// The decimal's text without a format string: an optional "-", the integer digits, and for a
// scale above zero a point and exactly `scale` digits (trailing zeros stay): 120, 0.99, 1.50.
std::string DecimalText(Decimal value);

}  // namespace Taleweave::Records
