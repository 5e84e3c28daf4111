#pragma once
// Guid: a 128-bit identifier. Text form: 36 characters, lower-case hex in groups 8-4-4-4-12.
// GuidSource makes version-4 (random) GUIDs: SystemGuidSource from the operating system's
// secure random bytes, SeededGuidSource deterministically for tests. Both are thread-safe.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace Taleweave::Platform {

struct Guid {
    std::array<uint8_t, 16> bytes{};

    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case.
    std::string ToString() const;
    // The same 32 hex digits without hyphens.
    std::string ToCompactString() const;
    // Accepts the 36-character form (either case); nothing for anything else.
    static std::optional<Guid> Parse(std::string_view text);
    // Sets the version (4) and variant (10xx) bits of random bytes.
    static Guid FromRandomBytes(std::array<uint8_t, 16> bytes);

    friend bool operator==(const Guid&, const Guid&) = default;
};

class GuidSource {
public:
    virtual ~GuidSource() = default;
    virtual Guid NewGuid() = 0;
    std::string NewGuidText() { return NewGuid().ToString(); }
};

class SystemGuidSource final : public GuidSource {
public:
    Guid NewGuid() override;
};

class SeededGuidSource final : public GuidSource {
public:
    explicit SeededGuidSource(uint64_t seed) : engine_(seed) {}
    Guid NewGuid() override;

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

}  // namespace Taleweave::Platform
