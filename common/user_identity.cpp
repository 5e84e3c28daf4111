/*
 * Settles which uuid and guid the run uses and answers sign-in requests with a player id or
 * nothing. Construction runs BackupUUID first: it takes the stored values, turns to ReadBackup and
 * DecodeUG when one is empty, and ends by writing the pair through EncodeUG where the entry needs
 * it. Only then are the game services started. AuthGPG works from the same services_ and reports
 * its progress through Record.
 */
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
// Seal and Open are both given this text. Records already on a device were sealed with it, so
// changing it means opening them under a different context.
constexpr std::string_view kSealContext = "taleweave ug v1";
}

UserIdentity::UserIdentity(Services services) : services_(std::move(services)) {
    BackupUUID();  // settles the pair
    // A build without game services still has its pair settled by now, and reports no state at
    // all.
    if (!HasGameServices()) return;
    Record("in");
    if (services_.gameServices) {
        services_.gameServices->Initialize();
        services_.gameServices->Activate();
    }
    Record("pr");
}

// A missing callback, no value and an empty value all count as no game services. The callback is
// asked again on each call, from the constructor and from AuthGPG.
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
    // Owns the opened bytes for the rest of the function: `image` is only a view, so this must not
    // move into the branch below.
    std::vector<std::uint8_t> opened;
    std::span<const std::uint8_t> image = bytes;
    // Once bytes look sealed there is no falling back to plain reading: a missing key or a failed
    // opening ends the decode.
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
    // Deserialize can fail in two ways, by returning an error or by throwing DeserializationError;
    // both reach the caller as a failed Result.
    try {
        auto record = BinarySerializer::Deserialize<Data::UG>(image, options);
        if (!record) return Fail(record.error());
        return **record;
    } catch (const DeserializationError& e) {
        return Fail(e.what());
    }
}

namespace {

// What the entry "ug" offers a restore.
struct Backup {
    std::optional<Data::UG> pair;  // a pair with both values
    bool found = false;            // the entry (or its backup) is there
    bool unreadable = false;       // it is there but cannot be decoded
    std::string why;               // why it offers no pair
};

Backup ReadBackup(const UserDataArchive& archive, std::string_view entry, Platform::IKeyStore& keys) {
    Backup backup;
    backup.why = "there is no backup of the device ids";
    try {
        const auto bytes = archive.LoadBytes(entry);
        if (!bytes) return backup;
        // Set before decoding, so an entry that turns out damaged or incomplete still counts as
        // present.
        backup.found = true;
        auto record = UserIdentity::DecodeUG(*bytes, keys);
        if (!record) {
            backup.unreadable = true;
            backup.why = "the backed-up device ids cannot be read (" + record.error() + ")";
        } else if (record->u.empty() || record->g.empty()) {
            backup.why = "the backed-up device ids are incomplete";
        } else {
            backup.pair = std::move(record).Take();
        }
    } catch (const std::exception& e) {
        backup.unreadable = true;
        backup.why = std::string("the backed-up device ids cannot be read (") + e.what() + ")";
    }
    return backup;
}

}  // namespace

void UserIdentity::BackupUUID() {
    IDeviceIds& ids = services_.deviceIds;
    std::string uuid = ids.GetUuid();
    std::string guid = ids.GetGuid();
    bool replaceBackup = false;  // "ug" is written although it is there
    bool mayBackUp = true;       // false: the pair lasts for this run only
    if (uuid.empty() || guid.empty()) {
        const Backup backup = ReadBackup(services_.archive, kEntryName, services_.keyStore);
        // True when exactly one value survives, as this block runs with at least one empty.
        const bool half = !uuid.empty() || !guid.empty();
        if (backup.pair) {
            // Both values come from the record, even one that is still stored, so they stay a
            // matching pair: uuid "changed" with a lost guid becomes "aaaa" and "bbbb" if those
            // were backed up.
            uuid = backup.pair->u;
            guid = backup.pair->g;
            bool kept = false;
            try {
                kept = ids.Restore(uuid, guid);
            } catch (const std::exception&) {
                // Not stored; the run still uses the restored pair.
            }
            if (!kept) {
                Platform::ProcessLog().Warning(
                    "UserIdentity: the device ids restored from the backup cannot be stored; this run uses them");
            }
        } else if (half || backup.found) {
            // A first start, with nothing stored and no entry, passes this branch by and makes its
            // ids without a warning.
            const char* lost = !half          ? "the stored device ids are lost"
                               : uuid.empty() ? "the stored user name is lost"
                                              : "the stored password is lost";
            Platform::ProcessLog().Warning(std::string("UserIdentity: a new device account is started: ") + lost +
                                           " and " + backup.why);
            replaceBackup = backup.unreadable;
            if (half) {
                // Half a pair cannot log in: the new password comes with a new user name.
                DevicePair pair = ids.CreateNewPair();
                uuid = std::move(pair.uuid);
                guid = std::move(pair.guid);
                replaceBackup = true;
                // An unstored pair must not reach the entry; this outranks replaceBackup in the
                // last test.
                mayBackUp = pair.kept;
                if (!pair.kept) {
                    Platform::ProcessLog().Warning(
                        "UserIdentity: the new device ids cannot be stored; they last for this run only");
                }
            }
        }
    }
    // By now the values are both set or both empty, so these two calls do not complete half a
    // pair.
    if (uuid.empty()) uuid = ids.GetOrCreateUuid();
    if (guid.empty()) guid = ids.GetOrCreateGuid();
    uuid_ = std::move(uuid);
    guid_ = std::move(guid);
    // A present entry is kept without comparing it to the pair, unless a replacement was asked for
    // above.
    if (!mayBackUp || (!replaceBackup && services_.archive.LoadBytes(kEntryName))) return;
    if (const auto encoded = EncodeUG(Data::UG{uuid_, guid_}, services_.keyStore)) {
        services_.archive.SaveBytes(kEntryName, *encoded);  // a failure is retried at the next start
    }
}

void UserIdentity::AuthGPG(std::function<void(std::optional<std::string>)> onFinished) {
    // Exactly one call, whichever way the sign-in ends.
    auto finish = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(onFinished));
    auto done = [finish](std::optional<std::string> id) {
        // Copies of `done` share one callback. The first call empties it, so later ones do
        // nothing; an empty onFinished is also accepted.
        if (!*finish) return;
        // Taken out and cleared before it runs, so a callback that leads back here cannot be
        // called twice.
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
    // The completion may run after this call has returned, so it captures copies and the services
    // pointer instead of `this`. The game services themselves must still exist then.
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
