/*
 * Renders MessagePack to JSON text in a single pass, without building a tree. One recursive
 * function looks at the type of the next value, reads it from the shared reader and appends its
 * text, calling itself for array elements and map entries. The redacted form takes the same path
 * and reads the same values, so both forms refuse the same malformed input. Errors travel as
 * exceptions up to RenderJson, which turns them into a failed Result.
 */
#include "records/msgpack/msgpack_json.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "common/digest.h"
#include "records/msgpack/invariant_text.h"
#include "records/msgpack/msgpack_error.h"
#include "records/msgpack/msgpack_reader.h"

namespace Taleweave::Records {

namespace {

// Carries its own quotes, so it can be appended as a complete JSON string.
constexpr std::string_view kRedacted = "\"[redacted]\"";

// Works on bytes. Those of a multi-byte UTF-8 character are all 0x80 or above, match no case and
// pass through unchanged, as do the control characters not listed.
void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '\b': out.append("\\b"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\f': out.append("\\f"); break;
            case '\r': out.append("\\r"); break;
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            default: out.push_back(c);
        }
    }
    out.push_back('"');
}

// The sign flag decides how the 64 bits are read: all bits set is 18446744073709551615 when not
// negative, but -1 when negative. The longest result has 20 characters, so the buffer suffices.
void AppendDecimal(std::string& out, const MessagePackReader::Integer& value) {
    char digits[24];
    std::to_chars_result r;
    if (value.negative) {
        r = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value.bits));
    } else {
        r = std::to_chars(digits, digits + sizeof digits, value.bits);
    }
    out.append(digits, r.ptr);
}

// The invariant default text of the number (a decimal point, never a comma).
void AppendFloat(std::string& out, double value, bool isFloat32) {
    // Narrowing back to float keeps the short text: 0.1f formatted as a double would come out as
    // 0.10000000149011612.
    out.append(isFloat32 ? FloatText(static_cast<float>(value)) : DoubleText(value));
}

// Days since 1970-01-01 to a proleptic Gregorian date.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    // Counts from 1 March of year 0, which puts a leap day at the end of its counting year. Day 0
    // becomes 719468: era 4, year of era 369, day of year 306, month index 10, hence 1 January,
    // and the last step raises 1969 to 1970.
    days += 719468;
    // Division truncates toward zero, so negative days are shifted first to round down.
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(days - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    year = static_cast<int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the counting year that began in March, so they belong to the next
    // calendar year.
    if (month <= 2) ++year;
}

