/*
 * Provides ready-made functions for the slots of AppFlowServices, plus the check that finds which
 * required slots are empty. The provider helpers branch on whether the provider is a
 * WebResourceProvider, because that type alone has downloads to run and copies to check. The
 * referrer and engine helpers wrap outside calls in std::function objects, so the flow never names
 * the analytics service or the engine for them. Missing() is meant to be asked after the slots are
 * filled and before a flow runs on them.
 */
#include "app/flow/app_flow_services.h"

#include <ctime>
#include <exception>
#include <utility>

#include "app/flow/analytics_service.h"
#include "assets/delivery/resource_provider.h"
#include "assets/delivery/web_resource_provider.h"
#include "assets/texture_loader.h"
#include "player/engine/engine.h"

namespace Taleweave::App {

namespace {

constexpr std::string_view kNoBreakSpace = "\u00A0";

// Works byte by byte, which is sound for UTF-8 because the byte of a plain space never occurs
// inside a multi-byte character.
std::string NoBreak(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ') {
            out += kNoBreakSpace;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string LocalShortTime(int64_t unixSeconds) {
    return LocalShortTimeAt(unixSeconds, static_cast<int64_t>(std::time(nullptr)));
}

std::string LocalShortTimeAt(int64_t unixSeconds, int64_t nowSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    const std::time_t now = static_cast<std::time_t>(nowSeconds);
    std::tm local{};
    std::tm today{};
    localtime_r(&t, &local);
    localtime_r(&now, &today);
    // The year has to match as well as the day of the year: 17 March 2029 and 17 March 2030 both
    // have tm_yday 75, and without the year the older one would pass for today.
    const bool sameDay = local.tm_year == today.tm_year && local.tm_yday == today.tm_yday;
    char buffer[64];
    // strftime returns the length without the terminator, which bounds the view below. With a
    // four-digit year the longer format takes 16 characters, well within the buffer.
    size_t n = std::strftime(buffer, sizeof buffer, sameDay ? "%H:%M" : "%Y-%m-%d %H:%M", &local);
    return NoBreak(std::string_view(buffer, n));
}

void DownloadThroughProvider(ResourceProvider& provider, const std::vector<std::string>& names,
                             DownloadProgress onProgress) {
    if (auto* web = dynamic_cast<WebResourceProvider*>(&provider)) {
        web->Download(names, std::move(onProgress), 0);
        return;
    }
    // The single report comes before this function returns, so a caller must be ready for its
    // callback at once.
    onProgress(0, 0, false, true);
}

bool HasAllFiles(ResourceProvider& provider, const std::vector<std::string>& names) {
    auto* web = dynamic_cast<WebResourceProvider*>(&provider);
    if (web == nullptr) return true;
    for (const std::string& name : names) {
        const ResourceEntry* entry = web->FindEntry(name);
        // A name the provider does not list is passed over, so only a listed file without a copy
        // makes the answer false. An empty list of names gives true.
        if (entry != nullptr && !web->HoldsCopy(*entry)) return false;
    }
    return true;
}

void LoadTextureThroughProvider(ResourceProvider& provider, const std::string& name,
                                std::function<void(std::shared_ptr<Platform::Texture>)> onLoaded) {
    // The lambda only adapts types: the loader hands over a Texture2D pointer, the caller takes
    // the base Texture, and a null pointer passes through as null.
    TextureLoader::Load(
        name, [onLoaded = std::move(onLoaded)](std::shared_ptr<Platform::Texture2D> texture) { onLoaded(texture); },
        &provider);
}

ReferrerSource AnalyticsReferrer(AnalyticsService& analytics, Platform::Logger& log) {
    // Both references are kept in the returned function, so the service and the log must outlive
    // it. The referrer is read at each call, not when the function is made.
    return [&analytics, &log]() -> std::optional<std::string> {
        try {
            return analytics.GetReferrer();
        } catch (const std::exception& e) {
            // The login goes on without one.
            log.Error(std::string("The install referrer could not be read: ") + e.what());
            return std::nullopt;
        }
    };
}

// Names come out in the order of the checks below, whatever order the members were set in. The
// views point at string literals, so they stay valid after the services object is gone.
std::vector<std::string_view> AppFlowServices::Missing() const {
    std::vector<std::string_view> missing;
    const auto need = [&missing](bool set, std::string_view name) {
        if (!set) missing.push_back(name);
    };
    // An archive counts as unset when its directory path is empty. For the std::function members
    // the cast only asks whether a target is there; nothing is called.
    need(!archive.DirectoryPath().empty(), "archive");
    need(!packageName.empty(), "packageName");
    need(!storeBaseUrl.empty(), "storeBaseUrl");
    need(world != nullptr, "world");
    need(static_cast<bool>(referrer), "referrer");
    need(static_cast<bool>(signIn), "signIn");
    need(static_cast<bool>(applySettings), "applySettings");
    need(static_cast<bool>(resetEngine), "resetEngine");
    need(static_cast<bool>(pauseEngine), "pauseEngine");
    need(static_cast<bool>(enginePaused), "enginePaused");
    need(static_cast<bool>(onLogin), "onLogin");
    need(static_cast<bool>(crashNote), "crashNote");
    need(static_cast<bool>(formatTime), "formatTime");
    need(static_cast<bool>(setupShop), "setupShop");
    need(progress != nullptr, "progress");
    need(static_cast<bool>(setOrientation), "setOrientation");
    need(static_cast<bool>(download), "download");
    need(static_cast<bool>(loadThumbnail), "loadThumbnail");
    need(static_cast<bool>(interstitialReady), "interstitialReady");
    need(static_cast<bool>(showInterstitial), "showInterstitial");
    need(preferences != nullptr, "preferences");
    need(static_cast<bool>(saveVariables), "saveVariables");
    return missing;
}

void AppFlowServices::CloseMenusAndModals() const {
    menu.CloseAll();
    // The in-game screen is optional and Missing() does not ask for it, hence the null check.
    if (gameScreen != nullptr) gameScreen->CloseModal();
}

// Overwrites whatever these five members held. The four lambdas capture nothing, so they do not
// depend on the lifetime of `services`.
void UseStoryEngine(AppFlowServices& services) {
    services.applySettings = [](const LocalUserSettings& settings) { Player::Engine::ApplySettings(&settings); };
    services.resetEngine = [] { Player::Engine::Reset(); };
    services.pauseEngine = [](bool paused) { Player::Engine::SetPaused(paused); };
    services.enginePaused = [] { return Player::Engine::Paused(); };
    services.saveVariables = EngineVariablesSource();
}

}  // namespace Taleweave::App
