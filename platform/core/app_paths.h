#pragma once
// AppPaths: the app's folders. From the environment: persistent data under $XDG_DATA_HOME
// (~/.local/share), cache under $XDG_CACHE_HOME (~/.cache), settings under $XDG_CONFIG_HOME
// (~/.config), each in a "taleweave" subfolder, and temporary files in
// $TMPDIR (/tmp)/"taleweave-<uid>". When TW_HOME is set, all four live under that one root.

#include <filesystem>
#include <string>

namespace Taleweave::Platform {

class Logger;

struct AppPaths {
    std::filesystem::path persistentData;  // saves, user data, downloaded content
    std::filesystem::path cache;           // files that may be deleted at any time
    std::filesystem::path temporary;       // scratch files of one run
    std::filesystem::path config;          // the persistent settings
    std::filesystem::path settingsFile;    // config / "settings.json"

    // TW_HOME when set, otherwise the XDG folders (relative XDG values are ignored).
    static AppPaths FromEnvironment();
    // data, cache, tmp and config folders under one root (tests).
    static AppPaths UnderRoot(const std::filesystem::path& root);

    // Creates the folders that are missing (the temporary one private to the user);
    // false, with one log line per failure, when one cannot be made.
    bool EnsureCreated(Logger& log) const;
};

}  // namespace Taleweave::Platform
