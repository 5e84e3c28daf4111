#pragma once
// OrderedMap: a map that keeps its entries in insertion order, with an interface close to
// std::map. Entries live in one vector (iteration is a plain array walk, in insertion
// order); maps of more than a few entries add an open-addressing hash index of positions.
//
// Differences from std::map worth knowing:
// - value_type is std::pair<K, V> (not pair<const K, V>): never change a key through an
//   iterator or reference.
// - Like std::vector, inserting or erasing may move entries: it invalidates iterators,
//   pointers and references to entries.
// - Erasing keeps the order of the remaining entries and costs O(size).
// - operator== compares entries in order: equal maps hold equal entries in the same order.
// - A map with std::string keys can be searched with a std::string_view or a const char*
//   without building a string.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Taleweave::Common {

namespace Detail {
// Keys of type Q may be looked up in a map with keys K: K itself, or text for string keys.
template <class K, class Q>
concept OrderedMapLookupKey = std::is_same_v<Q, K> ||
    (std::is_same_v<K, std::string>&& std::is_convertible_v<const Q&, std::string_view>);
}  // namespace Detail

template <class K, class V>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    // A repeated key keeps its first value, as with std::map.
    OrderedMap(std::initializer_list<value_type> entries) {
        reserve(entries.size());
        for (const auto& entry : entries) insert(entry);
    }

    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    const_iterator cbegin() const noexcept { return entries_.cbegin(); }
    const_iterator cend() const noexcept { return entries_.cend(); }

    bool empty() const noexcept { return entries_.empty(); }
    size_type size() const noexcept { return entries_.size(); }

    void clear() noexcept {
        entries_.clear();
        slots_.clear();
    }
    void reserve(size_type count) { entries_.reserve(count); }

    template <class Q>
    requires Detail::OrderedMapLookupKey<K, Q> iterator find(const Q& key) {
        std::size_t at = Locate(key);
        return at == kNone ? entries_.end() : entries_.begin() + static_cast<difference_type>(at);
    }
    template <class Q>
    requires Detail::OrderedMapLookupKey<K, Q> const_iterator find(const Q& key)
    const {
        std::size_t at = Locate(key);
        return at == kNone ? entries_.end() : entries_.begin() + static_cast<difference_type>(at);
    }
    // Overloads for string literals and other convertible keys.
    iterator find(const K& key) { return find<K>(key); }
    const_iterator find(const K& key) const { return find<K>(key); }

    template <class Q>
    requires Detail::OrderedMapLookupKey<K, Q>
    bool contains(const Q& key) const { return Locate(key) != kNone; }
    bool contains(const K& key) const { return Locate(key) != kNone; }
    size_type count(const K& key) const { return contains(key) ? 1 : 0; }

    V& at(const K& key) {
        std::size_t index = Locate(key);
        if (index == kNone) throw std::out_of_range("OrderedMap::at: key not found");
        return entries_[index].second;
    }
    const V& at(const K& key) const {
        std::size_t index = Locate(key);
        if (index == kNone) throw std::out_of_range("OrderedMap::at: key not found");
        return entries_[index].second;
    }

    V& operator[](const K& key) { return try_emplace(key).first->second; }
    V& operator[](K&& key) { return try_emplace(std::move(key)).first->second; }

    // Adds (key, V(args...)) at the end unless the key is present; the arguments are not
    // used when it is.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const K& key, Args&&... args) {
        std::size_t index = Locate(key);
        if (index != kNone) return {Iter(index), false};
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        Indexed(entries_.size() - 1);
        return {Iter(entries_.size() - 1), true};
    }
    template <class... Args>
    std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
        std::size_t index = Locate(key);
        if (index != kNone) return {Iter(index), false};
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        Indexed(entries_.size() - 1);
        return {Iter(entries_.size() - 1), true};
    }

    template <class... Args>
    std::pair<iterator, bool> emplace(Args&&... args) {
        value_type entry(std::forward<Args>(args)...);
        return insert(std::move(entry));
    }
    std::pair<iterator, bool> insert(const value_type& entry) { return try_emplace(entry.first, entry.second); }
    std::pair<iterator, bool> insert(value_type&& entry) {
        return try_emplace(std::move(entry.first), std::move(entry.second));
    }
    template <class M>
    std::pair<iterator, bool> insert_or_assign(const K& key, M&& value) {
        auto result = try_emplace(key, std::forward<M>(value));
        if (!result.second) result.first->second = std::forward<M>(value);
        return result;
    }
    template <class M>
    std::pair<iterator, bool> insert_or_assign(K&& key, M&& value) {
        std::size_t index = Locate(key);
        if (index != kNone) {
            entries_[index].second = std::forward<M>(value);
            return {Iter(index), false};
        }
        return try_emplace(std::move(key), std::forward<M>(value));
    }

    // Removes the entry and keeps the order of the others; returns the entry after it.
    iterator erase(const_iterator position) {
        auto index = static_cast<std::size_t>(position - entries_.cbegin());
        entries_.erase(position);
        RebuildIndex();
        return Iter(index);
    }
    iterator erase(iterator position) { return erase(const_iterator(position)); }
    size_type erase(const K& key) {
        std::size_t index = Locate(key);
        if (index == kNone) return 0;
        erase(entries_.cbegin() + static_cast<difference_type>(index));
        return 1;
    }

    void swap(OrderedMap& other) noexcept {
        entries_.swap(other.entries_);
        slots_.swap(other.slots_);
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    // Up to this many entries a linear scan beats hashing, and no index is kept.
    static constexpr std::size_t kLinearLimit = 8;

    template <class Q>
    static std::size_t HashOf(const Q& key) {
        if constexpr (std::is_same_v<K, std::string>) {
            return std::hash<std::string_view>{}(std::string_view(key));
        } else {
            return std::hash<K>{}(key);
        }
    }

    template <class Q>
    static bool Same(const K& stored, const Q& key) {
        if constexpr (std::is_same_v<K, std::string>) {
            return std::string_view(stored) == std::string_view(key);
        } else {
            return stored == key;
        }
    }

    iterator Iter(std::size_t index) { return entries_.begin() + static_cast<difference_type>(index); }

    template <class Q>
    std::size_t Locate(const Q& key) const {
        if (slots_.empty()) {
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                if (Same(entries_[i].first, key)) return i;
            }
            return kNone;
        }
        std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = HashOf(key) & mask;; slot = (slot + 1) & mask) {
            std::uint32_t index = slots_[slot];
            if (index == kEmpty) return kNone;
            if (Same(entries_[index].first, key)) return index;
        }
    }

    // Enters the entry just appended at `index` into the hash index.
    void Indexed(std::size_t index) {
        if (entries_.size() <= kLinearLimit) return;
        if (slots_.empty() || entries_.size() * 2 > slots_.size()) {
            RebuildIndex();
            return;
        }
        Place(index);
    }

    void Place(std::size_t index) {
        std::size_t mask = slots_.size() - 1;
        std::size_t slot = HashOf(entries_[index].first) & mask;
        while (slots_[slot] != kEmpty) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(index);
    }

    void RebuildIndex() {
        slots_.clear();
        if (entries_.size() <= kLinearLimit) return;
        if (entries_.size() >= kEmpty / 4) throw std::length_error("OrderedMap: too many entries");
        std::size_t capacity = 16;
        while (capacity < entries_.size() * 2) capacity *= 2;
        slots_.assign(capacity, kEmpty);
        for (std::size_t i = 0; i < entries_.size(); ++i) Place(i);
    }

    std::vector<value_type> entries_;
    std::vector<std::uint32_t> slots_;  // empty: no index (small map); else capacity 2^n
};

}  // namespace Taleweave::Common
