/*
 * Keeps what it is asked to do in public vectors and answers with whatever failure text the test
 * has set, where nullopt means success. Sends and cancels also share one events list, which shows
 * their order relative to each other.
 */
#pragma once
// FakeNotificationCenter: records channels, sends and cancels; a test can make each step
// fail with a message.

#include <optional>
#include <string>
#include <vector>

#include "platform/services/notifications.h"

namespace Taleweave::Platform {

class FakeNotificationCenter final : public NotificationCenter {
public:
    struct Sent {
        Notification notification;
        int id;
        std::string channel;
    };

    std::optional<std::string> RegisterChannel(const NotificationChannel& channel) override {
        channels.push_back(channel);
        return failChannel;
    }
    // A failed send leaves no trace in sent or events, unlike RegisterChannel and Cancel, which
    // record the request first and then answer with the failure.
    std::optional<std::string> Send(const Notification& notification, int id, const std::string& channel) override {
        if (failSend) return failSend;
        sent.push_back({notification, id, channel});
        events.push_back("send " + std::to_string(id));
        return std::nullopt;
    }
    std::optional<std::string> Cancel(int id) override {
        cancelled.push_back(id);
        events.push_back("cancel " + std::to_string(id));
        return failCancel;
    }

    std::optional<std::string> failChannel;
    std::optional<std::string> failSend;
    std::optional<std::string> failCancel;
    std::vector<NotificationChannel> channels;
    std::vector<Sent> sent;
    std::vector<int> cancelled;
    std::vector<std::string> events;  // "send N" and "cancel N", in order
};

}  // namespace Taleweave::Platform
