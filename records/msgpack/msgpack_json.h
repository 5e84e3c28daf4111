#pragma once
// MessagePack-to-JSON rendering of encoded bytes, as the request error report sends a failed
// request to the server: one value after the other, no white space, only \b \t \n \f \r \" and
// \\ escaped in strings, bin as Base64, the timestamp extension as ISO 8601 round-trip text.

#include <cstdint>
#include <span>
#include <string>

#include "common/result.h"

namespace Taleweave::Records {

// Renders every value of `bytes` in turn; an empty input gives "". Fails with the reader's
// MessagePackError text on bytes that are not MessagePack (a truncated value, 0xc1, nesting too
// deep, a timestamp that cannot be a date).
Common::Result<std::string> MessagePackToJson(std::span<const uint8_t> bytes);

// The same rendering with every value replaced by "[redacted]", apart from nil, booleans and
// the string under a map key "id" (the API id of a params entry). Keys and structure stay, so a
// log line shows which operations failed without receipts, save data, tokens or passwords.
// Fails as MessagePackToJson does.
Common::Result<std::string> MessagePackToRedactedJson(std::span<const uint8_t> bytes);

// Standard Base64 (RFC 4648 alphabet, with padding).
std::string Base64Encode(std::span<const uint8_t> bytes);

}  // namespace Taleweave::Records
