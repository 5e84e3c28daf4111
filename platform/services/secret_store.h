#pragma once
// The platform's protected storage for secrets (account passwords, tokens): text values by
// key, kept apart from the plain settings and never in the clear.

#include <optional>
#include <string>
#include <string_view>

namespace Taleweave::Platform {

class ISecretStore {
public:
    virtual ~ISecretStore() = default;

    // The value under `key`, or none when there is none or the store cannot be read.
    virtual std::optional<std::string> Get(std::string_view key) = 0;
    // Stores `value` under `key` durably; false when it could not be kept.
    virtual bool Set(std::string_view key, std::string_view value) = 0;
    // Removes `key`; false when the store could not be written (an absent key is removed).
    virtual bool Remove(std::string_view key) = 0;
};

}  // namespace Taleweave::Platform
