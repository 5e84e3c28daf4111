#include "records/msgpack/invariant_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace Taleweave::Records {

namespace {

// Writes significant `digits` (no leading zeros, at least one digit) of a value whose decimal
// exponent is `exponent`: plain notation while the exponent is in [-4, fixedLimit), else
// scientific with a signed exponent of at least two digits.
std::string Compose(bool negative, std::string digits, int exponent, int fixedLimit) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (negative) out.push_back('-');
    if (digits == "0") {
        out.push_back('0');
        return out;
    }
    if (exponent >= -4 && exponent < fixedLimit) {
        int pointAt = exponent + 1;  // digits before the point
        if (pointAt <= 0) {
            out.append("0.");
            out.append(static_cast<size_t>(-pointAt), '0');
            out.append(digits);
        } else if (static_cast<size_t>(pointAt) >= digits.size()) {
            out.append(digits);
            out.append(static_cast<size_t>(pointAt) - digits.size(), '0');
        } else {
            out.append(digits, 0, static_cast<size_t>(pointAt));
            out.push_back('.');
            out.append(digits, static_cast<size_t>(pointAt));
        }
        return out;
    }
    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out.push_back('.');
        out.append(digits, 1);
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    int magnitude = std::abs(exponent);
    if (magnitude < 10) out.push_back('0');
    out.append(std::to_string(magnitude));
    return out;
}

// Splits a finite value written by to_chars in scientific form into sign, digits and exponent.
struct Scientific {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};
Scientific Split(std::string_view text) {
    Scientific out;
    out.negative = !text.empty() && text[0] == '-';
    if (out.negative) text.remove_prefix(1);
    size_t e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') out.digits.push_back(c);
    }
    out.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    return out;
}

// Formats the shortest round-trip digits of a finite value, in plain notation while the
// decimal exponent is in [-4, fixedLimit), else in scientific notation.
template <class T>
std::string ShortestText(T value, int fixedLimit) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    Scientific parts = Split(std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
    return Compose(parts.negative, std::move(parts.digits), parts.exponent, fixedLimit);
}

}  // namespace

std::string IntegerText(int64_t value) {
    char buffer[24];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string FloatText(float value) { return ShortestText(value, 7); }

std::string DoubleText(double value) { return ShortestText(value, 15); }

std::string GeneralFloatText(float value) {
    constexpr size_t kSignificant = 7;
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // Every float has an exact decimal expansion of fewer than 120 significant digits, so these
    // digits are exact and the rounding below sees the true value.
    char buffer[160];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 120);
    Scientific parts = Split(std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
    if (parts.digits.size() > kSignificant) {
        bool up = parts.digits[kSignificant] >= '5';  // half away from zero
        parts.digits.resize(kSignificant);
        for (size_t i = kSignificant; up && i-- > 0;) {
            if (parts.digits[i] == '9') {
                parts.digits[i] = '0';
            } else {
                ++parts.digits[i];
                up = false;
            }
        }
        if (up) {  // 9999999.5 and the like carry into a new leading digit
            parts.digits.insert(parts.digits.begin(), '1');
            parts.digits.pop_back();
            ++parts.exponent;
        }
    }
    return Compose(parts.negative, std::move(parts.digits), parts.exponent, static_cast<int>(kSignificant));
}

std::string DecimalText(Decimal value) {
    bool negative = value.units < 0;
    // The magnitude as unsigned, so that the smallest int64 has a text too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value.units) : static_cast<uint64_t>(value.units);
    std::string digits = std::to_string(magnitude);
    if (digits.size() <= value.scale) digits.insert(0, value.scale + 1 - digits.size(), '0');
    std::string out;
    if (negative) out.push_back('-');
    if (value.scale == 0) {
        out.append(digits);
        return out;
    }
    out.append(digits, 0, digits.size() - value.scale);
    out.push_back('.');
    out.append(digits, digits.size() - value.scale, value.scale);
    return out;
}

}  // namespace Taleweave::Records
