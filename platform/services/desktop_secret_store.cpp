/*
 * Keeps named secrets in a map and mirrors them to one sealed JSON file. Every public method goes
 * through Load first, which reads the file once and afterwards returns at once. Set and Remove
 * change a copy of the map, have Save seal and write the whole of it, and adopt the copy only on
 * success, so a failed write leaves the values in memory as they were.
 */
#include "platform/services/desktop_secret_store.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/core/file_io.h"
#include "platform/core/log.h"
#include "platform/services/sealed_box.h"

namespace Taleweave::Platform {
namespace {

// Sealing and opening share this one constant, so the two calls can't drift apart.
constexpr std::string_view kContext = "taleweave secret store v1";
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

}  // namespace

DesktopSecretStore::DesktopSecretStore(std::filesystem::path file, IKeyStore& keys)
    : file_(std::move(file)), keys_(keys) {}

bool DesktopSecretStore::Load() {
    if (loaded_) return true;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) {
        // No file and no error means a new, empty store. If the check itself failed, loaded_ stays
        // false, so the next call tries again and Set can't write over a file that was never read.
        loaded_ = !ec;
        return loaded_;
    }
    const auto size = std::filesystem::file_size(file_, ec);
    if (ec) return false;
    // Without a key the store can be neither read nor written: leave the file as it is.
    const auto key = keys_.GetOrCreateKey(kKeyAlias);
    if (!key) return false;
    std::optional<std::vector<std::uint8_t>> plain;
    // A file over the limit leaves plain unset and is treated as unreadable. Failing to open or
    // read the file returns false instead, which keeps it from being replaced.
    if (size <= kMaxFileBytes) {
        std::ifstream in(file_, std::ios::binary);
        if (!in) return false;
        std::vector<std::uint8_t> sealed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return false;
        plain = SealedBox::Open(*key, sealed, kContext);
    }
    std::map<std::string, std::string, std::less<>> values;
    bool readable = plain.has_value();
    if (readable) {
        try {
            const auto doc = nlohmann::json::parse(plain->begin(), plain->end());
            readable = doc.is_object();
            for (const auto& [k, v] : doc.items()) {
                if (v.is_string()) values.emplace(k, v.get<std::string>());
            }
        } catch (...) {
            readable = false;
        }
    }
    if (!readable) {
        // Damaged bytes, or sealed with a key that is gone: nothing in it can ever be read
        // again, so the store starts empty and the next write replaces the file.
        ProcessLog().Warning("Secret store: " + file_.filename().string() +
                             " cannot be opened (damaged, or sealed with a key that is gone); it starts empty");
        // Values may have been gathered before the document was refused: the array ["a"] is not an
        // object, yet the loop stores "a" under the key "0".
        values.clear();
    }
    values_ = std::move(values);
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
    // A failed seal or folder creation stops here, before the existing file is touched.
    return sealed && !ec && ReplaceFileAtomically(file_, *sealed);
}

std::optional<std::string> DesktopSecretStore::Get(std::string_view key) {
    if (!Load()) return std::nullopt;
    // The map's std::less<> lets find take the string_view without building a string.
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
    // Removing a key that isn't there succeeds without a write, so a file that could not be opened
    // stays in place until a real change.
    if (it == next.end()) return true;
    next.erase(it);
    if (!Save(next)) return false;
    values_ = std::move(next);
    return true;
}

}  // namespace Taleweave::Platform
