/*
 * Makes the account's two identifiers from the kernel's random bytes and keeps each in its own
 * store. The GetOrCreate methods ask the matching getter first and make a value when it returns an
 * empty string. GetGuid may write as well as read, since a plain guid changes stores there.
 */
#include "app/flow/server/device_ids.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace Taleweave::App {

std::string NewDeviceId() {
    std::array<uint8_t, 16> bytes{};
    size_t filled = 0;
    // getrandom can return fewer bytes than asked for or be interrupted by a signal, so the loop
    // goes on after the bytes it has.
    while (filled < bytes.size()) {
        ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source failed");
        }
        filled += static_cast<size_t>(got);
    }
    // Sets the version and variant bits: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes
    // 0xBF.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0Fu) | 0x40u);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3Fu) | 0x80u);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0Fu];
    }
    return out;
}

std::string DeviceIds::GetUuid() { return settings_.GetString(kUuidKey); }

std::string DeviceIds::GetOrCreateUuid() {
    std::string uuid = GetUuid();
    if (!uuid.empty()) return uuid;
    uuid = NewDeviceId();
    settings_.SetString(kUuidKey, uuid);
    settings_.Save();
    return uuid;
}

std::string DeviceIds::GetGuid() {
    if (std::optional<std::string> stored = secrets_.Get(kGuidKey); stored && !stored->empty()) return *stored;
    if (!settings_.HasKey(kGuidKey)) return {};
    std::string legacy = settings_.GetString(kGuidKey);
    if (legacy.empty()) return {};
    // The plain copy goes only once the secret store has the guid; after a failure the next call
    // tries again.
    if (secrets_.Set(kGuidKey, legacy)) {
        settings_.DeleteKey(kGuidKey);
        settings_.Save();
    } else {
        log_.Error("The account password could not be moved to the secret store");
    }
    return legacy;
}

std::string DeviceIds::GetOrCreateGuid() {
    std::string guid = GetGuid();
    if (!guid.empty()) return guid;
    guid = NewDeviceId();
    if (!secrets_.Set(kGuidKey, guid)) log_.Error("The account password could not be kept in the secret store");
    return guid;
}

bool DeviceIds::Restore(std::string_view uuid, std::string_view guid) {
    settings_.SetString(kUuidKey, uuid);
    bool saved = settings_.Save();
    // Set stands left of && so that it runs even when the settings were not saved.
    return secrets_.Set(kGuidKey, guid) && saved;
}

Common::DevicePair DeviceIds::CreateNewPair() {
    Common::DevicePair pair{NewDeviceId(), NewDeviceId()};
    // The secret goes first, so that a refusal leaves the stored uuid untouched.
    if (!secrets_.Set(kGuidKey, pair.guid)) return pair;
    settings_.SetString(kUuidKey, pair.uuid);
    pair.kept = settings_.Save();
    return pair;
}

}  // namespace Taleweave::App
