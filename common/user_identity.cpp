#include "common/user_identity.h"

#include <memory>

#include "common/binary_serializer.h"
#include "common/user_data_archive.h"
#include "common/utf8.h"
#include "platform/core/log.h"
#include "platform/services/sealed_box.h"

namespace Taleweave::Common {

namespace Data {
void Describe(ClassBuilder<UG>& b) { b.Name("Data.UG").Field("u", &UG::u).Field("g", &UG::g); }
}  // namespace Data

void RegisterUserIdentityTypes() { Register<Data::UG>(); }

namespace {
constexpr std::string_view kSealContext = "taleweave ug v1";
}

UserIdentity::UserIdentity(Services services) : services_(std::move(services)) {
    BackupUUID();
    uuid_ = services_.deviceIds.GetOrCreateUuid();
    guid_ = services_.deviceIds.GetOrCreateGuid();
    if (!HasGameServices()) return;
    Record("in");
    if (services_.gameServices) {
        services_.gameServices->Initialize();
        services_.gameServices->Activate();
    }
    Record("pr");
}

bool UserIdentity::HasGameServices() const {
    if (!services_.gameServicesKey) return false;
    const auto key = services_.gameServicesKey();
    return key && !key->empty();
}

void UserIdentity::Record(std::string_view state) const {
    if (services_.setGameServicesState) services_.setGameServicesState(state);
}

std::string UserIdentity::ClampStr(std::string_view s, std::size_t length) {
    return std::string(TakeCodePoints(s, length));
}

std::optional<std::vector<std::uint8_t>> UserIdentity::EncodeUG(const Data::UG& record, Platform::IKeyStore& keys) {
    WriteOptions options;
    options.compression = Compression::DeflateCompression;
    const auto image = BinarySerializer::Serialize(record, options);
    if (!image) return std::nullopt;
    const auto key = keys.GetOrCreateKey(kKeyAlias);
    if (!key) return std::nullopt;
    return Platform::SealedBox::Seal(*key, *image, kSealContext);
}

Result<Data::UG> UserIdentity::DecodeUG(std::span<const std::uint8_t> bytes, Platform::IKeyStore& keys) {
    std::vector<std::uint8_t> opened;
    std::span<const std::uint8_t> image = bytes;
    if (Platform::SealedBox::LooksSealed(bytes)) {
        const auto key = keys.GetOrCreateKey(kKeyAlias);
        if (!key) return Fail("no key to open the sealed record");
        auto plain = Platform::SealedBox::Open(*key, bytes, kSealContext);
        if (!plain) return Fail("the sealed record does not open");
        opened = std::move(*plain);
        image = opened;
    }
    ReadOptions options;
    // Whatever type name the record carries, it is read as a UG.
    options.typeResolver = [](std::string_view) { return ClassOf<Data::UG>().Create(); };
    try {
        auto record = BinarySerializer::Deserialize<Data::UG>(image, options);
        if (!record) return Fail(record.error());
        return **record;
    } catch (const DeserializationError& e) {
        return Fail(e.what());
    }
}

void UserIdentity::BackupUUID() {
    IDeviceIds& ids = services_.deviceIds;
    try {
        if (ids.GetUuid().empty() || ids.GetGuid().empty()) {
            if (const auto bytes = UserDataArchive::LoadBytes(kEntryName)) {
                const auto record = DecodeUG(*bytes, services_.keyStore);
                if (!record) {
                    Platform::ProcessLog().Warning("UserIdentity: the backed-up device ids cannot be read (" +
                                                   record.error() + ")");
                } else if (!record->u.empty() && !record->g.empty()) {
                    ids.Restore(record->u, record->g);
                }
            }
        }
    } catch (const std::exception& e) {
        // A failed restore leaves the settings as they were.
        Platform::ProcessLog().Warning(std::string("UserIdentity: the backed-up device ids are not restored (") +
                                       e.what() + ")");
    }
    if (UserDataArchive::LoadBytes(kEntryName)) return;
    Data::UG record;
    record.u = ids.GetOrCreateUuid();
    record.g = ids.GetOrCreateGuid();
    if (const auto encoded = EncodeUG(record, services_.keyStore)) {
        UserDataArchive::SaveBytes(kEntryName, *encoded);  // a failure is retried at the next start
    }
}

void UserIdentity::AuthGPG(std::function<void(std::optional<std::string>)> onFinished) {
    // Exactly one call, whichever way the sign-in ends.
    auto finish = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(onFinished));
    auto done = [finish](std::optional<std::string> id) {
        if (!*finish) return;
        auto call = std::move(*finish);
        *finish = nullptr;
        call(std::move(id));
    };
    if (!HasGameServices()) return done(std::nullopt);
    Record("au");
    Platform::IGameServicesUser* user = services_.gameServices ? services_.gameServices->LocalUser() : nullptr;
    if (!user) {
        Record("ln");
        return done(std::nullopt);
    }
    if (user->Authenticated() && !user->Id().empty()) {
        const std::string id = user->Id();
        Record(ClampStr(id, 4));
        return done(id);
    }
    auto record = services_.setGameServicesState;
    Platform::IGameServices* gameServices = services_.gameServices;
    const auto completion = [record, gameServices, done](bool success) {
        Platform::IGameServicesUser* local = gameServices->LocalUser();
        const std::string id = local ? local->Id() : std::string();
        if (success && !id.empty()) {
            if (record) record(ClampStr(id, 4));
            done(id);
        } else {
            if (record) record("an");
            done(std::nullopt);
        }
    };
    bool started = false;
    try {
        started = user->Authenticate(completion);
    } catch (const std::exception& e) {
        Platform::ProcessLog().Warning(std::string("UserIdentity: the sign-in cannot start (") + e.what() + ")");
        started = false;
    }
    if (!started) {
        Record("ex");
        done(std::nullopt);
    }
}

}  // namespace Taleweave::Common
