/*
 * Stamps the app's look and fire time on each notice and hands it to the notification centre,
 * registering the channel first when that has not yet succeeded.
 */
#include "platform/services/notifications.h"

#include "platform/core/clock.h"
#include "platform/core/log.h"

namespace Taleweave::Platform {

void LocalNotifications::Schedule(int id, const std::string& body, const std::string& title,
                                  std::int32_t delaySeconds) {
    if (!channelRegistered_) {
        const NotificationChannel channel{kChannelId, "Game", " ", 3};
        if (auto error = center_.RegisterChannel(channel)) {
            log_.Error(*error);
            return;
        }
        // Set only on success, so after a refusal the next Schedule registers again.
        channelRegistered_ = true;
    }
    Notification notification;
    notification.title = title;
    notification.body = body;
    notification.smallIcon = "notification_small";
    notification.largeIcon = "notification";
    notification.color[0] = 0.0f;
    notification.color[1] = 0.86f;
    notification.color[2] = 1.0f;
    notification.color[3] = 1.0f;
    // Widened before multiplying: in 32 bits, delays above 2,147,483 seconds (about 24 days) would
    // overflow.
    notification.fireTimeUtcMs = clock_.UtcNowMs() + static_cast<std::int64_t>(delaySeconds) * 1000;
    if (auto error = center_.Send(notification, id, kChannelId)) log_.Error(*error);
}

void LocalNotifications::Cancel(int id) {
    if (auto error = center_.Cancel(id)) log_.Error(*error);
}

}  // namespace Taleweave::Platform
