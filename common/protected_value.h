#pragma once
// Holder of one whole number or one text that records and closures keep by shared
// reference; the value is masked in memory so that it cannot be found or patched as is.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Taleweave::Common {

// A text that may be absent: absent and empty are different values.
using ProtectedText = std::optional<std::string>;

template <class T>
class ProtectedValue;

// Whole-number kind. An unset holder reads 0.
template <>
class ProtectedValue<std::int32_t> {
public:
    ProtectedValue();
    explicit ProtectedValue(std::int32_t value);

    std::int32_t Get() const;
    void Set(std::int32_t value);
    // False when `other` is missing, whatever this holder holds.
    bool HasSameValue(const ProtectedValue* other) const;

private:
    std::uint32_t mask_ = 0;
    std::uint32_t masked_ = 0;
};

// Text kind. An unset holder reads no text.
template <>
class ProtectedValue<ProtectedText> {
public:
    ProtectedValue();
    explicit ProtectedValue(ProtectedText value);

    ProtectedText Get() const;
    void Set(ProtectedText value);
    // A missing `other` counts as a holder with no text.
    bool HasSameValue(const ProtectedValue* other) const;

private:
    bool present_ = false;
    std::uint64_t seed_ = 0;
    std::vector<std::uint8_t> masked_;
};

using ProtectedInt = ProtectedValue<std::int32_t>;
using ProtectedString = ProtectedValue<ProtectedText>;

template <class T>
std::shared_ptr<ProtectedValue<T>> MakeProtected(T value) {
    return std::make_shared<ProtectedValue<T>>(std::move(value));
}

}  // namespace Taleweave::Common
