#pragma once
// Local notifications: the platform's notification centre, and LocalNotifications, the app's
// wrapper that registers the "default" channel once per run and sends each notice with the
// app's icons and colour at a fire time of now plus the delay. Errors of the platform are
// written to the error log and swallowed.

#include <cstdint>
#include <optional>
#include <string>

namespace Taleweave::Platform {

class Clock;
class Logger;

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;
};

struct Notification {
    std::string title;
    std::string body;
    std::string smallIcon;
    std::string largeIcon;
    float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::int64_t fireTimeUtcMs = 0;
};

// Each operation answers none on success, else the error's message.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    virtual std::optional<std::string> RegisterChannel(const NotificationChannel& channel) = 0;
    // Schedules the notification under the id, replacing one scheduled under it before.
    virtual std::optional<std::string> Send(const Notification& notification, int id, const std::string& channelId) = 0;
    virtual std::optional<std::string> Cancel(int id) = 0;
};

class LocalNotifications {
public:
    static constexpr const char* kChannelId = "default";

    LocalNotifications(NotificationCenter& center, const Clock& clock, Logger& log)
        : center_(center), clock_(clock), log_(log) {}

    // The notification shows `title` as its heading and `body` under it.
    void Schedule(int id, const std::string& body, const std::string& title, std::int32_t delaySeconds);
    void Cancel(int id);

private:
    NotificationCenter& center_;
    const Clock& clock_;
    Logger& log_;
    bool channelRegistered_ = false;
};

}  // namespace Taleweave::Platform
