/*
 * Works out where the app keeps its data, cache, settings and temporary files, and creates those
 * folders on request. Choosing the paths creates nothing; EnsureCreated does that afterwards,
 * logging failures and returning false. The temporary folder gets stricter treatment than the
 * others because its parent may be shared between users.
 */
#include "platform/core/app_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/core/log.h"

namespace Taleweave::Platform {
namespace fs = std::filesystem;
namespace {

constexpr const char* kAppFolder = "taleweave";

// An absolute path from the environment, or empty (XDG: relative values are ignored).
fs::path AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return {};
    fs::path p(value);
    return p.is_absolute() ? p : fs::path();
}

fs::path HomeDir() {
    // The password database is asked only when HOME is unset, empty or relative; /tmp is the last
    // resort.
    if (fs::path home = AbsoluteEnv("HOME"); !home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir == '/') {
        return fs::path(pw->pw_dir);
    }
    return fs::path("/tmp");
}

fs::path EnvOr(const char* name, const fs::path& fallback) {
    fs::path p = AbsoluteEnv(name);
    return p.empty() ? fallback : p;
}

// The temporary folder must belong to us alone: it sits in a folder every user can write.
bool EnsurePrivateDir(const fs::path& dir, std::string& error) {
    // An existing entry is accepted here only to be examined below.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails the folder test even if it points to
    // a folder.
    if (lstat(dir.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        error = "not a folder of this user";
        return false;
    }
    // Any group or other permission bit triggers the change: 0755 leaves 055 and is tightened,
    // 0700 leaves 0.
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

AppPaths AppPaths::UnderRoot(const fs::path& root) {
    AppPaths p;
    p.persistentData = root / "data";
    p.cache = root / "cache";
    p.temporary = root / "tmp";
    p.config = root / "config";
    p.settingsFile = p.config / "settings.json";
    return p;
}

AppPaths AppPaths::FromEnvironment() {
    // An absolute TW_HOME overrides everything below, TMPDIR included.
    if (fs::path root = AbsoluteEnv("TW_HOME"); !root.empty()) return UnderRoot(root);
    const fs::path home = HomeDir();
    AppPaths p;
    p.persistentData = EnvOr("XDG_DATA_HOME", home / ".local" / "share") / kAppFolder;
    p.cache = EnvOr("XDG_CACHE_HOME", home / ".cache") / kAppFolder;
    p.config = EnvOr("XDG_CONFIG_HOME", home / ".config") / kAppFolder;
    // The user id keeps users who share /tmp apart, as in taleweave-1000.
    p.temporary = EnvOr("TMPDIR", "/tmp") / (std::string(kAppFolder) + "-" + std::to_string(getuid()));
    p.settingsFile = p.config / "settings.json";
    return p;
}

bool AppPaths::EnsureCreated(Logger& log) const {
    bool ok = true;
    // The loop goes on after a failure so that each folder that fails is logged.
    for (const fs::path* dir : {&persistentData, &cache, &config}) {
        std::error_code ec;
        fs::create_directories(*dir, ec);
        if (ec) {
            log.Error("Could not create folder " + dir->string() + ": " + ec.message());
            ok = false;
        }
    }
    std::error_code ec;
    // Only the parent is made here, leaving the last level to mkdir with mode 0700. The error code
    // goes unread because a missing parent makes that mkdir fail, which is reported below.
    if (temporary.has_parent_path()) fs::create_directories(temporary.parent_path(), ec);
    std::string error;
    if (!EnsurePrivateDir(temporary, error)) {
        log.Error("Could not create temporary folder " + temporary.string() + ": " + error);
        ok = false;
    }
    return ok;
}

}  // namespace Taleweave::Platform
