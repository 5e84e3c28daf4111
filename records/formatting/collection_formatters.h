#pragma once
// The generic formatters of the collections and enumerations that record fields hold:
// - a list: an array header with the element count, then each element (nil for a null one);
// - a dictionary: a map header with the entry count, then each key and value in insertion
//   order; on reading, a nil key or a key that the dictionary already holds fails the read;
// - an enumeration: its value as a 32-bit integer in the shortest form, any number accepted.

#include <cstdint>
#include <vector>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter.h"
#include "records/formatting/value_codec.h"

namespace Taleweave::Records {

// Type-erased parts, over the reflected collection type.
class ListForm {
public:
    explicit ListForm(const Common::TypeInfo& listType);
    void Write(MessagePackWriter& writer, const void* list, const FormatterResolver& resolver) const;
    void Read(MessagePackReader& reader, void* list, const FormatterResolver& resolver) const;

private:
    const Common::TypeInfo& type_;
    ValueCodec element_;
};

class DictionaryForm {
public:
    explicit DictionaryForm(const Common::TypeInfo& mapType);
    void Write(MessagePackWriter& writer, const void* map, const FormatterResolver& resolver) const;
    void Read(MessagePackReader& reader, void* map, const FormatterResolver& resolver) const;

private:
    const Common::TypeInfo& type_;
    ValueCodec key_;
    ValueCodec value_;
};

class EnumForm {
public:
    explicit EnumForm(const Common::EnumInfo& info) : info_(info) {}
    void Write(MessagePackWriter& writer, const void* value) const {
        writer.WriteInt32(static_cast<int32_t>(info_.Get(value)));
    }
    void Read(MessagePackReader& reader, void* value) const { info_.Set(value, reader.ReadInt32()); }

private:
    const Common::EnumInfo& info_;
};

// The list formatter of element type E.
template <class E>
class ListFormatter final : public IRecordFormatter<std::vector<E>> {
public:
    ListFormatter() : form_(Common::TypeOf<std::vector<E>>()) {}
    const Common::TypeInfo& ValueType() const override { return Common::TypeOf<std::vector<E>>(); }
    void Write(MessagePackWriter& writer, const void* value, const FormatterResolver& resolver) const override {
        form_.Write(writer, value, resolver);
    }
    void Read(MessagePackReader& reader, void* value, const FormatterResolver& resolver) const override {
        form_.Read(reader, value, resolver);
    }

private:
    ListForm form_;
};

// The dictionary formatter of key type K and value type V.
template <class K, class V>
class DictionaryFormatter final : public IRecordFormatter<Common::OrderedMap<K, V>> {
public:
    DictionaryFormatter() : form_(Common::TypeOf<Common::OrderedMap<K, V>>()) {}
    const Common::TypeInfo& ValueType() const override { return Common::TypeOf<Common::OrderedMap<K, V>>(); }
    void Write(MessagePackWriter& writer, const void* value, const FormatterResolver& resolver) const override {
        form_.Write(writer, value, resolver);
    }
    void Read(MessagePackReader& reader, void* value, const FormatterResolver& resolver) const override {
        form_.Read(reader, value, resolver);
    }

private:
    DictionaryForm form_;
};

// The formatter of enumeration E (DramaSexFormatter, AssetGroupFormatter).
template <class E>
class EnumFormatter final : public IRecordFormatter<E> {
public:
    EnumFormatter() : form_(Common::EnumOf<E>()) {}
    const Common::TypeInfo& ValueType() const override { return Common::TypeOf<E>(); }
    void Write(MessagePackWriter& writer, const void* value, const FormatterResolver&) const override {
        form_.Write(writer, value);
    }
    void Read(MessagePackReader& reader, void* value, const FormatterResolver&) const override {
        form_.Read(reader, value);
    }

private:
    EnumForm form_;
};

}  // namespace Taleweave::Records
