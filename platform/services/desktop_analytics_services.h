#pragma once
// The desktop's stand-ins for the outside analytics services: nothing leaves the machine; each
// writes what it would send to the log at debug level. Keys, tokens and values of parameters
// that name an identifier ("id", "*_id") are never written. Answers come at the end of the
// frame through FrameTasks; the messaging service finds its dependencies available and hands
// out a local push token, and the social SDK has no deferred app link unless one is given.

#include <memory>
#include <optional>
#include <string>

#include "platform/services/analytics_services.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::Platform {

class Logger;

// "name=value, ..." with identifier values hidden, for the desktop services' log lines.
std::string DescribeEventValues(const EventValues& values);
std::string DescribeEventParameters(const std::vector<EventParameter>& parameters);

class DesktopAttributionService final : public AttributionService {
public:
    explicit DesktopAttributionService(Logger& log) : log_(log) {}
    void Initialize(const std::string& developerKey, const std::string& applicationId) override;
    void Start() override;
    void SetStoreName(const std::string& storeName) override;
    void SendEvent(const std::string& name, const EventValues& values) override;

private:
    Logger& log_;
};

class DesktopMessagingService final : public MessagingService {
public:
    DesktopMessagingService(Logger& log, FrameTasks& tasks) : log_(log), tasks_(tasks) {}
    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void EnableAnalytics() override;
    void SetTokenHandler(std::function<void(const std::string&)> handler) override;
    void SetMessageHandler(std::function<void(const PushMessage&)> handler) override;
    void SubscribeToTopic(const std::string& topic, std::function<void(bool)> done) override;
    void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) override;

private:
    Logger& log_;
    FrameTasks& tasks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class DesktopSocialSdk final : public SocialSdk {
public:
    DesktopSocialSdk(Logger& log, FrameTasks& tasks, std::optional<std::string> deferredLink = std::nullopt)
        : log_(log), tasks_(tasks), deferredLink_(std::move(deferredLink)) {}
    bool IsInitialized() const override { return initialized_; }
    void Initialize(std::function<void()> done) override;
    void ActivateApp() override;
    void FetchDeferredAppLink(std::function<void(std::optional<std::string>)> done) override;
    void LogPurchase(float amount, const std::string& currencyCode) override;

private:
    Logger& log_;
    FrameTasks& tasks_;
    std::optional<std::string> deferredLink_;
    bool initialized_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Taleweave::Platform
