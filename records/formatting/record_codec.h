#pragma once
// Encoding a request record into the body of an exchange and decoding a response body into
// its record, through the record resolver.

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/reflect/reflect.h"
#include "common/result.h"
#include "records/formatting/record_formatter.h"
#include "records/formatting/record_formatter_table.h"

namespace Taleweave::Records {

// The formatter of T from `resolver`; throws MessagePackError when it has none.
template <class T>
const IRecordFormatter<T>& RequireRecordFormatter(const FormatterResolver& resolver) {
    const IFormatter& formatter = RequireFormatter(resolver, Common::TypeOf<T>());
    const auto* typed = dynamic_cast<const IRecordFormatter<T>*>(&formatter);
    if (!typed) throw MessagePackError(NotRegisteredMessage(Common::TypeOf<T>(), resolver.Name()));
    return *typed;
}

// Exactly the bytes of `value`, written from offset 0.
template <class T>
std::vector<uint8_t> EncodeRecord(const T& value, const FormatterResolver& resolver = RecordResolver::Instance()) {
    thread_local ByteBuffer scratch;  // reused, so that requests seldom grow a buffer
    int32_t written = RequireRecordFormatter<T>(resolver).Serialize(scratch, 0, &value, resolver);
    return std::vector<uint8_t>(scratch.begin(), scratch.begin() + written);
}

// The record that `bytes` hold from offset 0; bytes after that first value are ignored.
// Fails with the reason when the body cannot be decoded, and with an empty reason when the
// body is nil (there is no record and nothing is wrong with the bytes). Never throws for bad
// input.
template <class T>
Common::Result<T> DecodeRecord(std::span<const uint8_t> bytes,
                               const FormatterResolver& resolver = RecordResolver::Instance()) {
    try {
        MessagePackReader reader(bytes);
        std::optional<T> record = RequireRecordFormatter<T>(resolver).Deserialize(reader, resolver);
        if (!record) return Common::Fail("");
        return std::move(*record);
    } catch (const std::exception& e) {
        return Common::Fail(e.what());
    }
}

}  // namespace Taleweave::Records
