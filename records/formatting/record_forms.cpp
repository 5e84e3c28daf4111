#include "records/formatting/record_forms.h"

#include <cstring>
#include <optional>
#include <stdexcept>

namespace Taleweave::Records {

uint64_t KeyIndex::Head(const uint8_t* bytes, size_t size) {
    uint64_t head = 0;
    if (size >= 8) {
        std::memcpy(&head, bytes, 8);  // a fixed size: no call
    } else {
        for (size_t i = 0; i < size; ++i) head |= uint64_t{bytes[i]} << (8 * i);
    }
    return head;
}

void KeyIndex::Add(std::string_view key, uint32_t field) {
    keys_.push_back({Head(reinterpret_cast<const uint8_t*>(key.data()), key.size()), std::string(key), field});
}

bool KeyIndex::Matches(const Key& key, std::span<const uint8_t> bytes, uint64_t head) const {
    if (key.head != head || key.bytes.size() != bytes.size()) return false;
    return bytes.size() <= 8 || std::memcmp(key.bytes.data() + 8, bytes.data() + 8, bytes.size() - 8) == 0;
}

uint32_t KeyIndex::Find(std::span<const uint8_t> key, uint32_t hint) const {
    uint64_t head = Head(key.data(), key.size());
    if (hint < keys_.size() && Matches(keys_[hint], key, head)) return keys_[hint].field;
    for (const Key& candidate : keys_) {
        if (Matches(candidate, key, head)) return candidate.field;
    }
    return kNone;
}

std::vector<RecordField> RecordFieldsOf(const Common::ClassInfo& record, const void* probe, bool byIndex) {
    std::vector<const Common::FieldInfo*> order;
    std::span<const Common::FieldInfo> fields = record.Fields();
    if (byIndex) {
        for (size_t i = 0; i < record.WireIndexCount(); ++i) {
            const Common::FieldInfo* field = record.FieldAtWireIndex(i);
            if (!field) {
                throw std::logic_error(std::string(record.Name()) + ": no field at wire index " + std::to_string(i));
            }
            order.push_back(field);
        }
        if (order.size() != fields.size()) {
            throw std::logic_error(std::string(record.Name()) + ": two fields share a wire index");
        }
    } else {
        for (const Common::FieldInfo& field : fields) order.push_back(&field);
    }
    std::vector<RecordField> out;
    out.reserve(order.size());
    for (const Common::FieldInfo* field : order) {
        const void* at = field->Address(probe);
        if (!at) {
            throw std::logic_error(std::string(record.Name()) + "." + std::string(field->Name()) +
                                   ": a property cannot be a wire field");
        }
        RecordField wire;
        wire.offset = static_cast<size_t>(static_cast<const std::byte*>(at) - static_cast<const std::byte*>(probe));
        wire.readOnly = field->IsReadOnly();
        wire.codec = std::make_unique<ValueCodec>(field->Type());
        out.push_back(std::move(wire));
    }
    return out;
}

namespace {

std::vector<uint8_t> EncodedString(std::string_view text) {
    ByteBuffer buffer;
    MessagePackWriter writer(buffer, 0);
    writer.WriteString(text);
    buffer.resize(writer.Written());
    return buffer;
}

void* At(void* object, size_t offset) { return static_cast<std::byte*>(object) + offset; }
const void* At(const void* object, size_t offset) { return static_cast<const std::byte*>(object) + offset; }

// Gives every writable wire field its zero value before the entries are read into it.
void ResetWritable(const std::vector<RecordField>& fields, void* object) {
    for (const RecordField& field : fields) {
        if (field.readOnly) continue;
        void* at = At(object, field.offset);
        switch (field.codec->Operation()) {
            case ValueCodec::Op::Int32: *static_cast<int32_t*>(at) = 0; break;
            case ValueCodec::Op::Bool: *static_cast<bool*>(at) = false; break;
            case ValueCodec::Op::NullableText: static_cast<std::optional<std::string>*>(at)->reset(); break;
            default: field.codec->Type().Reset(at);
        }
    }
}

// Reads a writable field's value; the common kinds without a call through the codec.
void ReadField(MessagePackReader& reader, const RecordField& field, void* object, const FormatterResolver& resolver) {
    void* at = At(object, field.offset);
    switch (field.codec->Operation()) {
        case ValueCodec::Op::Int32: *static_cast<int32_t*>(at) = reader.ReadInt32(); return;
        case ValueCodec::Op::NullableText: *static_cast<std::optional<std::string>*>(at) = reader.ReadString(); return;
        default: field.codec->Read(reader, at, resolver);
    }
}

// Reads a read-only field's value by its type and drops it.
void ReadAndDrop(MessagePackReader& reader, const RecordField& field, const FormatterResolver& resolver) {
    Common::TempValue scratch(field.codec->Type());
    field.codec->Read(reader, scratch.Get(), resolver);
}

}  // namespace

MapKeyedForm::MapKeyedForm(const Common::ClassInfo& record, const void* probe)
    : fields_(RecordFieldsOf(record, probe, false)) {
    std::span<const Common::FieldInfo> fields = record.Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        keyIndex_.Add(fields[i].WireKey(), static_cast<uint32_t>(i));
        encodedKeys_.push_back(EncodedString(fields[i].WireKey()));
    }
}

