#pragma once
// The platform's key store: random symmetric keys kept under an alias, made on first use.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {

class IKeyStore {
public:
    virtual ~IKeyStore() = default;

    static constexpr std::size_t kKeyBytes = 32;

    // The key under `alias` (kKeyBytes random bytes), created and kept on first use; none
    // when the store cannot give one. An alias is letters, digits, '.', '_' and '-'.
    virtual std::optional<std::vector<std::uint8_t>> GetOrCreateKey(std::string_view alias) = 0;
};

// True for a non-empty alias of letters, digits, '.', '_' and '-' that is not "." or "..".
bool IsValidKeyAlias(std::string_view alias);

}  // namespace Taleweave::Platform
