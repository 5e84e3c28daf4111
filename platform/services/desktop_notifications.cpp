/*
 * Keeps scheduled notices in memory and in a JSON file, and shows them once their time has come.
 * The constructor reads the file; Send and Cancel then change a copy of the list, write it, and
 * adopt it only if the write succeeded. Poll differs on purpose and drops due entries from memory
 * even when the write fails. Channels live in memory only, so they must be registered in each run
 * before Send accepts them.
 */
#include "platform/services/desktop_notifications.h"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/services/service_files.h"

namespace Taleweave::Platform {

namespace {
// The size limit handed to the file read: 1 << 20 is 1,048,576 bytes.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
}

DesktopNotificationCenter::DesktopNotificationCenter(std::filesystem::path dataDirectory, const Clock& clock,
                                                     NotificationPresenter& presenter, Logger& log)
    : directory_(std::move(dataDirectory)), clock_(clock), presenter_(presenter), log_(log) {
    // Load uses the directory, the clock and the log, so it runs in the body, after the members
    // are set.
    Load();
}

std::optional<std::string> DesktopNotificationCenter::RegisterChannel(const NotificationChannel& channel) {
    if (channel.id.empty()) return "notification channel without an id";
    // Registering an id a second time changes nothing and still counts as success.
    if (std::find(channels_.begin(), channels_.end(), channel.id) == channels_.end()) channels_.push_back(channel.id);
    return std::nullopt;
}

std::optional<std::string> DesktopNotificationCenter::Send(const Notification& notification, int id,
                                                           const std::string& channelId) {
    if (std::find(channels_.begin(), channels_.end(), channelId) == channels_.end())
        return "notification channel " + channelId + " is not registered";
    auto next = entries_;
    // An id names one notice at most: sending id 7 again removes the old 7 and puts the new one at
    // the end of the list.
    std::erase_if(next, [&](const Entry& e) { return e.id == id; });
    next.push_back({id, channelId, notification.title, notification.body, notification.fireTimeUtcMs});
    if (auto error = Save(next)) return error;
    entries_ = std::move(next);
    return std::nullopt;
}

std::optional<std::string> DesktopNotificationCenter::Cancel(int id) {
    auto next = entries_;
    // An id that isn't scheduled is no error, and the file isn't rewritten for it.
    if (std::erase_if(next, [&](const Entry& e) { return e.id == id; }) == 0) return std::nullopt;
    if (auto error = Save(next)) return error;
    entries_ = std::move(next);
    return std::nullopt;
}

void DesktopNotificationCenter::Poll() {
    const auto now = clock_.UtcNowMs();
    std::vector<Entry> due;
    std::vector<Entry> rest;
    // A fire time equal to now is due: at now = 1000, entries for 900 and 1000 are shown and one
    // for 1001 waits.
    for (const auto& entry : entries_) (entry.fireTimeUtcMs <= now ? due : rest).push_back(entry);
    if (due.empty()) return;
    // Stable, so notices with the same fire time appear in the order they were sent.
    std::stable_sort(due.begin(), due.end(),
                     [](const Entry& a, const Entry& b) { return a.fireTimeUtcMs < b.fireTimeUtcMs; });
    // Forget them first: a notice is shown at most once, even when the file cannot be written.
    if (auto error = Save(rest)) log_.Error(*error);
    entries_ = std::move(rest);
    for (const auto& entry : due) {
        // The entry is already forgotten here, so a notice that fails to show is logged and not
        // tried again.
        if (auto error = presenter_.Show(entry.title, entry.body)) log_.Error(*error);
    }
}

void DesktopNotificationCenter::Load() {
    entries_.clear();
    std::error_code ec;
    // A missing file only means that nothing is scheduled yet, so it isn't logged.
    if (!std::filesystem::exists(File(), ec)) return;
    const auto text = ReadServiceFile(File(), kMaxFileBytes, Links::Refuse);
    if (!text) {
        log_.Error("notifications: " + File().string() + " cannot be read (" + text.error() +
                   "); scheduled notices dropped");
        return;
    }
    // With exceptions turned off, bad JSON gives a discarded value. That is not an object, so it
    // ends in the damaged case below.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object() || !json.contains("scheduled") || !json["scheduled"].is_array()) {
        log_.Error("notifications: " + File().string() + " is damaged; scheduled notices dropped");
        return;
    }
    for (const auto& item : json["scheduled"]) {
        // An entry needs both its id and its fire time; one without them is skipped alone and the
        // others still load. Missing texts just stay empty.
        if (!item.is_object() || !item.contains("id") || !item["id"].is_number_integer() ||
            !item.contains("fireTimeMs") || !item["fireTimeMs"].is_number_integer())
            continue;
        Entry entry;
        entry.id = item["id"].get<int>();
        entry.fireTimeUtcMs = item["fireTimeMs"].get<std::int64_t>();
        if (item.contains("channel") && item["channel"].is_string()) entry.channel = item["channel"];
        if (item.contains("title") && item["title"].is_string()) entry.title = item["title"];
        if (item.contains("body") && item["body"].is_string()) entry.body = item["body"];
        entries_.push_back(std::move(entry));
    }
    // A notice that came due while the app was closed was missed: the reader who starts the
    // app again is not told it now (the login schedules the reminders anew).
    const auto now = clock_.UtcNowMs();
    const auto missed = std::erase_if(entries_, [now](const Entry& e) { return e.fireTimeUtcMs <= now; });
    if (missed == 0) return;
    log_.Info("notifications: " + std::to_string(missed) + " notice(s) came due while the app was closed; dropped");
    if (auto error = Save(entries_)) log_.Error(*error);
}

// Writes the list it is given, not entries_, so callers can try a change before adopting it. The
// JSON names must match those Load reads.
std::optional<std::string> DesktopNotificationCenter::Save(const std::vector<Entry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : entries)
        list.push_back({{"id", e.id},
                        {"channel", e.channel},
                        {"title", e.title},
                        {"body", e.body},
                        {"fireTimeMs", e.fireTimeUtcMs}});
    std::string error;
    if (!ReplaceServiceFile(File(), nlohmann::json{{"scheduled", list}}.dump(), &error))
        return "cannot write " + File().string() + ": " + error;
    return std::nullopt;
}

}  // namespace Taleweave::Platform
