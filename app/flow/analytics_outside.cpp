// AnalyticsService: the outside services (attribution, analytics and push messaging, social
// SDK), their start-up and the events sent to them.

#include "app/flow/analytics_outside.h"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "app/flow/analytics_service.h"
#include "app/flow/server/service_config.h"
#include "platform/services/desktop_analytics_services.h"
#include "platform/services/install_referrer.h"

namespace Taleweave::App {

namespace {

// Gives the dynamic type of the exception, since typeid looks through the reference to a
// polymorphic object. The demangler allocates its result with malloc, so it is copied into `name`
// before the free; when demangling fails, the mangled name is used instead.
std::string TypeName(const std::exception& e) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(e).name();
    std::free(demangled);
    return name;
}

}  // namespace

AnalyticsSettings AnalyticsSettings::FromConstants(std::string applicationId, bool developmentBuild) {
    AnalyticsSettings settings;
    settings.applicationId = std::move(applicationId);
    settings.attributionDevKey = ProtectedConstants::AttributionDevKey();
    settings.socialAppId = ProtectedConstants::SocialAppId();
    settings.developmentBuild = developmentBuild;
    return settings;
}

// The queue is loaded before a service is started. The start-up steps may call back into this
// object at once, for instance when the social SDK is already initialised; that works because
// every member, `alive_` included, is constructed before the body runs.
AnalyticsService::AnalyticsService(Platform::Logger& log, Platform::RandomSource& random,
                                   Common::UserDataArchive archive, AnalyticsSettings settings,
                                   AnalyticsOutside outside)
    : log_(log),
      random_(random),
      archive_(std::move(archive)),
      settings_(std::move(settings)),
      outside_(std::move(outside)) {
    Load();
    StartAttribution();
    InitMessaging();
    InitSocial();
}

// Splits at the dots and takes the part with index 3: "com.studio.app.shop" gives "shop", while
// "com.studio.app" has only three parts and gives "googleplay". Parts after the fourth are
// ignored, and empty parts between two dots count.
std::string AnalyticsService::StoreName(std::string_view applicationId) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t dot = applicationId.find('.');
        parts.push_back(applicationId.substr(0, dot));
        if (dot == std::string_view::npos) break;
        applicationId.remove_prefix(dot + 1);
    }
    return parts.size() >= 4 ? std::string(parts[3]) : std::string("googleplay");
}

// to_chars ignores the locale, so the point is a '.' on every system. 4.5 is written as "4.50" and
// trimmed to "4.5"; 3 goes from "3.00" through "3." to "3". A tiny negative such as -0.001 rounds
// to "-0.00", is trimmed to "-0" and ends as "0". A number too long for the buffer also gives "0".
std::string AnalyticsService::PriceText(double price) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, price, std::chars_format::fixed, 2);
    if (ec != std::errc()) return "0";
    std::string text(buffer, end);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

// Outside services may put anything into their messages; the configured keys never reach the log.
std::string AnalyticsService::Scrubbed(std::string text) const {
    for (const std::string* secret :
         {&settings_.attributionDevKey, &settings_.messagingAppId, &settings_.socialAppId}) {
        // An empty key means its service is off. It has to be skipped because an empty search text
        // matches at every position and the inner loop would never end.
        if (secret->empty()) continue;
        for (size_t at = text.find(*secret); at != std::string::npos; at = text.find(*secret, at)) {
            text.replace(at, secret->size(), "(key)");
        }
    }
    return text;
}

void AnalyticsService::SetMessagingState(std::string_view state) {
    if (outside_.messagingState) outside_.messagingState(state);
}

void AnalyticsService::StartAttribution() {
    if (!outside_.attribution || settings_.attributionDevKey.empty()) return;
    // Set before the start is tried, so SendAttribution still hands events over after a start that
    // threw. The flag also implies that `outside_.attribution` is not null, which SendAttribution
    // relies on.
    attributionOn_ = true;
    try {
        outside_.attribution->Initialize(settings_.attributionDevKey, settings_.applicationId);
        outside_.attribution->Start();
        outside_.attribution->SetStoreName(StoreName(settings_.applicationId));
    } catch (const std::exception& e) {
        log_.Info("The attribution service could not be started: " + Scrubbed(e.what()));
    }
}

void AnalyticsService::InitMessaging() {
    if (!outside_.messaging || settings_.messagingAppId.empty()) return;
    SetMessagingState("in");
    // The service alone owns `alive_`; callbacks get a weak pointer, which expires when the
    // service is destroyed. Each callback must test it before it touches `this`, because the
    // outside service is shared and may answer later than that. The other callbacks below follow
    // the same rule.
    std::weak_ptr<bool> alive = alive_;
    try {
        outside_.messaging->CheckAndFixDependencies([this, alive](Platform::DependencyStatus status) {
            if (!alive.expired()) OnMessagingChecked(status);
        });
    } catch (const std::exception& e) {
        // Reset in case the callback ran inside the call and had already set the flag before the
        // exception came.
        messagingReady_ = false;
        SetMessagingState("ex " + TypeName(e));
        log_.Info("The messaging service could not be started: " + Scrubbed(e.what()));
    }
}

