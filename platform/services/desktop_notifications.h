#pragma once
// DesktopNotificationCenter: the desktop's own scheduler. Scheduled notices are kept with
// their fire times in the file "notifications.json" of the data folder (replaced atomically),
// so they outlive the run; Poll, called from the frame loop, shows the notices that are due
// through the presenter and drops them. Notices are shown only while the app runs: one that
// came due while it was closed is dropped when the next run reads the file. The desktop presenter uses libnotify when
// the build has it and writes the notice to the log otherwise (or when libnotify fails).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/notifications.h"

namespace Taleweave::Platform {

class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    // None when shown, else the error's message.
    virtual std::optional<std::string> Show(const std::string& title, const std::string& body) = 0;
};

// libnotify when built with it and a session bus is there (DBUS_SESSION_BUS_ADDRESS), else
// the log.
std::unique_ptr<NotificationPresenter> MakeDesktopNotificationPresenter(Logger& log);
bool HasSessionBus();

class DesktopNotificationCenter final : public NotificationCenter {
public:
    static constexpr const char* kFileName = "notifications.json";

    struct Entry {
        int id = 0;
        std::string channel;
        std::string title;
        std::string body;
        std::int64_t fireTimeUtcMs = 0;
    };

    DesktopNotificationCenter(std::filesystem::path dataDirectory, const Clock& clock, NotificationPresenter& presenter,
                              Logger& log);

    std::optional<std::string> RegisterChannel(const NotificationChannel& channel) override;
    std::optional<std::string> Send(const Notification& notification, int id, const std::string& channelId) override;
    std::optional<std::string> Cancel(int id) override;

    // Shows the due notices, oldest fire time first, and forgets them.
    void Poll();
    const std::vector<Entry>& Scheduled() const { return entries_; }
    std::filesystem::path File() const { return directory_ / kFileName; }

private:
    void Load();
    std::optional<std::string> Save(const std::vector<Entry>& entries);

    std::filesystem::path directory_;
    const Clock& clock_;
    NotificationPresenter& presenter_;
    Logger& log_;
    std::vector<std::string> channels_;
    std::vector<Entry> entries_;
};

}  // namespace Taleweave::Platform
