#pragma once
// The two record formatter forms, driven by a record's reflected field table:
// - map-keyed: a map of every field under its wire key, in field order; read in any key
//   order, unknown and nil keys skipped whole, a repeated key's later value kept;
// - array-keyed: an array of every field by wire index; extra elements skipped.
// Reading starts from the record's constructor and gives every writable wire field that the
// input does not carry its zero value (0, false, null), also over a constructor preset;
// read-only fields are read by their type and dropped, keeping the preset.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter.h"
#include "records/formatting/value_codec.h"

namespace Taleweave::Records {

// key_index: a key's UTF-8 bytes to its field number, matched byte for byte.
class KeyIndex {
public:
    static constexpr uint32_t kNone = 0xffffffffu;
    void Add(std::string_view key, uint32_t field);
    // The field number of `key`, trying `hint` (the field expected next) first; kNone if absent.
    uint32_t Find(std::span<const uint8_t> key, uint32_t hint) const;

private:
    struct Key {
        uint64_t head = 0;  // the first bytes (up to 8), zero-padded
        std::string bytes;
        uint32_t field = 0;
    };
    static uint64_t Head(const uint8_t* bytes, size_t size);
    bool Matches(const Key& key, std::span<const uint8_t> bytes, uint64_t head) const;

    std::vector<Key> keys_;
};

// One wire field of a record: where it lives in the object and how its value travels.
struct RecordField {
    size_t offset = 0;
    bool readOnly = false;
    std::unique_ptr<ValueCodec> codec;
};

// The fields of `record` in wire order, with offsets measured on `probe`, a live object of the
// class. `byIndex` orders them by wire index (which must run from 0 without gaps), else by
// field order. Throws std::logic_error for a property or an unsupported field type.
std::vector<RecordField> RecordFieldsOf(const Common::ClassInfo& record, const void* probe, bool byIndex);

class MapKeyedForm {
public:
    MapKeyedForm(const Common::ClassInfo& record, const void* probe);

    void Write(MessagePackWriter& writer, const void* object, const FormatterResolver& resolver) const;
    void Read(MessagePackReader& reader, void* object, const FormatterResolver& resolver) const;

private:
    std::vector<RecordField> fields_;
    KeyIndex keyIndex_;
    std::vector<std::vector<uint8_t>> encodedKeys_;
};

class ArrayKeyedForm {
public:
    ArrayKeyedForm(const Common::ClassInfo& record, const void* probe);

    void Write(MessagePackWriter& writer, const void* object, const FormatterResolver& resolver) const;
    void Read(MessagePackReader& reader, void* object, const FormatterResolver& resolver) const;

private:
    std::vector<RecordField> fields_;
};

namespace Detail {
template <class T>
const T& ProbeOf() {
    static const T kProbe{};
    return kProbe;
}
}  // namespace Detail

// The map-keyed formatter of record T.
template <class T>
class MapKeyedFormatter : public IRecordFormatter<T> {
public:
    MapKeyedFormatter() : form_(Common::ClassOf<T>(), &Detail::ProbeOf<T>()) {}
    const Common::TypeInfo& ValueType() const override { return Common::TypeOf<T>(); }
    void Write(MessagePackWriter& writer, const void* value, const FormatterResolver& resolver) const override {
        form_.Write(writer, value, resolver);
    }
    void Read(MessagePackReader& reader, void* value, const FormatterResolver& resolver) const override {
        form_.Read(reader, value, resolver);
    }

private:
    MapKeyedForm form_;
};

// The array-keyed formatter of record T.
template <class T>
class ArrayKeyedFormatter : public IRecordFormatter<T> {
public:
    ArrayKeyedFormatter() : form_(Common::ClassOf<T>(), &Detail::ProbeOf<T>()) {}
    const Common::TypeInfo& ValueType() const override { return Common::TypeOf<T>(); }
    void Write(MessagePackWriter& writer, const void* value, const FormatterResolver& resolver) const override {
        form_.Write(writer, value, resolver);
    }
    void Read(MessagePackReader& reader, void* value, const FormatterResolver& resolver) const override {
        form_.Read(reader, value, resolver);
    }

private:
    ArrayKeyedForm form_;
};

}  // namespace Taleweave::Records
