#pragma once
// The device account pair as the app flow keeps it (uuid in the settings, guid in the
// secret store): the accessors that the user identity reads and restores through.

#include <string>
#include <string_view>

namespace Taleweave::Common {

struct DevicePair {
    std::string uuid;
    std::string guid;
    bool kept = false;  // both are stored
};

class IDeviceIds {
public:
    virtual ~IDeviceIds() = default;

    // The stored value, made (32 lower-case hexadecimal digits), stored and saved at once
    // when there is none. Never empty.
    virtual std::string GetOrCreateUuid() = 0;
    virtual std::string GetOrCreateGuid() = 0;
    // The stored value, or the empty text; creates nothing.
    virtual std::string GetUuid() = 0;
    virtual std::string GetGuid() = 0;
    // Replaces both stored values (restoring them from the backup record) and saves; false
    // when they could not be kept.
    virtual bool Restore(std::string_view uuid, std::string_view guid) = 0;
    // Makes a new pair (a new account) and stores it in place of both values. The guid is
    // stored first, and the uuid only once the guid is kept, so that a stored uuid never
    // stands beside a guid that was lost; a pair not kept is stored nowhere.
    virtual DevicePair CreateNewPair() = 0;
};

}  // namespace Taleweave::Common
