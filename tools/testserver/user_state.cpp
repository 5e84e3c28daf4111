#include "tools/testserver/user_state.h"

#include <exception>
#include <system_error>

#include "common/file_io.h"
#include "common/reflect/json_image.h"

namespace Taleweave::Tools {
namespace {

constexpr int32_t kStateFormat = 1;
constexpr std::uint64_t kMaxStateBytes = 256u * 1024u * 1024u;

}  // namespace

void Describe(Common::ClassBuilder<Account>& b) {
    b.Name("Taleweave.Tools.TestServerAccount")
        .Field("password_sha256", &Account::password_sha256)
        .Field("account_id", &Account::account_id)
        .Field("user_id", &Account::user_id)
        .Field("point", &Account::point)
        .Field("ticket", &Account::ticket)
        .Field("ruby", &Account::ruby)
        .Field("lang", &Account::lang)
        .Field("free_ticket_time_stamp", &Account::free_ticket_time_stamp)
        .Field("video_bonus_time_stamp", &Account::video_bonus_time_stamp)
        .Field("minigame_available_at", &Account::minigame_available_at)
        .Field("last_spin_points", &Account::last_spin_points)
        .Field("login_bonus_given", &Account::login_bonus_given)
        .Field("systemvol", &Account::systemvol)
        .Field("appvol", &Account::appvol)
        .Field("nicknames", &Account::nicknames)
        .Field("saves", &Account::saves)
        .Field("ended_chapters", &Account::ended_chapters)
        .Field("local_purchases", &Account::local_purchases)
        .Field("transactions", &Account::transactions)
        .Field("confirmed_transactions", &Account::confirmed_transactions);
}

void Describe(Common::ClassBuilder<StateImage>& b) {
    b.Name("Taleweave.Tools.TestServerState").Field("format", &StateImage::format).Field("users", &StateImage::users);
}

Account* UserStates::Find(const std::string& user) {
    auto it = image_.users.find(user);
    return it == image_.users.end() ? nullptr : &it->second;
}

Account& UserStates::Create(const std::string& user) { return image_.users[user]; }

std::optional<std::string> UserStates::TransactionOwner(const std::string& transactionId) const {
    auto it = transactionOwner_.find(transactionId);
    if (it == transactionOwner_.end()) return std::nullopt;
    return it->second;
}

void UserStates::RecordTransaction(const std::string& transactionId, const std::string& user) {
    transactionOwner_[transactionId] = user;
}

Common::Result<void> UserStates::Load(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        image_ = StateImage{};
        transactionOwner_.clear();
        return {};
    }
    auto bytes = Common::ReadWholeFile(path, kMaxStateBytes);
    if (!bytes) return Common::Fail("cannot read " + path.string());
    try {
        auto image = Common::FromJson<StateImage>(Common::JsonImage::parse(bytes->begin(), bytes->end()));
        if (image.format != kStateFormat) throw std::runtime_error("unknown format " + std::to_string(image.format));
        std::map<std::string, std::string> owners;
        for (const auto& [name, account] : image.users) {
            for (const auto& id : account.transactions) owners[id] = name;
        }
        image_ = std::move(image);
        transactionOwner_ = std::move(owners);
        return {};
    } catch (const std::exception& e) {
        return Common::Fail(path.string() + " is not a state file: " + e.what());
    }
}

bool UserStates::Save(const std::filesystem::path& path, std::string* error) const {
    std::string text = Common::ToJson(image_).dump(1);
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!Common::ReplaceFileAtomically(path, data)) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace Taleweave::Tools
