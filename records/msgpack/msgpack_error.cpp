/*
 * Turns a type byte into its format name and raises the reader's failures, all as MessagePackError
 * with a fixed or composed message.
 */
#include "records/msgpack/msgpack_error.h"

namespace Taleweave::Records {

// The range checks depend on their order: each upper bound assumes the lower ranges have already
// returned, so 0x85 passes the first test and is a fixmap by the second.
std::string_view MessagePackFormatName(uint8_t code) {
    if (code <= 0x7f) return "positive fixint";
    if (code <= 0x8f) return "fixmap";
    if (code <= 0x9f) return "fixarray";
    if (code <= 0xbf) return "fixstr";
    // Tested before the switch, so that only 0xc0 to 0xdf reach it and the default can stand for
    // 0xdf alone.
    if (code >= 0xe0) return "negative fixint";
    switch (code) {
        case 0xc0: return "nil";
        case 0xc1: return "(never used)";
        case 0xc2: return "false";
        case 0xc3: return "true";
        case 0xc4: return "bin 8";
        case 0xc5: return "bin 16";
        case 0xc6: return "bin 32";
        case 0xc7: return "ext 8";
        case 0xc8: return "ext 16";
        case 0xc9: return "ext 32";
        case 0xca: return "float 32";
        case 0xcb: return "float 64";
        case 0xcc: return "uint 8";
        case 0xcd: return "uint 16";
        case 0xce: return "uint 32";
        case 0xcf: return "uint 64";
        case 0xd0: return "int 8";
        case 0xd1: return "int 16";
        case 0xd2: return "int 32";
        case 0xd3: return "int 64";
        case 0xd4: return "fixext 1";
        case 0xd5: return "fixext 2";
        case 0xd6: return "fixext 4";
        case 0xd7: return "fixext 8";
        case 0xd8: return "fixext 16";
        case 0xd9: return "str 8";
        case 0xda: return "str 16";
        case 0xdb: return "str 32";
        case 0xdc: return "array 16";
        case 0xdd: return "array 32";
        case 0xde: return "map 16";
        default: return "map 32";  // 0xdf
    }
}

void ThrowInvalidCode(uint8_t code) {
    std::string text = "code is invalid. code:";
    // to_string takes the byte as an int and writes decimal digits, so 0xc1 reads "193"; appending
    // the byte itself would add a raw character.
    text += std::to_string(code);
    text += " format:";
    text += MessagePackFormatName(code);
    throw MessagePackError(text);
}

// The explicit std::string is needed because runtime_error has no constructor from string_view.
void ThrowOverflow() { throw MessagePackError(std::string(kOverflowMessage)); }

void ThrowTruncated() { throw MessagePackError(std::string(kTruncatedMessage)); }

}  // namespace Taleweave::Records
