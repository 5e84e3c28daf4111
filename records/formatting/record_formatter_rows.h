#pragma once
// The rows of the record formatter table: a type and the maker of a new formatter for it.
// Each API declares the rows of its records (records/apis/server_apis.h), and the table takes
// them from the list of every API, in its order.

#include <array>
#include <memory>
#include <span>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter.h"

namespace Taleweave::Records {

struct FormatterRow {
    const Common::TypeInfo& (*type)();
    std::unique_ptr<IFormatter> (*make)();
};

template <class T>
T ValueOfFormatter(const IRecordFormatter<T>*);

// The rows of the formatters `F...`, in that order; each instantiates its formatter where it
// is called, so that every API's source compiles the formatters of its own records.
template <class... F>
constexpr std::array<FormatterRow, sizeof...(F)> FormatterRowsOf() {
    return {FormatterRow{&Common::TypeOf<decltype(ValueOfFormatter(static_cast<const F*>(nullptr)))>,
                         [] { return std::unique_ptr<IFormatter>(std::make_unique<F>()); }}...};
}

// Every row in index order: the collections and enumerations that record fields hold, then the
// records of every API. Defined with the list of every API (records/apis/server_apis.cpp).
std::span<const FormatterRow> AllFormatterRows();

}  // namespace Taleweave::Records
