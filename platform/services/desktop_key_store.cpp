/*
 * Keeps one random key per alias in a file of its own, created on first request. GetOrCreateKey
 * checks the alias, reads an existing key, and otherwise generates and publishes a new one. An
 * existing file is never overwritten, since data protected by the old key would be lost with it.
 */
#include "platform/services/desktop_key_store.h"

#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/core/file_io.h"

namespace Taleweave::Platform {
namespace {

std::optional<std::vector<std::uint8_t>> ReadKeyFile(const std::filesystem::path& path) {
    auto key = ReadWholeFile(path, IKeyStore::kKeyBytes, Links::Refuse);
    // A file of any other length, such as a truncated one, counts as no key.
    if (!key || key->size() != IKeyStore::kKeyBytes) return std::nullopt;
    return std::move(key).Take();
}

bool WriteKeyFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& key) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    // The key is written in full under the temporary name first, so the final name never shows a
    // partial key. link fails if that name exists, which makes this return false.
    bool ok = WriteNewFile(temp, key, Durability::Flushed);
    // Never replace a key that another process created meanwhile: link, do not rename.
    ok = ok && ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    return ok;
}

}  // namespace

// Without a slash among the allowed characters, an alias can't lead out of the key directory.
bool IsValidKeyAlias(std::string_view alias) {
    if (alias.empty() || alias == "." || alias == "..") return false;
    for (const char c : alias) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

DesktopKeyStore::DesktopKeyStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::optional<std::vector<std::uint8_t>> DesktopKeyStore::GetOrCreateKey(std::string_view alias) {
    if (!IsValidKeyAlias(alias) || directory_.empty()) return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) return std::nullopt;
    ::chmod(directory_.c_str(), 0700);
    const std::filesystem::path path = directory_ / (std::string(alias) + ".key");
    if (auto key = ReadKeyFile(path)) return key;
    if (std::filesystem::exists(path, ec)) return std::nullopt;  // damaged: never replace a key

    std::vector<std::uint8_t> key(kKeyBytes);
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return std::nullopt;
    if (WriteKeyFile(path, key)) return key;
    // If the write failed for another reason and no key file exists, this gives none.
    return ReadKeyFile(path);  // lost a race: use the key the other process made
}

}  // namespace Taleweave::Platform
