#pragma once
// ValueCodec: writes and reads one value of a reflected field type: booleans and 32-bit
// integers directly, texts through the string rules, nullable values (std::optional) as nil or
// their value, and records, lists, dictionaries and enumerations through the formatter that
// the resolver gives for their type (looked up once, on first use).

#include <atomic>
#include <memory>

#include "common/reflect/type_info.h"
#include "records/formatting/record_formatter.h"

namespace Taleweave::Records {

class ValueCodec {
public:
    // Throws std::logic_error for a type no record field may have (64-bit or floating-point
    // numbers, shared pointers, ...).
    explicit ValueCodec(const Common::TypeInfo& type);
    ValueCodec(const ValueCodec&) = delete;
    ValueCodec& operator=(const ValueCodec&) = delete;

    const Common::TypeInfo& Type() const { return *type_; }

    // How the value travels: the forms handle the first four inline.
    enum class Op : uint8_t { Bool, Int32, Text, NullableText, Nullable, Formatted };
    Op Operation() const { return op_; }

    void Write(MessagePackWriter& writer, const void* value, const FormatterResolver& resolver) const;
    // Reads one value into `value`, a live value of Type(), replacing what it held (a list or
    // dictionary is refilled, a record rebuilt from its constructor).
    void Read(MessagePackReader& reader, void* value, const FormatterResolver& resolver) const;

private:
    // Read into a value that was just default-constructed.
    void ReadFresh(MessagePackReader& reader, void* value, const FormatterResolver& resolver) const;
    const IFormatter& Formatter(const FormatterResolver& resolver) const;

    const Common::TypeInfo* type_;
    Op op_;
    std::unique_ptr<ValueCodec> inner_;  // Nullable: the held type
    mutable std::atomic<const IFormatter*> formatter_{nullptr};
};

}  // namespace Taleweave::Records
