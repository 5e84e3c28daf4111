/*
 * Hands out predictable keys from a running counter: the first key holds the bytes 1 to 32, the
 * second 33 to 64.
 */
#include "platform/services/fake_key_store.h"

namespace Taleweave::Platform {

std::optional<std::vector<std::uint8_t>> FakeKeyStore::GetOrCreateKey(std::string_view alias) {
    // Recorded before the checks, so refused aliases appear too.
    requests.emplace_back(alias);
    if (failing || !IsValidKeyAlias(alias)) return std::nullopt;
    auto it = keys_.find(alias);
    if (it == keys_.end()) {
        std::vector<std::uint8_t> key(kKeyBytes);
        for (auto& b : key) b = next_++;
        it = keys_.emplace(std::string(alias), std::move(key)).first;
    }
    return it->second;
}

}  // namespace Taleweave::Platform
