#pragma once
// PersistentSettings: the engine's preferences: typed int, float and text values by key,
// kept in one JSON file that Save writes atomically (temporary file, fsync, rename). A
// missing file gives an empty set; a damaged or unreadable one gives an empty set and one
// warning in the log. Main thread only.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Taleweave::Platform {

class Logger;

class PersistentSettings {
public:
    // Largest settings file read or written; larger files count as damaged.
    static constexpr size_t kMaxFileBytes = 1 << 20;

    // Reads `file` at once.
    PersistentSettings(std::filesystem::path file, Logger& log);

    // The stored value, or `fallback` when the key is missing or holds another type.
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;

    // Setting a key replaces its value and its type. Takes effect in memory; Save persists.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Writes the file (creating its folder); false, with an error in the log, on failure.
    bool Save();
    const std::filesystem::path& File() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;
    void Load();

    std::filesystem::path file_;
    Logger& log_;
    std::map<std::string, Value, std::less<>> values_;  // written in key order
};

}  // namespace Taleweave::Platform
