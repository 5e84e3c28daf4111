#pragma once
// For tests: the members of the app flow's services a test leaves unset, filled as the app
// fills them (the story engine's calls, the analytics referrer, the server client's progress,
// the provider's downloads and pictures, the world and its preferences), and with the desktop's
// "none" where the app has a device service (no sign-in, no orientation, no interstitial, no
// crash notes, no shop).

#include <memory>
#include <optional>
#include <string>

#include "app/flow/analytics_play.h"
#include "app/flow/app_flow_services.h"
#include "platform/core/world.h"

namespace Taleweave::App::Testing {

class FlowServiceDefaults {
public:
    // Fills the unset members of `s`; what it makes for them lives as long as this object.
    void Fill(AppFlowServices& s, Platform::World& world) {
        if (s.storeBaseUrl.empty()) s.storeBaseUrl = "https://play.google.com";
        if (s.world == nullptr) s.world = &world;
        if (!s.referrer) {
            s.referrer = s.appAnalytics ? AnalyticsReferrer(*s.appAnalytics, s.log)
                                        : ReferrerSource([] { return std::optional<std::string>(); });
        }
        if (!s.signIn) s.signIn = [](auto signedIn) { signedIn(std::nullopt); };
        AppFlowServices engine = s;
        UseStoryEngine(engine);
        if (!s.applySettings) s.applySettings = engine.applySettings;
        if (!s.resetEngine) s.resetEngine = engine.resetEngine;
        if (!s.pauseEngine) s.pauseEngine = engine.pauseEngine;
        if (!s.enginePaused) s.enginePaused = engine.enginePaused;
        if (!s.saveVariables) s.saveVariables = engine.saveVariables;
        if (!s.onLogin) s.onLogin = [] {};
        if (!s.crashNote) s.crashNote = [](std::string_view, std::string_view) {};
        if (!s.formatTime) s.formatTime = LocalShortTime;
        if (!s.setupShop) s.setupShop = [](std::function<void()> finished) { finished(); };
        if (!s.progress) {
            progress_ = std::make_unique<ServerClientProgress>(s.client);
            s.progress = progress_.get();
        }
        if (!s.analytics && s.appAnalytics) {
            analytics_ = std::make_unique<PlayAnalytics>(*s.appAnalytics);
            s.analytics = analytics_.get();
        }
        if (!s.setOrientation) s.setOrientation = [](DramaData::Orientation) {};
        if (!s.download) s.download = DownloadThroughProvider;
        if (!s.loadThumbnail) s.loadThumbnail = LoadTextureThroughProvider;
        if (!s.interstitialReady) s.interstitialReady = [] { return false; };
        if (!s.showInterstitial) s.showInterstitial = [](std::function<void()> closed) { closed(); };
        if (!s.preferences) s.preferences = &world.Settings();
    }

private:
    std::unique_ptr<ServerClientProgress> progress_;
    std::unique_ptr<PlayAnalytics> analytics_;
};

}  // namespace Taleweave::App::Testing
