#include "app/flow/user_settings.h"

#include <exception>

#include "common/binary_serializer.h"
#include "common/user_data_archive.h"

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

LocalUserSettings LocalUserSettings::Read(std::string_view fileName) {
    RegisterUserSettingsTypes();
    LocalUserSettings settings;
    if (auto bytes = Common::UserDataArchive::LoadBytes(fileName)) {
        Common::ReadOptions options;
        options.typeResolver = [](std::string_view) { return Common::ClassOf<LocalUserSettings>().Create(); };
        try {
            if (auto stored = Common::BinarySerializer::Deserialize<LocalUserSettings>(*bytes, options)) {
                settings = **stored;
            }
        } catch (const std::exception&) {
            settings = LocalUserSettings{};
        }
    }
    settings.fileName = std::string(fileName);
    return settings;
}

bool LocalUserSettings::Write() const {
    RegisterUserSettingsTypes();
    Common::WriteOptions options;
    options.compression = Common::Compression::DeflateCompression;
    try {
        auto bytes = Common::BinarySerializer::Serialize(*this, options);
        return bytes && Common::UserDataArchive::SaveBytes(fileName.empty() ? kFileName : fileName, *bytes);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Taleweave::App
