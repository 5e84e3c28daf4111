#pragma once
// IRecordFormatter<T>: writes values of one type T as MessagePack and reads them back; every
// record type, list, dictionary and enumeration of the protocol has one. FormatterResolver:
// finds the formatter of a type. IFormatter is the type-erased face the formatters use for
// each other's values.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "common/reflect/type_info.h"
#include "records/msgpack/msgpack_reader.h"
#include "records/msgpack/msgpack_writer.h"

namespace Taleweave::Records {

class FormatterResolver;

class IFormatter {
public:
    virtual ~IFormatter() = default;
    // The type of the values this formatter writes and reads.
    virtual const Common::TypeInfo& ValueType() const = 0;
    // Writes `value`, a live value of ValueType() (never null: callers write nil themselves).
    virtual void Write(MessagePackWriter& writer, const void* value, const FormatterResolver& resolver) const = 0;
    // Reads one value that is not nil into `value`, a freshly default-constructed value of
    // ValueType().
    virtual void Read(MessagePackReader& reader, void* value, const FormatterResolver& resolver) const = 0;
};

// The formatter of one type, with the calls of the record formatter contract.
template <class T>
class IRecordFormatter : public IFormatter {
public:
    // Writes `value` (nil for null) at `offset` of `buffer`, growing it as needed; returns the
    // number of bytes written.
    int32_t Serialize(ByteBuffer& buffer, int32_t offset, const T* value, const FormatterResolver& resolver) const {
        MessagePackWriter writer(buffer, static_cast<size_t>(offset));
        if (value) {
            Write(writer, value, resolver);
        } else {
            writer.WriteNil();
        }
        return static_cast<int32_t>(writer.Written());
    }
    // Reads the value at `offset`: none for nil. `readSize` gets the bytes consumed, skipped
    // values included. Throws MessagePackError on malformed input; nothing partial escapes.
    std::optional<T> Deserialize(std::span<const uint8_t> bytes, int32_t offset, const FormatterResolver& resolver,
                                 int32_t& readSize) const {
        MessagePackReader reader(bytes, static_cast<size_t>(offset));
        std::optional<T> value = Deserialize(reader, resolver);
        readSize = static_cast<int32_t>(reader.Position() - static_cast<size_t>(offset));
        return value;
    }
    // An enumeration is never nil: nil fails its read like any other value that is no integer.
    std::optional<T> Deserialize(MessagePackReader& reader, const FormatterResolver& resolver) const {
        if constexpr (!std::is_enum_v<T>) {
            if (reader.TryReadNil()) return std::nullopt;
        }
        std::optional<T> value(std::in_place);
        Read(reader, &*value, resolver);
        return value;
    }
};

// Finds formatters by type: the record formatter table's types for the record resolver.
class FormatterResolver {
public:
    virtual ~FormatterResolver() = default;
    // The formatter of `type`, or null when this resolver has none.
    virtual const IFormatter* Find(const Common::TypeInfo& type) const = 0;
    // The resolver's class name, as the not-registered message gives it.
    virtual std::string_view Name() const = 0;
};

// The formatter of `type`; throws MessagePackError "<type full name> is not registered in this
// resolver. resolver:<resolver name>" when the resolver has none.
const IFormatter& RequireFormatter(const FormatterResolver& resolver, const Common::TypeInfo& type);

// The message of that failure.
std::string NotRegisteredMessage(const Common::TypeInfo& type, std::string_view resolverName);

}  // namespace Taleweave::Records
