#include "platform/services/desktop_secret_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/services/sealed_box.h"

namespace Taleweave::Platform {
namespace {

constexpr std::string_view kContext = "taleweave secret store v1";
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

bool WriteDurable(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t at = 0;
    bool ok = true;
    while (ok && at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) at += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

DesktopSecretStore::DesktopSecretStore(std::filesystem::path file, IKeyStore& keys)
    : file_(std::move(file)), keys_(keys) {}

bool DesktopSecretStore::Load() {
    if (loaded_) return true;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) {
        loaded_ = !ec;
        return loaded_;
    }
    const auto size = std::filesystem::file_size(file_, ec);
    if (ec || size > kMaxFileBytes) return false;
    std::ifstream in(file_, std::ios::binary);
    std::vector<std::uint8_t> sealed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return false;
    const auto key = keys_.GetOrCreateKey(kKeyAlias);
    if (!key) return false;
    const auto plain = SealedBox::Open(*key, sealed, kContext);
    if (!plain) return false;  // never overwrite a store we cannot read
    try {
        const auto doc = nlohmann::json::parse(plain->begin(), plain->end());
        std::map<std::string, std::string, std::less<>> values;
        for (const auto& [k, v] : doc.items()) {
            if (v.is_string()) values.emplace(k, v.get<std::string>());
        }
        values_ = std::move(values);
    } catch (...) {
        return false;
    }
    loaded_ = true;
    return true;
}

bool DesktopSecretStore::Save(const std::map<std::string, std::string, std::less<>>& values) {
    const auto key = keys_.GetOrCreateKey(kKeyAlias);
    if (!key) return false;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : values) doc[k] = v;
    std::string text;
    try {
        text = doc.dump();
    } catch (...) {
        return false;  // a value that is not UTF-8
    }
    const auto sealed =
        SealedBox::Seal(*key, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), kContext);
    std::error_code ec;
    if (!file_.parent_path().empty()) std::filesystem::create_directories(file_.parent_path(), ec);
    return sealed && !ec && WriteDurable(file_, *sealed);
}

std::optional<std::string> DesktopSecretStore::Get(std::string_view key) {
    if (!Load()) return std::nullopt;
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool DesktopSecretStore::Set(std::string_view key, std::string_view value) {
    if (!Load()) return false;
    auto next = values_;
    next[std::string(key)] = std::string(value);
    if (!Save(next)) return false;
    values_ = std::move(next);
    return true;
}

bool DesktopSecretStore::Remove(std::string_view key) {
    if (!Load()) return false;
    auto next = values_;
    const auto it = next.find(key);
    if (it == next.end()) return true;
    next.erase(it);
    if (!Save(next)) return false;
    values_ = std::move(next);
    return true;
}

}  // namespace Taleweave::Platform
