#pragma once
// NameIndex: a small, read-mostly hash table from a name (a string_view into storage that
// outlives the index) to a 32-bit value. Built once, then looked up without allocation;
// used for fields by name and by wire key, and for classes by stored name.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Taleweave::Common {

class NameIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // Maps `name` to `value`, replacing the value of a name already present.
    void Set(std::string_view name, std::uint32_t value);
    // The value of `name`, or kNone.
    std::uint32_t Find(std::string_view name) const noexcept {
        if (slots_.empty()) return kNone;
        std::size_t hash = Hash(name);
        std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            std::uint32_t at = slots_[slot];
            if (at == kNone) return kNone;
            const Entry& entry = entries_[at];
            if (entry.hash == hash && entry.name == name) return entry.value;
        }
    }
    bool Contains(std::string_view name) const noexcept { return Find(name) != kNone; }

private:
    struct Entry {
        std::size_t hash;
        std::string_view name;
        std::uint32_t value;
    };
    // FNV-1a: names are short, and an inline loop beats a library call here.
    static std::size_t Hash(std::string_view name) noexcept {
        std::uint64_t hash = 14695981039346656037ull;
        for (char c : name) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        return static_cast<std::size_t>(hash ^ (hash >> 29));
    }
    void Rebuild();

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;  // positions in entries_, kNone when free; size 2^n
};

}  // namespace Taleweave::Common
