/*
 * Formats analytics calls as debug log lines and answers callbacks with fixed local results. Event
 * values and parameters pass through AppendPair, which hides identifier values before the text
 * reaches the logger. Answers are queued on FrameTasks, and each queued task holds a weak
 * reference to its service's alive_ flag, so a task that outlives the service does nothing.
 */
#include "platform/services/desktop_analytics_services.h"

#include <array>
#include <charconv>

#include "platform/core/log.h"

namespace Taleweave::Platform {

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later. UnavailableOther and any value outside the enumerators both reach the final return.
std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "available";
        case DependencyStatus::UnavailableDisabled: return "unavailable disabled";
        case DependencyStatus::UnavailableInvalid: return "unavailable invalid";
        case DependencyStatus::UnavailableMissing: return "unavailable missing";
        case DependencyStatus::UnavailablePermission: return "unavailable permission";
        case DependencyStatus::UnavailableUpdating: return "unavailable updating";
        case DependencyStatus::UnavailableUpdateRequired: return "unavailable update required";
        case DependencyStatus::UnavailableOther: break;
    }
    return "unavailable other";
}

namespace {

// The match is case-sensitive and needs the underscore: "id" and "user_id" are hidden, while
// "paid" is printed.
bool NamesAnIdentifier(std::string_view name) { return name == "id" || name.ends_with("_id"); }

// Uses to_chars, so the text doesn't depend on the locale and floating-point values get the
// shortest form that reads back exactly. The 64 bytes are ample for the int64_t, float and double
// used here; "?" covers a conversion error.
template <class Number>
std::string NumberText(Number value) {
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

// Every pair adds at least "=", so an empty `out` means that no pair was written yet. Adding
// level=3 and then user_id=42 gives "level=3, user_id=(hidden)".
void AppendPair(std::string& out, std::string_view name, const std::string& value) {
    if (!out.empty()) out += ", ";
    out += name;
    out += '=';
    out += NamesAnIdentifier(name) ? std::string("(hidden)") : value;
}

}  // namespace

// Pairs follow the container's iteration order; no values give an empty string, logged as "{}".
std::string DescribeEventValues(const EventValues& values) {
    std::string out;
    for (const auto& [name, value] : values) AppendPair(out, name, value);
    return out;
}

std::string DescribeEventParameters(const std::vector<EventParameter>& parameters) {
    std::string out;
    for (const auto& parameter : parameters) {
        std::string value;
        if (const auto* text = std::get_if<std::string>(&parameter.value)) {
            value = *text;
        } else if (const auto* whole = std::get_if<int64_t>(&parameter.value)) {
            value = NumberText(*whole);
        } else {
            // The last branch assumes a double: std::get throws for another alternative, so a type
            // added to the variant needs its own branch above.
            value = NumberText(std::get<double>(parameter.value));
        }
        AppendPair(out, parameter.name, value);
    }
    return out;
}

// Only the absence of a developer key is logged, never the key; the application id is ignored.
void DesktopAttributionService::Initialize(const std::string& developerKey, const std::string&) {
    log_.Debug(std::string("Attribution (desktop): initialised") +
               (developerKey.empty() ? " without a developer key" : ""));
}

void DesktopAttributionService::Start() { log_.Debug("Attribution (desktop): started"); }

void DesktopAttributionService::SetStoreName(const std::string& storeName) {
    log_.Debug("Attribution (desktop): store name " + storeName);
}

void DesktopAttributionService::SendEvent(const std::string& name, const EventValues& values) {
    log_.Debug("Attribution (desktop): event " + name + " {" + DescribeEventValues(values) + "}");
}

void DesktopMessagingService::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
    log_.Debug("Messaging (desktop): dependencies checked");
    // The task may run after this service is destroyed. The weak pointer expires with alive_, and
    // the callback is then dropped.
    std::weak_ptr<bool> alive = alive_;
    tasks_.AtEndOfFrame([alive, done = std::move(done)] {
        if (!alive.expired() && done) done(DependencyStatus::Available);
    });
}

void DesktopMessagingService::EnableAnalytics() { log_.Debug("Messaging (desktop): analytics collection enabled"); }

void DesktopMessagingService::SetTokenHandler(std::function<void(const std::string&)> handler) {
    // The desktop has no push service: a local token stands for the device's registration.
    std::weak_ptr<bool> alive = alive_;
    // The handler moves into this one task and isn't stored, so each call delivers the token at
    // most once.
    tasks_.AtEndOfFrame([alive, handler = std::move(handler)] {
        if (!alive.expired() && handler) handler("desktop-local-token");
    });
}

// No push message reaches the desktop.
void DesktopMessagingService::SetMessageHandler(std::function<void(const PushMessage&)>) {}

void DesktopMessagingService::SubscribeToTopic(const std::string& topic, std::function<void(bool)> done) {
    log_.Debug("Messaging (desktop): subscribed to topic " + topic);
    std::weak_ptr<bool> alive = alive_;
    tasks_.AtEndOfFrame([alive, done = std::move(done)] {
        if (!alive.expired() && done) done(true);
    });
}

void DesktopMessagingService::LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) {
    log_.Debug("Messaging (desktop): event " + name + " {" + DescribeEventParameters(parameters) + "}");
}

// IsInitialized stays false until the queued task runs, even though this call has returned.
void DesktopSocialSdk::Initialize(std::function<void()> done) {
    std::weak_ptr<bool> alive = alive_;
    tasks_.AtEndOfFrame([this, alive, done = std::move(done)] {
        // This check must come before any member is used, because `this` dangles once the SDK is
        // gone.
        if (alive.expired()) return;
        // Set before `done` runs, so a callback that asks IsInitialized gets true.
        initialized_ = true;
        log_.Debug("Social SDK (desktop): initialised");
        if (done) done();
    });
}

void DesktopSocialSdk::ActivateApp() { log_.Debug("Social SDK (desktop): app activated"); }

void DesktopSocialSdk::FetchDeferredAppLink(std::function<void(std::optional<std::string>)> done) {
    log_.Debug(std::string("Social SDK (desktop): deferred app link ") + (deferredLink_ ? "given" : "none"));
    std::weak_ptr<bool> alive = alive_;
    tasks_.AtEndOfFrame([this, alive, done = std::move(done)] {
        // deferredLink_ is read through `this` when the task runs; the short-circuit keeps that
        // read behind the alive check.
        if (!alive.expired() && done) done(deferredLink_);
    });
}

void DesktopSocialSdk::LogPurchase(float amount, const std::string& currencyCode) {
    // The amount stays a float here: 0.1f prints as "0.1", where widening to double first would
    // print 0.10000000149011612.
    log_.Debug("Social SDK (desktop): purchase " + NumberText(amount) + " " + currencyCode);
}

}  // namespace Taleweave::Platform
