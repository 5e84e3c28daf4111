#pragma once
// The per-user state of the test server: accounts with their balances, purchases, progress
// and save slots, kept in memory and optionally in a JSON file replaced atomically. The file
// is the JSON image of the reflected records below.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"
#include "common/result.h"
#include "records/apis/save_progress_api.h"

namespace Taleweave::Tools {

struct Account {
    // SHA-256 (hex) of the OAuth password the account was made with; the password itself is
    // never kept.
    std::string password_sha256;
    std::string account_id;  // the game-services name sent with the login
    // The reader's id as the server shows it ("100001" for the first account); the status's
    // identifier. Accounts of older state files have none and show their login name.
    std::string user_id;
    int32_t point = 0;
    int32_t ticket = 0;
    int32_t ruby = 0;
    int32_t lang = 0;
    int32_t free_ticket_time_stamp = 0;
    int32_t video_bonus_time_stamp = 0;
    int32_t minigame_available_at = 0;
    int32_t last_spin_points = 0;
    bool login_bonus_given = false;
    std::string systemvol;
    std::string appvol;
    Common::OrderedMap<int32_t, std::string> nicknames;  // drama id to nickname
    // The uploaded save slots, one per drama, episode and slot number (the language, serial
    // and version are filled in when they are handed back).
    std::vector<Records::SaveSlot> saves;
    std::vector<std::string> ended_chapters;                   // "drama/episode/chapter", first end only
    Common::OrderedMap<std::string, int32_t> local_purchases;  // "drama/episode/0/key" to the number bought
    std::vector<std::string> transactions;                     // store transaction ids credited to this account
    std::vector<std::string> confirmed_transactions;
};

// The state file's content.
struct StateImage {
    int32_t format = 1;
    Common::OrderedMap<std::string, Account> users;
};

void Describe(Common::ClassBuilder<Account>& b);
void Describe(Common::ClassBuilder<StateImage>& b);

class UserStates {
public:
    Account* Find(const std::string& user);
    Account& Create(const std::string& user);
    const Common::OrderedMap<std::string, Account>& Users() const { return image_.users; }

    // Who a store transaction id was credited to; none when it never was.
    std::optional<std::string> TransactionOwner(const std::string& transactionId) const;
    void RecordTransaction(const std::string& transactionId, const std::string& user);

    // Reads the file; a missing file is an empty state. Fails with the reason (the state kept
    // as it was) when the file exists but is not a state file of ours.
    Common::Result<void> Load(const std::filesystem::path& path);
    // Writes the whole state to a temporary file and renames it over `path`.
    bool Save(const std::filesystem::path& path, std::string* error) const;

private:
    StateImage image_;
    std::map<std::string, std::string> transactionOwner_;
};

}  // namespace Taleweave::Tools
