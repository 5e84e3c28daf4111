#pragma once
// UserIdentity: the device account (uuid and guid) for the running app, its backup record
// in the user-data entry "ug", and the game-services sign-in that reports the player id.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/device_ids.h"
#include "common/reflect/reflect.h"
#include "common/result.h"
#include "common/user_data_archive.h"
#include "platform/services/game_services.h"
#include "platform/services/key_store.h"

namespace Taleweave::Common {

namespace Data {
// The device account pair as stored in "ug": u = uuid, g = guid.
struct UG {
    std::string u;
    std::string g;
};
void Describe(ClassBuilder<UG>& b);
}  // namespace Data

class UserIdentity {
public:
    static constexpr std::string_view kEntryName = "ug";
    // The key-store alias of the key that seals "ug".
    static constexpr std::string_view kKeyAlias = "ug";

    struct Services {
        IDeviceIds& deviceIds;
        // Holds the key of "ug"; without a key the record is not written (never in the clear).
        Platform::IKeyStore& keyStore;
        // Where "ug" is kept.
        UserDataArchive archive;
        // The build's game-services configuration value; none or empty: no sign-in.
        std::function<std::optional<std::string>()> gameServicesKey;
        // Records a sign-in state (the crash reporter's per-user value "gpg").
        std::function<void(std::string_view state)> setGameServicesState;
        // The platform's game services; may be null when the build has none.
        Platform::IGameServices* gameServices = nullptr;
    };

    // Restores the pair from "ug" when the settings lost a value, takes the pair, and starts
    // the game services when the build has them.
    explicit UserIdentity(Services services);

    const std::string& Uuid() const { return uuid_; }
    const std::string& Guid() const { return guid_; }

    // Settles the pair for this run: restores it from "ug" when a stored value is lost, and
    // where that cannot be done while half the pair survives, starts a new account (a new
    // uuid with the new guid, never the old uuid with a new guid), saying so in the log.
    // "ug" is written when it is missing, cannot be read, or is behind a new pair.
    void BackupUUID();
    // Signs the reader in; `onFinished` receives the player id or none, exactly once (now or
    // later on the main thread).
    void AuthGPG(std::function<void(std::optional<std::string>)> onFinished);

    // `s` cut to its first `length` characters.
    static std::string ClampStr(std::string_view s, std::size_t length);

    // The record's stored form: the image sealed with the key of the key store; none
    // without a key.
    static std::optional<std::vector<std::uint8_t>> EncodeUG(const Data::UG& record, Platform::IKeyStore& keys);
    // Reads a sealed or (as older versions wrote it) plain record, or says why it cannot.
    static Result<Data::UG> DecodeUG(std::span<const std::uint8_t> bytes, Platform::IKeyStore& keys);

private:
    bool HasGameServices() const;
    void Record(std::string_view state) const;

    Services services_;
    std::string uuid_;
    std::string guid_;
};

void RegisterUserIdentityTypes();

}  // namespace Taleweave::Common
