/*
 * Loads and saves the reader's settings as serialized bytes in a user-data archive. Describe lists
 * the fields the serializer handles, and both Read and Write register the types before they use
 * it. A failed load leaves the defaults and a failed save returns false, so a standard exception
 * from the serializer does not reach the caller.
 */
#include "app/flow/user_settings.h"

#include <exception>
#include <string>

#include "common/binary_serializer.h"
#include "common/user_data_archive.h"
#include "platform/core/log.h"

namespace Taleweave::App {

void Describe(Common::ClassBuilder<LocalUserSettings>& b) {
    b.Name("Taleweave.Player.LocalUserSettings")
        .Base<Player::PlayerSettings>()
        .Field("language", &LocalUserSettings::language)
        .Field("lastAskedForReviewTime", &LocalUserSettings::lastAskedForReviewTime)
        .Field("userReviewedAsPerfect", &LocalUserSettings::userReviewedAsPerfect);
}

void RegisterUserSettingsTypes() {
    Common::Register<Player::PlayerSettings>();
    Common::Register<LocalUserSettings>();
}

LocalUserSettings LocalUserSettings::Read(const Common::UserDataArchive& archive, std::string_view fileName) {
    RegisterUserSettingsTypes();
    LocalUserSettings settings;
    // A missing file is an ordinary case: the defaults are returned and nothing is logged.
    if (auto bytes = archive.LoadBytes(fileName)) {
        Common::ReadOptions options;
        options.typeResolver = [](std::string_view) { return Common::ClassOf<LocalUserSettings>().Create(); };
        // Settings that cannot be read are replaced by the defaults, and the reason logged.
        try {
            if (auto stored = Common::BinarySerializer::Deserialize<LocalUserSettings>(*bytes, options)) {
                settings = **stored;
            } else {
                Platform::ProcessLog().Warning("The user settings \"" + std::string(fileName) +
                                               "\" cannot be read: " + stored.error());
            }
        } catch (const std::exception& e) {
            Platform::ProcessLog().Warning("The user settings \"" + std::string(fileName) +
                                           "\" cannot be read: " + e.what());
            settings = LocalUserSettings{};
        }
    }
    // Set last, because assigning the stored settings replaces the whole object, and `fileName` is
    // not among the described fields.
    settings.fileName = std::string(fileName);
    return settings;
}

bool LocalUserSettings::Write(const Common::UserDataArchive& archive) const {
    RegisterUserSettingsTypes();
    Common::WriteOptions options;
    options.compression = Common::Compression::DeflateCompression;
    try {
        auto bytes = Common::BinarySerializer::Serialize(*this, options);
        // Settings without a `fileName`, such as ones that did not come from Read, go to the
        // default file. An error result or a refused save returns false without a log line here;
        // an exception is logged.
        return bytes && archive.SaveBytes(fileName.empty() ? kFileName : fileName, *bytes);
    } catch (const std::exception& e) {
        Platform::ProcessLog().Warning("The user settings cannot be written: " + std::string(e.what()));
        return false;
    }
}

}  // namespace Taleweave::App
