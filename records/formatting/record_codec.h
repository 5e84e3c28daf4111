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
std::vector<uint8_t> EncodeRecord(const T& value, const FormatterResolver& resolver = RecordResolver::Shared()) {
    thread_local ByteBuffer scratch;  // reused, so that requests seldom grow a buffer
    int32_t written = RequireRecordFormatter<T>(resolver).Serialize(scratch, 0, &value, resolver);
    return std::vector<uint8_t>(scratch.begin(), scratch.begin() + written);
}

// The record that `bytes` hold from offset 0; bytes after that first value are ignored.
// None when the body is nil (`error` then holds "") or cannot be decoded (`error` gets the
// failure's message). Never throws for bad input.
template <class T>
std::optional<T> DecodeRecord(std::span<const uint8_t> bytes, std::string* error = nullptr,
                              const FormatterResolver& resolver = RecordResolver::Shared()) {
    if (error) error->clear();
    try {
        MessagePackReader reader(bytes);
        return RequireRecordFormatter<T>(resolver).Deserialize(reader, resolver);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace Taleweave::Records
