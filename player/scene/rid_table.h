#pragma once
// RidTable: a scene's id-number table (Scene2D::Node::GetRid), kept in the story's scene record
// (SceneServices::rids).

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Player {

// The scene-wide id-number table: id text to number. Numbers only grow (the entry count at
// registration), so no order of entries is needed. The texts lie one after another in one
// string and the entries in one open-addressed array, so that a scene of many nodes makes no
// allocation per id and the table is let go of in one piece.
class RidTable {
public:
    int Find(std::string_view id) const {
        if (slots_.empty()) return -1;
        const std::size_t hash = std::hash<std::string_view>{}(id);
        for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.number < 0) return -1;
            if (slot.hash == hash && Key(slot) == id) return slot.number;
        }
    }
    int Add(std::string_view id) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        const std::size_t hash = std::hash<std::string_view>{}(id);
        const int number = static_cast<int>(count_);
        Place({hash, keys_.size(), id.size(), number});
        keys_.append(id);
        ++count_;
        return number;
    }
    void Clear() {
        keys_ = std::string();
        slots_ = std::vector<Slot>();
        count_ = 0;
    }
    std::size_t Size() const { return count_; }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
        int number = -1;  // -1: empty
    };
    std::string_view Key(const Slot& slot) const { return std::string_view(keys_).substr(slot.offset, slot.length); }
    void Place(const Slot& entry) {
        std::size_t i = entry.hash & (slots_.size() - 1);
        while (slots_[i].number >= 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = entry;
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
        for (const Slot& slot : old) {
            if (slot.number >= 0) Place(slot);
        }
    }

    std::string keys_;
    std::vector<Slot> slots_;  // a power of two long, at most half full
    std::size_t count_ = 0;
};

}  // namespace Taleweave::Player
