#pragma once
// An in-memory key store for tests; it can be told to fail and records the aliases asked.

#include <map>
#include <string>
#include <vector>

#include "platform/services/key_store.h"

namespace Taleweave::Platform {

class FakeKeyStore final : public IKeyStore {
public:
    bool failing = false;
    std::vector<std::string> requests;

    std::optional<std::vector<std::uint8_t>> GetOrCreateKey(std::string_view alias) override;

    // Forgets every key (as a reinstall would).
    void Clear() { keys_.clear(); }

private:
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> keys_;
    std::uint8_t next_ = 1;
};

}  // namespace Taleweave::Platform