void MapKeyedForm::Write(MessagePackWriter& writer, const void* object, const FormatterResolver& resolver) const {
    writer.WriteMapHeader(static_cast<uint32_t>(fields_.size()));
    for (size_t i = 0; i < fields_.size(); ++i) {
        writer.WriteRaw(encodedKeys_[i]);
        fields_[i].codec->Write(writer, At(object, fields_[i].offset), resolver);
    }
}

void MapKeyedForm::Read(MessagePackReader& reader, void* object, const FormatterResolver& resolver) const {
    uint32_t count = reader.ReadMapHeader();
    reader.EnterNesting();
    ResetWritable(fields_, object);
    uint32_t expected = 0;  // keys usually come in write order
    for (uint32_t entry = 0; entry < count; ++entry) {
        std::optional<std::span<const uint8_t>> key = reader.ReadStringSegment();
        uint32_t field = key ? keyIndex_.Find(*key, expected) : KeyIndex::kNone;
        if (field == KeyIndex::kNone) {
            reader.Skip();
            continue;
        }
        const RecordField& wire = fields_[field];
        if (wire.readOnly) {
            ReadAndDrop(reader, wire, resolver);
        } else {
            ReadField(reader, wire, object, resolver);
        }
        expected = field + 1;
    }
    reader.LeaveNesting();
}

ArrayKeyedForm::ArrayKeyedForm(const Common::ClassInfo& record, const void* probe)
    : fields_(RecordFieldsOf(record, probe, true)) {}

void ArrayKeyedForm::Write(MessagePackWriter& writer, const void* object, const FormatterResolver& resolver) const {
    writer.WriteArrayHeader(static_cast<uint32_t>(fields_.size()));
    for (const RecordField& field : fields_) field.codec->Write(writer, At(object, field.offset), resolver);
}

void ArrayKeyedForm::Read(MessagePackReader& reader, void* object, const FormatterResolver& resolver) const {
    uint32_t count = reader.ReadArrayHeader();
    reader.EnterNesting();
    ResetWritable(fields_, object);
    for (uint32_t i = 0; i < count; ++i) {
        if (i >= fields_.size()) {
            reader.Skip();
            continue;
        }
        const RecordField& wire = fields_[i];
        if (wire.readOnly) {
            ReadAndDrop(reader, wire, resolver);
        } else {
            ReadField(reader, wire, object, resolver);
        }
    }
    reader.LeaveNesting();
}

}  // namespace Taleweave::Records
