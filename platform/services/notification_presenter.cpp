/*
 * Chooses how a desktop notice reaches the reader: a libnotify popup when the build has the
 * library and a session bus address is set, otherwise a line in the log. Show answers none on
 * success or an error message for the caller to report. The libnotify presenter owns a log
 * presenter, so a popup that fails still leaves its text in the log.
 */
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/services/desktop_notifications.h"

#ifdef TW_HAVE_LIBNOTIFY
#include <libnotify/notify.h>
#endif

namespace Taleweave::Platform {

namespace {

class LogPresenter final : public NotificationPresenter {
public:
    explicit LogPresenter(Logger& log) : log_(log) {}
    std::optional<std::string> Show(const std::string& title, const std::string& body) override {
        log_.Info("notification: " + title + " | " + body);
        return std::nullopt;
    }

private:
    Logger& log_;
};

#ifdef TW_HAVE_LIBNOTIFY
class LibnotifyPresenter final : public NotificationPresenter {
public:
    explicit LibnotifyPresenter(Logger& log) : fallback_(log) {}
    ~LibnotifyPresenter() override {
        if (initialized_) notify_uninit();
    }
    std::optional<std::string> Show(const std::string& title, const std::string& body) override {
        // Started by the first notice, not the constructor. After a failed start each later Show
        // tries again.
        if (!initialized_) initialized_ = notify_init("Taleweave") != 0;
        if (!initialized_) {
            fallback_.Show(title, body);
            return "notifications: libnotify could not start";
        }
        NotifyNotification* notice = notify_notification_new(title.c_str(), body.c_str(), nullptr);
        GError* error = nullptr;
        const bool shown = notify_notification_show(notice, &error) != 0;
        // This releases only the program's own reference; a popup already handed to the daemon
        // stays up.
        g_object_unref(G_OBJECT(notice));
        if (shown) return std::nullopt;
        // The text is copied here because g_error_free below releases error->message.
        std::string message = "notifications: " + std::string(error ? error->message : "libnotify failed");
        if (error) g_error_free(error);
        // The reader still finds the notice in the log.
        fallback_.Show(title, body);
        return message;
    }

private:
    LogPresenter fallback_;
    bool initialized_ = false;
};
#endif

}  // namespace

bool HasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A variable that is set but empty counts as no bus.
    return address != nullptr && *address != '\0';
}

std::unique_ptr<NotificationPresenter> MakeDesktopNotificationPresenter(Logger& log) {
#ifdef TW_HAVE_LIBNOTIFY
    // The desktop's notification daemon is reached over the session bus; without one the
    // notice goes to the log.
    if (HasSessionBus()) return std::make_unique<LibnotifyPresenter>(log);
#endif
    return std::make_unique<LogPresenter>(log);
}

}  // namespace Taleweave::Platform
