#pragma once
// Secret storage on the desktop: one file, sealed with a key from the key store, written
// readable by the user only and replaced atomically. A file the key does not open (damaged
// bytes, or sealed with a key that is gone) reads as an empty store, and the next write
// replaces it; without a key the file is neither read nor written.

#include <filesystem>
#include <map>
#include <string>

#include "platform/services/key_store.h"
#include "platform/services/secret_store.h"

namespace Taleweave::Platform {

class DesktopSecretStore final : public ISecretStore {
public:
    static constexpr std::string_view kKeyAlias = "secret-store";

    // `file` is read on first use; `keys` must outlive the store.
    DesktopSecretStore(std::filesystem::path file, IKeyStore& keys);

    std::optional<std::string> Get(std::string_view key) override;
    bool Set(std::string_view key, std::string_view value) override;
    bool Remove(std::string_view key) override;

private:
    bool Load();
    bool Save(const std::map<std::string, std::string, std::less<>>& values);

    std::filesystem::path file_;
    IKeyStore& keys_;
    bool loaded_ = false;
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace Taleweave::Platform
