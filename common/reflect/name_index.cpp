#include "common/reflect/name_index.h"

#include <stdexcept>

namespace Taleweave::Common {

void NameIndex::Set(std::string_view name, std::uint32_t value) {
    if (value == kNone) throw std::invalid_argument("NameIndex: value out of range");
    std::size_t hash = Hash(name);
    if (!slots_.empty()) {
        std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            std::uint32_t at = slots_[slot];
            if (at == kNone) break;
            if (entries_[at].hash == hash && entries_[at].name == name) {
                entries_[at].value = value;
                return;
            }
        }
    }
    if (entries_.size() >= kNone / 4) throw std::length_error("NameIndex: too many names");
    entries_.push_back({hash, name, value});
    if (entries_.size() * 2 > slots_.size()) {
        Rebuild();
        return;
    }
    std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot] != kNone) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(entries_.size() - 1);
}

void NameIndex::Rebuild() {
    std::size_t capacity = 8;
    while (capacity < entries_.size() * 2) capacity *= 2;
    slots_.assign(capacity, kNone);
    std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::size_t slot = entries_[i].hash & mask;
        while (slots_[slot] != kNone) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(i);
    }
}

}  // namespace Taleweave::Common
