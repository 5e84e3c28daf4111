#pragma once
// The outside services the app reports the reader's behaviour to: an attribution service
// (installs and conversion events), an analytics and push-messaging service (events with
// typed parameters, push tokens and messages, topics) and a social SDK (app activation,
// deferred app links, purchases). Any call may throw; the app catches, logs and goes on.
// Callbacks arrive later, on the main thread, never from inside the call that asked.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Taleweave::Platform {

// An event's parameters, in the order they were given.
using EventValues = std::vector<std::pair<std::string, std::string>>;

class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void Initialize(const std::string& developerKey, const std::string& applicationId) = 0;
    // Begins sending what was recorded.
    virtual void Start() = 0;
    // The store named for installs from outside the default store.
    virtual void SetStoreName(const std::string& storeName) = 0;
    virtual void SendEvent(const std::string& name, const EventValues& values) = 0;
};

// What the messaging service found of what it needs on the device.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};
// "available", "unavailable disabled", ... ("unavailable other" for the last).
std::string_view DependencyStatusName(DependencyStatus status);

struct EventParameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;
};

struct PushMessage {
    std::string from;  // the sender
    EventValues data;
};

class MessagingService {
public:
    virtual ~MessagingService() = default;
    // Checks, and fixes where it can, what the service needs; `done` gets the outcome.
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void EnableAnalytics() = 0;
    // The device's push token (a secret of the device: never logged) and incoming messages.
    virtual void SetTokenHandler(std::function<void(const std::string& token)> handler) = 0;
    virtual void SetMessageHandler(std::function<void(const PushMessage&)> handler) = 0;
    // `done` gets true once subscribed, false when it failed.
    virtual void SubscribeToTopic(const std::string& topic, std::function<void(bool)> done) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) = 0;
};

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    // `done` when the attempt ended; IsInitialized tells how.
    virtual void Initialize(std::function<void()> done) = 0;
    virtual void ActivateApp() = 0;
    // The link the app was installed through, or none.
    virtual void FetchDeferredAppLink(std::function<void(std::optional<std::string> targetUrl)> done) = 0;
    virtual void LogPurchase(float amount, const std::string& currencyCode) = 0;
};

}  // namespace Taleweave::Platform
