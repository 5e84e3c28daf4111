/*
 * Reads the build-info JSON for two uses: Current fills a BuildInfo from the built-in text for
 * VersionLine, while Initialize passes the values of a given text to the crash notes and the log.
 */
#include "platform/services/build_info.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/build_info_text.h"

namespace Taleweave::Platform {

namespace {

// A missing member and one that isn't a string both read as empty, so a numeric buildID counts as
// absent.
std::string Member(const nlohmann::json& json, const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string_view BuildInfo::BuiltInText() { return kBuildInfoText; }

BuildInfo BuildInfo::Current() {
    BuildInfo info{"unknown", "unknown", "unknown", "unknown"};
    // With exceptions off, unreadable text gives a discarded value, which is not an object and
    // leaves the four defaults standing.
    nlohmann::json json = nlohmann::json::parse(BuiltInText(), nullptr, false);
    if (!json.is_object()) return info;
    auto take = [&](const char* key, std::string& field) {
        std::string value = Member(json, key);
        if (!value.empty()) field = value;
    };
    take("buildID", info.buildID);
    take("date", info.date);
    take("gitCommit", info.gitCommit);
    take("version", info.version);
    return info;
}

void BuildInfo::Initialize(std::string_view text,
                           const std::function<void(std::string_view, std::string_view)>& setNote, Logger& log) {
    if (text.empty()) return;
    try {
        nlohmann::json json = nlohmann::json::parse(text);
        // Valid JSON that is no object, or an empty one, ends here without note or log line; only
        // a parse error or another exception reaches the handler below.
        if (!json.is_object() || json.empty()) return;
        std::string id = Member(json, "buildID");
        std::string commit = Member(json, "gitCommit");
        if (setNote) {
            setNote("buildID", id);
            setNote("gitCommit", commit);
        }
        log.Info("BuildInfo: " + id + " commit " + commit + " date " + Member(json, "date"));
    } catch (const std::exception&) {
        if (setNote) setNote("buildID", "unknown");
        log.Info("BuildInfo: unknown");
    }
}

std::string BuildInfo::VersionLine() {
    BuildInfo info = Current();
    return "taleweave " + info.version + " (build " + info.buildID + ", commit " + info.gitCommit + ", " + info.date +
           ")";
}

}  // namespace Taleweave::Platform