// The timestamp extension (type −1) as the "o" round-trip text of a UTC date and time:
// yyyy-MM-ddTHH:mm:ss.fffffffZ, in 100-nanosecond ticks.
void AppendTimestamp(std::string& out, std::span<const uint8_t> payload) {
    // Reads `width` bytes as a big-endian number; the caller must keep at + width within the
    // payload.
    auto be = [&](size_t at, size_t width) {
        uint64_t v = 0;
        for (size_t i = 0; i < width; ++i) v = (v << 8) | payload[at + i];
        return v;
    };
    int64_t seconds;
    uint64_t nanoseconds;
    // The payload length selects the layout. Four bytes hold unsigned seconds only. Eight hold
    // nanoseconds in the top 30 bits and seconds in the low 34: 0x0000019065e1c340 gives 100 ns
    // and 1709294400 s. Twelve hold 32 bits of nanoseconds, then signed 64-bit seconds, the only
    // form that reaches before 1970.
    if (payload.size() == 4) {
        seconds = static_cast<int64_t>(be(0, 4));
        nanoseconds = 0;
    } else if (payload.size() == 8) {
        uint64_t data = be(0, 8);
        nanoseconds = data >> 34;
        seconds = static_cast<int64_t>(data & 0x3ffffffffull);
    } else if (payload.size() == 12) {
        nanoseconds = be(0, 4);
        seconds = static_cast<int64_t>(be(4, 8));
    } else {
        throw MessagePackError("timestamp extension has an invalid length");
    }
    // The dates a calendar of years 1 to 9999 holds.
    constexpr int64_t kMinSeconds = -62135596800;
    constexpr int64_t kMaxSeconds = 253402300799;
    constexpr int64_t kTicksPerSecond = 10000000;
    constexpr int64_t kTicksPerDay = 864000000000;
    // Must come before the multiplication, which could overflow for arbitrary 64-bit seconds;
    // within these limits the ticks fit an int64.
    if (seconds < kMinSeconds || seconds > kMaxSeconds) throw MessagePackError("timestamp is out of range");
    int64_t ticks = seconds * kTicksPerSecond + static_cast<int64_t>(nanoseconds / 100);
    // A nanosecond field of a whole second or more carries into the seconds, so the upper limit is
    // checked again on the sum.
    if (ticks > (kMaxSeconds + 1) * kTicksPerSecond - 1) throw MessagePackError("timestamp is out of range");
    // Rounds down for times before 1970, keeping inDay non-negative: -1 tick gives day -1 and
    // inDay 863999999999, the last tick of 1969-12-31.
    int64_t days = ticks >= 0 ? ticks / kTicksPerDay : -((-ticks + kTicksPerDay - 1) / kTicksPerDay);
    int64_t inDay = ticks - days * kTicksPerDay;
    int64_t year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    int64_t secondOfDay = inDay / kTicksPerSecond;
    char text[48];
    int n = std::snprintf(text, sizeof text, "\"%04lld-%02u-%02uT%02lld:%02lld:%02lld.%07lldZ\"",
                          static_cast<long long>(year), month, day, static_cast<long long>(secondOfDay / 3600),
                          static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60),
                          static_cast<long long>(inDay % kTicksPerSecond));
    // The range checks hold the year to four digits, so the text is 30 characters with its quotes
    // and n is never a truncated length.
    out.append(text, static_cast<size_t>(n));
}

// Holds the read position and the output of one rendering, so an instance serves for one input.
class JsonRenderer {
public:
    JsonRenderer(std::span<const uint8_t> bytes, bool redact) : reader_(bytes), redact_(redact) {}

