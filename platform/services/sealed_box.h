#pragma once
// Authenticated encryption of small records with a key from the key store
// (AES-256-GCM; a fresh random nonce per seal).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {

// Sealed form: the 4 bytes "TWS1", a 12-byte nonce, the ciphertext, a 16-byte tag.
class SealedBox {
public:
    static constexpr std::string_view kMagic = "TWS1";
    static constexpr std::size_t kNonceBytes = 12;
    static constexpr std::size_t kTagBytes = 16;

    // True when `bytes` starts with the sealed form's magic (it may still fail to open).
    static bool LooksSealed(std::span<const std::uint8_t> bytes);

    // None when the key is not 32 bytes or the cipher fails. `context` is authenticated,
    // not stored: opening needs the same context.
    static std::optional<std::vector<std::uint8_t>> Seal(std::span<const std::uint8_t> key,
                                                         std::span<const std::uint8_t> plain, std::string_view context);
    // None for a wrong key or context, or damaged or foreign bytes.
    static std::optional<std::vector<std::uint8_t>> Open(std::span<const std::uint8_t> key,
                                                         std::span<const std::uint8_t> sealed,
                                                         std::string_view context);
};

}  // namespace Taleweave::Platform
