#pragma once
// The field types of server records: texts, nested records, lists and dictionaries that the
// wire can carry as nil, kept apart from empty ones ("" and [] are not null).

#include <optional>
#include <string>
#include <vector>

#include "common/reflect/ordered_map.h"

namespace Taleweave::Records {

// A text that may be null.
using String = std::optional<std::string>;
// A nested record that may be null.
template <class T>
using Nullable = std::optional<T>;
// A list that may be null; its elements are themselves nullable where the wire allows nil.
template <class T>
using List = std::optional<std::vector<T>>;
// A dictionary in insertion order that may be null.
template <class K, class V>
using Dictionary = std::optional<Common::OrderedMap<K, V>>;

// The entry a request's setter writes into; a request decoded without it gets a fresh one.
template <class T>
T& EnsureEntry(Nullable<T>& entry) {
    if (!entry) entry.emplace();
    return *entry;
}

}  // namespace Taleweave::Records
