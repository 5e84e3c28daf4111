#pragma once
// LocalUserSettings: what the reader chose on this device (language, play settings, the review
// prompt's state), kept in the user-data file "cfg.dat".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "common/user_data_archive.h"
#include "player/engine/player_settings.h"

namespace Taleweave::App {

struct LocalUserSettings : Player::PlayerSettings {
    static constexpr std::string_view kFileName = "cfg.dat";

    std::optional<std::string> language;
    int32_t lastAskedForReviewTime = 0;
    bool userReviewedAsPerfect = false;
    std::string fileName;  // not stored

    // The settings of that file of `archive`; the defaults when it is missing or unreadable.
    // Whatever type name the file stores, it reads as these settings.
    static LocalUserSettings Read(const Common::UserDataArchive& archive, std::string_view fileName = kFileName);
    // Writes to `fileName` of `archive`; false when it could not be written.
    bool Write(const Common::UserDataArchive& archive) const;
};

void Describe(Common::ClassBuilder<LocalUserSettings>& b);
void RegisterUserSettingsTypes();

}  // namespace Taleweave::App
