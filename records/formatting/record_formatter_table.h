#pragma once
// RecordFormatterTable: the one place that maps each type of the server protocol (every
// record, the two enumerations, and the lists and dictionaries that records hold) to a new
// instance of its formatter, in the rows the API declarations give (records/apis/server_apis.h).
// RecordResolver: the shared resolver that asks the table once per type and keeps the formatter
// for the rest of the process.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "records/formatting/record_formatter.h"

namespace Taleweave::Records {

class RecordFormatterTable {
public:
    static constexpr size_t kTypeCount = 168;

    // A new formatter for exactly `type` (no base or derived type matches); null when the
    // type has no row. Every call makes a new instance.
    static std::unique_ptr<IFormatter> GetFormatter(const std::type_info& type);

    // The row types in index order (for checks over the whole table).
    static std::vector<const Common::TypeInfo*> RowTypes();

private:
    friend class RecordResolver;
    static int32_t IndexOf(const std::type_info& type);
};

class RecordResolver final : public FormatterResolver {
public:
    // The one resolver of the process.
    static const RecordResolver& Instance();

    // The formatter of `type`, made on its first lookup and the same instance afterwards;
    // null for a type without a row.
    const IFormatter* Find(const Common::TypeInfo& type) const override;
    std::string_view Name() const override { return "Taleweave.Records.RecordResolver"; }

    RecordResolver() = default;
    RecordResolver(const RecordResolver&) = delete;
    RecordResolver& operator=(const RecordResolver&) = delete;

private:
    struct Slot {
        std::once_flag filled;
        std::unique_ptr<IFormatter> formatter;
    };
    mutable std::array<Slot, RecordFormatterTable::kTypeCount> slots_;
};

}  // namespace Taleweave::Records
