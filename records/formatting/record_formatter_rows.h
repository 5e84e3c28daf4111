#pragma once
// The rows of the record formatter table, in index order, in four parts compiled apart (each
// part instantiates the formatters of its rows, the heaviest code of the library). The parts
// name the records of every API, so they are defined with the APIs (records/apis).

#include <memory>
#include <span>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter.h"

namespace Taleweave::Records::FormatterRows {

struct Row {
    const Common::TypeInfo& (*type)();
    std::unique_ptr<IFormatter> (*make)();
};

template <class T>
T ValueOfFormatter(const IRecordFormatter<T>*);

template <class F>
constexpr Row RowOf() {
    using T = decltype(ValueOfFormatter(static_cast<const F*>(nullptr)));
    return {&Common::TypeOf<T>, [] { return std::unique_ptr<IFormatter>(std::make_unique<F>()); }};
}

// Rows 0 to 41 (the collections, the enumerations and the first records), 42 to 83, 84 to 125
// and 126 to 167.
std::span<const Row> Part1();
std::span<const Row> Part2();
std::span<const Row> Part3();
std::span<const Row> Part4();

}  // namespace Taleweave::Records::FormatterRows
