#include "platform/services/desktop_key_store.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace Taleweave::Platform {
namespace {

std::optional<std::vector<std::uint8_t>> ReadKeyFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<std::uint8_t> key(IKeyStore::kKeyBytes + 1);
    std::size_t at = 0;
    while (at < key.size()) {
        const ssize_t n = ::read(fd, key.data() + at, key.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (at != IKeyStore::kKeyBytes) return std::nullopt;
    key.resize(at);
    return key;
}

bool WriteKeyFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& key) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // Never replace a key that another process created meanwhile: link, do not rename.
    ok = ok && ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    return ok;
}

}  // namespace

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
    return ReadKeyFile(path);  // lost a race: use the key the other process made
}

}  // namespace Taleweave::Platform
