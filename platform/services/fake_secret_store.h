/*
 * Keeps secrets in a public map that a test can fill or inspect directly. While failing is set,
 * reads find nothing, writes and removals answer false, and the map stays unchanged.
 */
#pragma once
// An in-memory secret store for tests; it can be told to fail.

#include <map>
#include <string>

#include "platform/services/secret_store.h"

namespace Taleweave::Platform {

class FakeSecretStore final : public ISecretStore {
public:
    bool failing = false;
    std::map<std::string, std::string, std::less<>> values;

    std::optional<std::string> Get(std::string_view key) override {
        if (failing) return std::nullopt;
        const auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool Set(std::string_view key, std::string_view value) override {
        if (failing) return false;
        values[std::string(key)] = std::string(value);
        return true;
    }
    // Removing an absent key still succeeds; false means only that the store is failing.
    bool Remove(std::string_view key) override {
        if (failing) return false;
        const auto it = values.find(key);
        if (it != values.end()) values.erase(it);
        return true;
    }
};

}  // namespace Taleweave::Platform
