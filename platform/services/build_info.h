#pragma once
// BuildInfo: what build this is (build id, date, source commit), made when the build is
// configured and kept as the built-in text "build-info". Initialize hands the id and commit
// to the crash notes and logs one line.

#include <functional>
#include <string>
#include <string_view>

namespace Taleweave::Platform {

class Logger;

struct BuildInfo {
    std::string buildID;
    std::string date;
    std::string gitCommit;
    std::string version;  // the app's version name

    // The built-in "build-info" JSON text of this build.
    static std::string_view BuiltInText();
    // This build's values; "unknown" where the text lacks one.
    static BuildInfo Current();
    // Reads `text` (the "build-info" JSON): on success `setNote` gets "buildID" and "gitCommit"
    // and the log gets "BuildInfo: <id> commit <commit> date <date>"; unreadable text sets
    // "buildID" to "unknown" and logs "BuildInfo: unknown"; empty text does nothing.
    static void Initialize(std::string_view text,
                           const std::function<void(std::string_view, std::string_view)>& setNote, Logger& log);
    // "taleweave <version> (build <id>, commit <commit>, <date>)".
    static std::string VersionLine();
};

}  // namespace Taleweave::Platform
