#pragma once
// DeviceIds: the installation's account pair. The uuid (user name) lives in the persistent
// settings under "uuid"; the guid (password) in the protected secret store under "guid". A
// guid that an earlier installation left in the plain settings is moved to the secret store
// and deleted there. New values are version-4 UUIDs from the system's CSPRNG, as 32 lower-case
// hexadecimal digits.

#include <string>
#include <string_view>

#include "common/device_ids.h"
#include "platform/core/log.h"
#include "platform/core/persistent_settings.h"
#include "platform/services/secret_store.h"

namespace Taleweave::App {

// A new identifier: a random version-4 UUID, lower case, without its hyphens.
std::string NewDeviceId();

class DeviceIds final : public Common::IDeviceIds {
public:
    static constexpr std::string_view kUuidKey = "uuid";
    static constexpr std::string_view kGuidKey = "guid";

    DeviceIds(Platform::PersistentSettings& settings, Platform::ISecretStore& secrets, Platform::Logger& log)
        : settings_(settings), secrets_(secrets), log_(log) {}

    std::string GetOrCreateUuid() override;
    std::string GetOrCreateGuid() override;
    std::string GetUuid() override;
    std::string GetGuid() override;
    bool Restore(std::string_view uuid, std::string_view guid) override;
    Common::DevicePair CreateNewPair() override;

private:
    Platform::PersistentSettings& settings_;
    Platform::ISecretStore& secrets_;
    Platform::Logger& log_;
};

}  // namespace Taleweave::App
