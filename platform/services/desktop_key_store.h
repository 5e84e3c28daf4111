#pragma once
// Key store on the desktop: one key file per alias in a folder readable by the user only.
// Without a hardware-backed store this keeps keys out of other users' reach and out of the
// data files they protect; it does not protect them from the user's own processes.

#include <filesystem>

#include "platform/services/key_store.h"

namespace Taleweave::Platform {

class DesktopKeyStore final : public IKeyStore {
public:
    // `directory` is created (mode 0700) on first use.
    explicit DesktopKeyStore(std::filesystem::path directory);

    std::optional<std::vector<std::uint8_t>> GetOrCreateKey(std::string_view alias) override;

private:
    std::filesystem::path directory_;
};

}  // namespace Taleweave::Platform
