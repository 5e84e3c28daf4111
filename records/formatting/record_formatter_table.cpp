#include "records/formatting/record_formatter_table.h"

#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "records/formatting/record_formatter_rows.h"

namespace Taleweave::Records {

namespace {

// Every row in index order.
std::span<const FormatterRow> Rows() {
    static const std::span<const FormatterRow> kRows = [] {
        std::span<const FormatterRow> all = AllFormatterRows();
        if (all.size() != RecordFormatterTable::kTypeCount)
            throw std::logic_error("record formatter table: rows missing");
        return all;
    }();
    return kRows;
}

// type_index: each row's type to its index, filled once before the first lookup.
const std::unordered_map<std::type_index, uint32_t>& TypeIndex() {
    static const std::unordered_map<std::type_index, uint32_t> kIndex = [] {
        std::unordered_map<std::type_index, uint32_t> built;
        built.reserve(RecordFormatterTable::kTypeCount);
        for (uint32_t i = 0; i < RecordFormatterTable::kTypeCount; ++i) {
            built.emplace(std::type_index(Rows()[i].type().CppType()), i);
        }
        return built;
    }();
    return kIndex;
}

}  // namespace

int32_t RecordFormatterTable::IndexOf(const std::type_info& type) {
    const auto& index = TypeIndex();
    auto found = index.find(std::type_index(type));
    return found == index.end() ? -1 : static_cast<int32_t>(found->second);
}

std::unique_ptr<IFormatter> RecordFormatterTable::GetFormatter(const std::type_info& type) {
    int32_t index = IndexOf(type);
    if (index < 0) return nullptr;
    return Rows()[static_cast<size_t>(index)].make();
}

std::vector<const Common::TypeInfo*> RecordFormatterTable::RowTypes() {
    std::vector<const Common::TypeInfo*> types;
    types.reserve(kTypeCount);
    for (const FormatterRow& row : Rows()) types.push_back(&row.type());
    return types;
}

const RecordResolver& RecordResolver::Instance() {
    static const RecordResolver kResolver;
    return kResolver;
}

const IFormatter* RecordResolver::Find(const Common::TypeInfo& type) const {
    int32_t index = RecordFormatterTable::IndexOf(type.CppType());
    if (index < 0) return nullptr;
    Slot& slot = slots_[static_cast<size_t>(index)];
    std::call_once(slot.filled, [&] { slot.formatter = RecordFormatterTable::GetFormatter(type.CppType()); });
    return slot.formatter.get();
}

}  // namespace Taleweave::Records
