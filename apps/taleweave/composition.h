#pragma once
// The one place that installs the engine's and the platform's host hooks: the asset loaders of
// the audio, mini-game and transition modules, the screen and input surface, the resource
// provider lookup, the content view, the default resource source, the video volume sink and
// the videos' sound output, and the web requests of sounds named by their addresses. The app
// calls Compose once at start; tests call it with fakes. The video node kind is handed its
// fetcher of videos named by their addresses (VideoUrlFetcher) when the stage makes it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "common/resource_source.h"
#include "platform/audio/audio_device.h"
#include "platform/net/http_client.h"
#include "player/engine/engine.h"
#include "player/engine/modules/content/content.h"
#include "player/scene/video/native_video_player_corvane.h"

namespace Taleweave::App {

struct CompositionParts {
    // The screen's size in pixels (taps and the mini-games' layout); none: no taps.
    std::function<std::pair<int32_t, int32_t>()> screenSize;
    // True when the pointer is over a user-interface element; none: no UI event system.
    std::function<bool()> isPointerOverUI;
    // The resource provider in use, by identity.
    Player::Engine::ProviderLookup providerLookup;
    // Where the story's content calls reach the user interface; may be null.
    std::shared_ptr<Player::Content::IView> contentView;
    // The default resource source; may be null.
    std::shared_ptr<Common::IResourceSource> resources;
    // Receives the reader's linear volume for the video players.
    std::function<void(float)> videoVolume;
    // Fetches the sounds the resource source names by web address (polled by its owner);
    // none: such a sound plays nothing.
    std::shared_ptr<Platform::HttpClient> http;
};

void Compose(const CompositionParts& parts);

// How the video players fetch videos named by web address through `http` (polled by its
// owner): straight into the player's file, stopped at the player's limit; none without it
// (such videos are refused).
Player::Scene2DNodes::NativeVideoPlayer_Corvane::UrlFetcher VideoUrlFetcher(
    const std::shared_ptr<Platform::HttpClient>& http);

}  // namespace Taleweave::App
