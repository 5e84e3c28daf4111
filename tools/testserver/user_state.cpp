#include "tools/testserver/user_state.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <system_error>

#include "common/file_io.h"

namespace Taleweave::Tools {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kStateFormat = 1;
constexpr std::uint64_t kMaxStateBytes = 256u * 1024u * 1024u;

Json SlotToJson(const SavedSlot& s) {
    return Json{{"drama_id", s.drama_id},     {"episode_id", s.episode_id}, {"story_id", s.story_id},
                {"chapter_id", s.chapter_id}, {"command_id", s.command_id}, {"save_slot", s.save_slot},
                {"point", s.point},           {"data", s.data},             {"last_played_at", s.last_played_at}};
}

SavedSlot SlotFromJson(const Json& j) {
    SavedSlot s;
    s.drama_id = j.at("drama_id").get<int32_t>();
    s.episode_id = j.at("episode_id").get<int32_t>();
    s.story_id = j.at("story_id").get<int32_t>();
    s.chapter_id = j.at("chapter_id").get<int32_t>();
    s.command_id = j.at("command_id").get<int32_t>();
    s.save_slot = j.at("save_slot").get<int32_t>();
    s.point = j.at("point").get<int32_t>();
    s.data = j.at("data").get<std::string>();
    s.last_played_at = j.at("last_played_at").get<std::string>();
    return s;
}

Json AccountToJson(const Account& a) {
    Json nick = Json::object();
    for (const auto& [drama, name] : a.nicknames) nick[std::to_string(drama)] = name;
    Json saves = Json::array();
    for (const auto& s : a.saves) saves.push_back(SlotToJson(s));
    Json local = Json::object();
    for (const auto& [key, num] : a.local_purchases) local[key] = num;
    return Json{{"password_sha256", a.password_sha256},
                {"account_id", a.account_id},
                {"point", a.point},
                {"ticket", a.ticket},
                {"ruby", a.ruby},
                {"lang", a.lang},
                {"free_ticket_time_stamp", a.free_ticket_time_stamp},
                {"video_bonus_time_stamp", a.video_bonus_time_stamp},
                {"minigame_available_at", a.minigame_available_at},
                {"last_spin_points", a.last_spin_points},
                {"login_bonus_given", a.login_bonus_given},
                {"systemvol", a.systemvol},
                {"appvol", a.appvol},
                {"nicknames", nick},
                {"saves", saves},
                {"ended_chapters", a.ended_chapters},
                {"local_purchases", local},
                {"transactions", a.transactions},
                {"confirmed_transactions", a.confirmed_transactions}};
}

Account AccountFromJson(const Json& j) {
    Account a;
    a.password_sha256 = j.at("password_sha256").get<std::string>();
    a.account_id = j.at("account_id").get<std::string>();
    a.point = j.at("point").get<int32_t>();
    a.ticket = j.at("ticket").get<int32_t>();
    a.ruby = j.at("ruby").get<int32_t>();
    a.lang = j.at("lang").get<int32_t>();
    a.free_ticket_time_stamp = j.at("free_ticket_time_stamp").get<int32_t>();
    a.video_bonus_time_stamp = j.at("video_bonus_time_stamp").get<int32_t>();
    a.minigame_available_at = j.at("minigame_available_at").get<int32_t>();
    a.last_spin_points = j.at("last_spin_points").get<int32_t>();
    a.login_bonus_given = j.at("login_bonus_given").get<bool>();
    a.systemvol = j.at("systemvol").get<std::string>();
    a.appvol = j.at("appvol").get<std::string>();
    for (const auto& [drama, name] : j.at("nicknames").items()) a.nicknames[std::stoi(drama)] = name.get<std::string>();
    for (const auto& s : j.at("saves")) a.saves.push_back(SlotFromJson(s));
    a.ended_chapters = j.at("ended_chapters").get<std::vector<std::string>>();
    for (const auto& [key, num] : j.at("local_purchases").items()) a.local_purchases[key] = num.get<int32_t>();
    a.transactions = j.at("transactions").get<std::vector<std::string>>();
    a.confirmed_transactions = j.at("confirmed_transactions").get<std::vector<std::string>>();
    return a;
}

}  // namespace

Account* UserStates::Find(const std::string& user) {
    auto it = users_.find(user);
    return it == users_.end() ? nullptr : &it->second;
}

Account& UserStates::Create(const std::string& user) { return users_[user]; }

std::optional<std::string> UserStates::TransactionOwner(const std::string& transactionId) const {
    auto it = transaction_owner_.find(transactionId);
    if (it == transaction_owner_.end()) return std::nullopt;
    return it->second;
}

void UserStates::RecordTransaction(const std::string& transactionId, const std::string& user) {
    transaction_owner_[transactionId] = user;
}

bool UserStates::Load(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        users_.clear();
        transaction_owner_.clear();
        return true;
    }
    auto bytes = Common::ReadWholeFile(path, kMaxStateBytes);
    if (!bytes) {
        if (error) *error = "cannot read " + path.string();
        return false;
    }
    try {
        Json j = Json::parse(bytes->begin(), bytes->end());
        if (j.at("format").get<int>() != kStateFormat) throw std::runtime_error("unknown format");
        std::map<std::string, Account> users;
        for (const auto& [name, account] : j.at("users").items()) users[name] = AccountFromJson(account);
        std::map<std::string, std::string> owners;
        for (const auto& [name, account] : users) {
            for (const auto& id : account.transactions) owners[id] = name;
        }
        users_ = std::move(users);
        transaction_owner_ = std::move(owners);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = path.string() + " is not a state file: " + e.what();
        return false;
    }
}

bool UserStates::Save(const std::filesystem::path& path, std::string* error) const {
    Json users = Json::object();
    for (const auto& [name, account] : users_) users[name] = AccountToJson(account);
    Json j{{"format", kStateFormat}, {"users", users}};
    std::string text = j.dump(1);
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!Common::ReplaceFileAtomically(path, data)) {
        if (error) *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace Taleweave::Tools
