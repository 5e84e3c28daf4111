#include "common/protected_value.h"

#include <random>

namespace Taleweave::Common {
namespace {

// Fresh masks for every Set; not a secret, only a way to keep plain values out of memory. A
// state per thread: values are set on any thread, and no lock is needed.
std::uint64_t NextMask() {
    thread_local std::uint64_t state = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ 0x9E3779B97F4A7C15ULL;
    }();
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Keystream byte `i` of a masked text.
std::uint8_t KeyByte(std::uint64_t seed, std::size_t i) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (static_cast<std::uint64_t>(i / 8) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<std::uint8_t>(z >> (8 * (i % 8)));
}

}  // namespace

ProtectedValue<std::int32_t>::ProtectedValue() { Set(0); }

ProtectedValue<std::int32_t>::ProtectedValue(std::int32_t value) { Set(value); }

std::int32_t ProtectedValue<std::int32_t>::Get() const { return static_cast<std::int32_t>(masked_ ^ mask_); }

void ProtectedValue<std::int32_t>::Set(std::int32_t value) {
    mask_ = static_cast<std::uint32_t>(NextMask());
    masked_ = static_cast<std::uint32_t>(value) ^ mask_;
}

bool ProtectedValue<std::int32_t>::HasSameValue(const ProtectedValue* other) const {
    return other != nullptr && other->Get() == Get();
}

ProtectedValue<ProtectedText>::ProtectedValue() = default;

ProtectedValue<ProtectedText>::ProtectedValue(ProtectedText value) { Set(std::move(value)); }

ProtectedText ProtectedValue<ProtectedText>::Get() const {
    if (!present_) return std::nullopt;
    std::string text(masked_.size(), '\0');
    for (std::size_t i = 0; i < masked_.size(); ++i) {
        text[i] = static_cast<char>(masked_[i] ^ KeyByte(seed_, i));
    }
    return text;
}

void ProtectedValue<ProtectedText>::Set(ProtectedText value) {
    seed_ = NextMask();
    present_ = value.has_value();
    masked_.assign(present_ ? value->size() : 0, 0);
    for (std::size_t i = 0; i < masked_.size(); ++i) {
        masked_[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>((*value)[i]) ^ KeyByte(seed_, i));
    }
}

bool ProtectedValue<ProtectedText>::HasSameValue(const ProtectedValue* other) const {
    const ProtectedText mine = Get();
    const ProtectedText theirs = other ? other->Get() : std::nullopt;
    return mine == theirs;
}

}  // namespace Taleweave::Common
