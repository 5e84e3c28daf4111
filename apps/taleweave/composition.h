#pragma once
// The one place that wires the story's services: the screen and input surface, the resource
// provider lookup, the content view, the default resource source and the web requests of sounds
// named by their addresses go into the story's record; the engine modules' own (the audio
// module's loaders and video volume sink, the mini-games' screen and frame loader, the
// transitions' mask loader) are handed to them when the stage makes them, as the video node kind
// is handed its fetcher of videos named by their addresses (VideoUrlFetcher) and their sound
// output. The stage calls Compose once, before it makes its modules, and checks the story it made
// with MiswiredServices; tests call them with fakes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/taleweave/story_services.h"
#include "common/resource_source.h"
#include "platform/audio/audio_device.h"
#include "platform/net/http_client.h"
#include "player/engine/content_view.h"
#include "player/engine/engine.h"
#include "player/engine/modules/audio/audio.h"
#include "player/engine/modules/minigames/qte.h"
#include "player/engine/modules/transitions/scene_transitions.h"
#include "player/scene/kinds/scene_node_kinds.h"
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
    std::shared_ptr<Player::IContentView> contentView;
    // The default resource source; may be null.
    std::shared_ptr<Common::IResourceSource> resources;
    // Receives the reader's linear volume for the video players.
    std::function<void(float)> videoVolume;
    // Where the videos' sound plays: the story's output (StoryAudioOutput, a silent one where
    // there is no sound device).
    std::shared_ptr<Platform::AudioDevice> videoSound;
    // Fetches the sounds the resource source names by web address (polled by its owner);
    // none: such a sound plays nothing.
    std::shared_ptr<Platform::HttpClient> http;
};

// Each engine module's share of the story's services, handed to it when it is made.
struct ModuleServices {
    // The loaders of music and of effects and the video volume sink (the stage adds the sources
    // and the mixer).
    Player::Audio::Setup audio;
    Player::QTE::Setup qte;
    Player::SceneTransitions::MaskRequest maskRequest = nullptr;
    // The node kinds' own: the video players' fetcher of videos by address and sound output.
    Player::SceneNodeKindsSetup nodeKinds;
};

// Wires the current story's record and gives the modules' shares.
ModuleServices Compose(const CompositionParts& parts);

// A story as the stage composed it: its record and what its modules were made with.
struct ComposedStory {
    const StoryServices& story;
    const Player::Audio::Setup& audio;
    const Player::QTE::Setup& qte;
    const Player::SceneNodeKindsSetup& nodeKinds;
    Player::SceneTransitions::MaskRequest maskRequest = nullptr;
};

// The services the content can need that `composed` has amiss, by the names of their fields:
// one the story always needs (the composition's own loaders, the videos' volume sink and sound
// output), or one made from a part that `parts` holds, that it lacks (the name alone) or holds
// other than the part given; one made from a part left out that it still holds (left from an
// earlier composition). A part left out is a service the app runs without: what needs it says
// so when it first does. Empty when everything is as composed.
std::vector<std::string> MiswiredServices(const CompositionParts& parts, const ComposedStory& composed);

// How the video players fetch videos named by web address through `http` (polled by its
// owner): straight into the player's file, stopped at the player's limit or at the size the
// current drama's resources list gives the address, within a download's deadline; none
// without it (such videos are refused).
Player::Scene2DNodes::NativeVideoPlayer_Corvane::UrlFetcher VideoUrlFetcher(
    const std::shared_ptr<Platform::HttpClient>& http);

}  // namespace Taleweave::App
