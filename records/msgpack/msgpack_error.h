#pragma once
// MessagePackError: the one failure of reading or writing MessagePack. Its message is the text
// that the server client reports after "Error: unable to decode server response: ".

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Taleweave::Records {

class MessagePackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Name of the MessagePack format family that a type byte starts ("fixmap", "uint 64", "nil" ...).
std::string_view MessagePackFormatName(uint8_t code);

// "code is invalid. code:{code} format:{name}": a type byte that the value in hand does not accept.
[[noreturn]] void ThrowInvalidCode(uint8_t code);
// A uint 32 above 2^31 − 1, or a map 32 / array 32 count of 2^31 or more.
[[noreturn]] void ThrowOverflow();
// The input ends inside a value (also: a header counts more entries than bytes follow).
[[noreturn]] void ThrowTruncated();

inline constexpr std::string_view kOverflowMessage = "Arithmetic operation resulted in an overflow.";
inline constexpr std::string_view kTruncatedMessage = "MessagePack data ends inside a value";

}  // namespace Taleweave::Records
