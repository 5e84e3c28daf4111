/*
 * Replaces the attribution, messaging and social services with objects that record what they are
 * asked. Callbacks handed over by the code under test are stored in vectors, and the test runs
 * them when it wants the answer to arrive, so it controls the order of events. An optional message
 * per kind of failure makes the matching call throw, again and again until the test clears it.
 */
#pragma once
// Recording fakes of the outside analytics services for tests: every call is kept, callbacks
// wait until the test completes them, and each service can be told to throw from a call.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/analytics_services.h"

namespace Taleweave::Platform {

class FakeAttributionService final : public AttributionService {
public:
    struct Event {
        std::string name;
        EventValues values;
    };

    void Initialize(const std::string& developerKey, const std::string& applicationId) override {
        // Recorded before the possible throw, so a failed initialisation still appears in calls.
        // The developer key is kept apart, in key.
        calls.push_back("initialize " + applicationId);
        key = developerKey;
        if (failInitialize) throw std::runtime_error(*failInitialize);
    }
    void Start() override { calls.push_back("start"); }
    void SetStoreName(const std::string& storeName) override { calls.push_back("store " + storeName); }
    void SendEvent(const std::string& name, const EventValues& values) override {
        // Throws before recording, so events holds only those that were accepted.
        if (failEvents) throw std::runtime_error(*failEvents);
        events.push_back({name, values});
    }

    std::optional<std::string> failInitialize;
    std::optional<std::string> failEvents;
    std::string key;
    std::vector<std::string> calls;
    std::vector<Event> events;
};

class FakeMessagingService final : public MessagingService {
public:
    struct Event {
        std::string name;
        std::vector<EventParameter> parameters;
    };

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        // When this throws, the callback isn't stored, and FinishCheck has nothing to answer for
        // that call.
        if (failCheck) throw std::runtime_error(*failCheck);
        checks.push_back(std::move(done));
    }
    void EnableAnalytics() override { analyticsEnabled = true; }
    void SetTokenHandler(std::function<void(const std::string&)> handler) override { onToken = std::move(handler); }
    void SetMessageHandler(std::function<void(const PushMessage&)> handler) override { onMessage = std::move(handler); }
    // Topic and callback are added together, so topics[i] belongs to subscriptions[i]. The test
    // answers by calling the stored function with true or false.
    void SubscribeToTopic(const std::string& topic, std::function<void(bool)> done) override {
        topics.push_back(topic);
        subscriptions.push_back(std::move(done));
    }
    void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) override {
        if (failEvents) throw std::runtime_error(*failEvents);
        events.push_back({name, parameters});
    }

    // Answers the oldest dependency check.
    void FinishCheck(DependencyStatus status) {
        // A check must be pending, since front on an empty vector is undefined. The callback is
        // moved out and erased before it runs, so it may start another check without disturbing
        // the vector.
        auto done = std::move(checks.front());
        checks.erase(checks.begin());
        done(status);
    }

    std::optional<std::string> failCheck;
    std::optional<std::string> failEvents;
    bool analyticsEnabled = false;
    std::vector<std::function<void(DependencyStatus)>> checks;
    // Empty until the code under test sets a handler; calling it before that throws
    // std::bad_function_call.
    std::function<void(const std::string&)> onToken;
    std::function<void(const PushMessage&)> onMessage;
    std::vector<std::string> topics;
    std::vector<std::function<void(bool)>> subscriptions;
    std::vector<Event> events;
};

class FakeSocialSdk final : public SocialSdk {
public:
    struct Purchase {
        float amount;
        std::string currency;
    };

    bool IsInitialized() const override { return initialized; }
    void Initialize(std::function<void()> done) override {
        if (failInitialize) throw std::runtime_error(*failInitialize);
        initializations.push_back(std::move(done));
    }
    void ActivateApp() override { ++activations; }
    void FetchDeferredAppLink(std::function<void(std::optional<std::string>)> done) override {
        // There is no helper for answering these: the test calls the stored function itself, with
        // a link or with nullopt for none.
        linkRequests.push_back(std::move(done));
    }
    void LogPurchase(float amount, const std::string& currencyCode) override {
        purchases.push_back({amount, currencyCode});
    }

    // Ends the oldest initialisation, as a success or not.
    void FinishInitialize(bool succeeded) {
        // Set before the callback runs. The callback gets no argument, so IsInitialized is how it
        // learns whether the start succeeded.
        initialized = succeeded;
        // As with FinishCheck, one must be waiting, and it is taken off the list before it is
        // called.
        auto done = std::move(initializations.front());
        initializations.erase(initializations.begin());
        done();
    }

    std::optional<std::string> failInitialize;
    bool initialized = false;
    int activations = 0;
    std::vector<std::function<void()>> initializations;
    std::vector<std::function<void(std::optional<std::string>)>> linkRequests;
    std::vector<Purchase> purchases;
};

}  // namespace Taleweave::Platform
