/*
 * Writes and reads lists and dictionaries without knowing their C++ types, by way of the
 * operations table of the reflected type and a codec for each element, key or value. Reading runs
 * in a fixed order: header, charge, nesting, clear, reserve, then the entries.
 */
#include "records/formatting/collection_formatters.h"

namespace Taleweave::Records {

namespace {
// Bookkeeping that a dictionary entry costs beyond its key and value (its index slot).
constexpr size_t kEntryOverhead = 16;
}  // namespace

// The type is held by reference and must outlive the form; it must be a list type, since Element()
// is dereferenced.
ListForm::ListForm(const Common::TypeInfo& listType) : type_(listType), element_(*listType.Element()) {}

void ListForm::Write(MessagePackWriter& writer, const void* list, const FormatterResolver& resolver) const {
    const Common::ListOps& ops = *type_.List();
    size_t count = ops.size(list);
    // Checked before the cast, which would otherwise cut the count to 32 bits and write a header
    // that disagrees with the elements.
    if (count > 0xffffffffu) throw MessagePackError("a list is too long for MessagePack");
    writer.WriteArrayHeader(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) element_.Write(writer, ops.elementConst(list, i), resolver);
}

void ListForm::Read(MessagePackReader& reader, void* list, const FormatterResolver& resolver) const {
    const Common::ListOps& ops = *type_.List();
    uint32_t count = reader.ReadArrayHeader();
    // The count is at most the bytes left; the charge bounds what the elements may cost.
    reader.Charge(size_t{count} * element_.Type().Size());
    reader.EnterNesting();
    // Old contents are dropped, so a read replaces the list; if an element throws, the elements
    // read so far remain.
    ops.clear(list);
    ops.reserve(list, count);
    for (uint32_t i = 0; i < count; ++i) element_.Read(reader, ops.append(list), resolver);
    reader.LeaveNesting();
}

DictionaryForm::DictionaryForm(const Common::TypeInfo& mapType)
    : type_(mapType), key_(*mapType.Key()), value_(*mapType.Value()) {}

void DictionaryForm::Write(MessagePackWriter& writer, const void* map, const FormatterResolver& resolver) const {
    const Common::MapOps& ops = *type_.Map();
    size_t count = ops.size(map);
    if (count > 0xffffffffu) throw MessagePackError("a dictionary is too long for MessagePack");
    writer.WriteMapHeader(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        key_.Write(writer, ops.keyAt(map, i), resolver);
        value_.Write(writer, ops.valueAtConst(map, i), resolver);
    }
}

void DictionaryForm::Read(MessagePackReader& reader, void* map, const FormatterResolver& resolver) const {
    const Common::MapOps& ops = *type_.Map();
    uint32_t count = reader.ReadMapHeader();
    // Charged before reserve, so that a huge count is counted against the reader before memory is
    // set aside. With 32-byte keys and 4-byte values, 10 entries cost 10 * (32 + 4 + 16) = 520.
    reader.Charge(size_t{count} * (key_.Type().Size() + value_.Type().Size() + kEntryOverhead));
    reader.EnterNesting();
    ops.clear(map);
    ops.reserve(map, count);
    // One key slot serves the whole loop and is read into again for each entry.
    Common::TempValue key(key_.Type());
    for (uint32_t i = 0; i < count; ++i) {
        key_.Read(reader, key.Get(), resolver);  // a nil key fails here: a dictionary key is a value
        bool inserted = false;
        void* value = ops.tryEmplace(map, key.Get(), &inserted);
        // For a map with entries a:1 and a:2 this throws at the second key, before its value is
        // read, so the first value is not overwritten.
        if (!inserted) throw MessagePackError("a MessagePack dictionary holds one key twice");
        value_.Read(reader, value, resolver);
    }
    reader.LeaveNesting();
}

}  // namespace Taleweave::Records