void AnalyticsService::OnMessagingChecked(Platform::DependencyStatus status) {
    SetMessagingState("cw");
    if (status != Platform::DependencyStatus::Available) {
        std::string name(Platform::DependencyStatusName(status));
        SetMessagingState("er " + name);
        log_.Error("The messaging service is not available: " + name);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    // Gives "dev.allDevices.any" or "prod.allDevices.any", so development builds do not share a
    // topic with released ones.
    std::string topic = std::string(settings_.developmentBuild ? "dev" : "prod") + "." + std::string(kBroadcastTopic);
    try {
        outside_.messaging->EnableAnalytics();
        // The token is the device's own secret: it is handed on, never kept or logged.
        outside_.messaging->SetTokenHandler([this, alive, topic](const std::string&) {
            if (alive.expired()) return;
            SetMessagingState("tr");
            try {
                // Subscribing waits for the token, so it happens on each token the handler
                // receives rather than once at start-up. It has its own try block because the
                // handler may run long after the outer one has been left.
                outside_.messaging->SubscribeToTopic(topic, [this, alive](bool subscribed) {
                    if (!alive.expired() && subscribed) SetMessagingState("st");
                });
            } catch (const std::exception& e) {
                log_.Info("The messaging service did not subscribe to its topic: " + Scrubbed(e.what()));
            }
        });
        outside_.messaging->SetMessageHandler([this, alive](const Platform::PushMessage& message) {
            if (!alive.expired()) log_.Info("Received a new message from: " + message.from);
        });
        // Reached only when analytics is enabled and both handlers are set. If one of those calls
        // throws, the flag stays false, "rd" is not reported and SendPurchase leaves messaging
        // out.
        messagingReady_ = true;
        SetMessagingState("rd");
    } catch (const std::exception& e) {
        log_.Info("The messaging service could not be started: " + Scrubbed(e.what()));
    }
}

void AnalyticsService::InitSocial() {
    if (!outside_.social || settings_.socialAppId.empty()) return;
    std::weak_ptr<bool> alive = alive_;
    try {
        // An SDK that is already running is not initialised a second time; the follow-up steps run
        // directly. Otherwise they wait for the callback, which asks again because being called
        // back does not by itself mean success.
        if (outside_.social->IsInitialized()) {
            OnSocialReady();
            return;
        }
        outside_.social->Initialize([this, alive] {
            if (alive.expired()) return;
            if (outside_.social->IsInitialized()) {
                OnSocialReady();
            } else {
                log_.Info("The social SDK failed to initialise");
            }
        });
    } catch (const std::exception& e) {
        log_.Info("The social SDK could not be started: " + Scrubbed(e.what()));
    }
}

void AnalyticsService::OnSocialReady() {
    // Set before the calls that may throw, so a failed activation or link request does not keep
    // purchases from the social SDK.
    socialStarted_ = true;
    std::weak_ptr<bool> alive = alive_;
    try {
        outside_.social->ActivateApp();
        // The link goes through OpenDeepLink like any other, so its referrer can replace one that
        // is already cached. No link leaves the cache as it was.
        outside_.social->FetchDeferredAppLink([this, alive](std::optional<std::string> url) {
            if (!alive.expired() && url) OpenDeepLink(*url);
        });
    } catch (const std::exception& e) {
        log_.Info("The social SDK could not be started: " + Scrubbed(e.what()));
    }
}

void AnalyticsService::SendAttribution(const std::string& name, const Platform::EventValues& values) {
    if (!attributionOn_) return;
    try {
        outside_.attribution->SendEvent(name, values);
    } catch (const std::exception& e) {
        log_.Error("The attribution service did not take the event " + name + ": " + Scrubbed(e.what()));
    }
}

void AnalyticsService::SendLogin() { SendAttribution("af_login", {}); }

void AnalyticsService::SendChapterCompleted(const std::string& chapter) {
    SendAttribution("g_chapter_completed", {{"chapterid", chapter}});
}

void AnalyticsService::SendEpisodeCompleted(const std::string& episode) {
    SendAttribution("g_episode_completed", {{"episodeid", episode}});
}

// Each service has its own error handling, so a failure in one does not keep the purchase from the
// others. The price goes out in three forms: trimmed text for attribution, the double for
// messaging and a float for the social SDK. `messagingReady_` and `socialStarted_` are set only
// after their service was found to be given, so the pointers need no further test here.
void AnalyticsService::SendPurchase(const PurchaseReport& purchase) {
    const std::string price = PriceText(purchase.localizedPrice);
    SendAttribution("af_purchase", {{"af_currency", purchase.isoCurrencyCode},
                                    {"af_revenue", price},
                                    {"af_quantity", "1"},
                                    {"af_content_type", purchase.localizedTitle}});
    if (messagingReady_) {
        try {
            outside_.messaging->LogEvent("purchase", {{"affiliation", StoreName(settings_.applicationId)},
                                                      {"item_name", purchase.localizedTitle},
                                                      {"currency", purchase.isoCurrencyCode},
                                                      {"transaction_id", purchase.transactionId},
                                                      {"value", purchase.localizedPrice}});
        } catch (const std::exception& e) {
            log_.Error("The messaging service did not take the purchase: " + Scrubbed(e.what()));
        }
    }
    if (socialStarted_) {
        try {
            if (outside_.social->IsInitialized()) {
                outside_.social->LogPurchase(static_cast<float>(purchase.localizedPrice), purchase.isoCurrencyCode);
            }
        } catch (const std::exception& e) {
            log_.Error("The social SDK did not take the purchase: " + Scrubbed(e.what()));
        }
    }
}

// Leaves `messagingState` empty, which SetMessagingState tests for, so state changes are not
// reported on the desktop. Messaging and the social SDK get the same frame tasks to answer
// through.
AnalyticsOutside DesktopAnalyticsOutside(Platform::Logger& log, Platform::FrameTasks& tasks,
                                         std::optional<std::string> deferredLink) {
    AnalyticsOutside outside;
    outside.attribution = std::make_shared<Platform::DesktopAttributionService>(log);
    outside.messaging = std::make_shared<Platform::DesktopMessagingService>(log, tasks);
    outside.social = std::make_shared<Platform::DesktopSocialSdk>(log, tasks, std::move(deferredLink));
    outside.installReferrer = Platform::DesktopInstallReferrer;
    return outside;
}

}  // namespace Taleweave::App