    std::string Render() {
        while (!reader_.AtEnd()) Value(out_, false);
        // Moves the text out, so Render is meant to be called once.
        return std::move(out_);
    }

private:
    // Renders one value. `keepText` keeps a string in the clear when redacting (an "id" value).
    void Value(std::string& out, bool keepText) {
        switch (reader_.PeekType()) {
            case MessagePackType::Nil:
                reader_.TryReadNil();
                out.append("null");
                return;
            case MessagePackType::Boolean: out.append(reader_.ReadBool() ? "true" : "false"); return;
            case MessagePackType::Integer: {
                // The value is read even when it will be redacted: the reader has to move past it,
                // and malformed bytes still have to throw.
                MessagePackReader::Integer value = reader_.ReadInteger();
                if (redact_) {
                    out.append(kRedacted);
                } else {
                    AppendDecimal(out, value);
                }
                return;
            }
            case MessagePackType::Float: {
                bool isFloat32 = false;
                double value = reader_.ReadFloat(&isFloat32);
                if (redact_) {
                    out.append(kRedacted);
                } else {
                    AppendFloat(out, value, isFloat32);
                }
                return;
            }
            case MessagePackType::String: {
                std::optional<std::string> text = reader_.ReadString();
                if (redact_ && !keepText) {
                    out.append(kRedacted);
                } else {
                    // The optional is dereferenced unchecked because the peeked type was String,
                    // not Nil.
                    AppendJsonString(out, *text);
                }
                return;
            }
            case MessagePackType::Binary: {
                std::span<const uint8_t> bytes = reader_.ReadBinary();
                if (redact_) {
                    out.append(kRedacted);
                } else {
                    out.push_back('"');
                    out.append(Base64Encode(bytes));
                    out.push_back('"');
                }
                return;
            }
            case MessagePackType::Extension: {
                MessagePackReader::Extension ext = reader_.ReadExtension();
                if (redact_) {
                    if (ext.type == -1) AppendTimestamp(scratch_, ext.payload);  // still refuse bad dates
                    // The date was formatted only for its checks; its text is dropped here and
                    // never reaches the output.
                    scratch_.clear();
                    out.append(kRedacted);
                } else if (ext.type == -1) {
                    AppendTimestamp(out, ext.payload);
                } else {
                    // Other extension types become a pair of type number and Base64 payload, such
                    // as [5,"Kg=="].
                    out.push_back('[');
                    out.append(std::to_string(ext.type));
                    out.append(",\"");
                    out.append(Base64Encode(ext.payload));
                    out.append("\"]");
                }
                return;
            }
            case MessagePackType::Array: {
                uint32_t count = reader_.ReadArrayHeader();
                // Entered before the recursion, so that the reader's depth limit also bounds the
                // depth of these calls. An exception skips the matching leave, but it ends the
                // whole rendering too.
                reader_.EnterNesting();
                out.push_back('[');
                for (uint32_t i = 0; i < count; ++i) {
                    if (i) out.push_back(',');
                    // Elements never inherit keepText: under redaction, {"id":["x"]} still hides
                    // the x.
                    Value(out, false);
                }
                out.push_back(']');
                reader_.LeaveNesting();
                return;
            }
            case MessagePackType::Map: {
                uint32_t count = reader_.ReadMapHeader();
                reader_.EnterNesting();
                out.push_back('{');
                for (uint32_t i = 0; i < count; ++i) {
                    if (i) out.push_back(',');
                    // The key comes first in the input, and its answer decides whether a string
                    // value stays readable. Repeated keys are written as often as they occur.
                    bool isId = Key(out);
                    out.push_back(':');
                    Value(out, isId);
                }
                out.push_back('}');
                reader_.LeaveNesting();
                return;
            }
            case MessagePackType::NeverUsed:
            // ThrowInvalidCode does not return, so this case cannot fall out of the switch.
            default: ThrowInvalidCode(reader_.PeekCode());
        }
    }

    // Renders a map key; answers whether it is the string "id". Keys keep their text when
    // redacting: they are field names and API ids.
    bool Key(std::string& out) {
        MessagePackType type = reader_.PeekType();
        if (type == MessagePackType::String) {
            std::optional<std::string> text = reader_.ReadString();
            AppendJsonString(out, *text);
            return *text == "id";
        }
        if (type == MessagePackType::Binary) {
            std::span<const uint8_t> bytes = reader_.ReadBinary();
            out.push_back('"');
            out.append(Base64Encode(bytes));
            out.push_back('"');
            return false;
        }
        // Rendered apart from `out` so that quotes can go around it, since JSON names must be
        // strings: the integer key 1 becomes "1".
        std::string key;
        bool redact = redact_;
        redact_ = false;  // a number or nil key is structure, not data
        Value(key, false);
        // Put back before the caller renders the entry's value, which would otherwise appear in
        // the clear.
        redact_ = redact;
        out.push_back('"');
        out.append(key);
        out.push_back('"');
        return false;
    }

    MessagePackReader reader_;
    bool redact_;
    std::string out_;
    std::string scratch_;
};

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) { return Common::Base64(bytes); }

namespace {

// Text rendered before an error is discarded: 92 01 gives a failure, not a partial "[1". Other
// exceptions than MessagePackError pass through.
Common::Result<std::string> RenderJson(std::span<const uint8_t> bytes, bool redact) {
    try {
        return JsonRenderer(bytes, redact).Render();
    } catch (const MessagePackError& e) {
        return Common::Fail(e.what());
    }
}

}  // namespace

Common::Result<std::string> MessagePackToJson(std::span<const uint8_t> bytes) { return RenderJson(bytes, false); }

Common::Result<std::string> MessagePackToRedactedJson(std::span<const uint8_t> bytes) {
    return RenderJson(bytes, true);
}

}  // namespace Taleweave::Records
