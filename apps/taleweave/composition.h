#pragma once
// The one place that wires the story's services: the screen and input surface, the resource
// provider lookup, the content view, the default resource source and the web requests of sounds
// named by their addresses go into the story's record; the engine modules' own (the audio
// module's loaders and video volume sink, the mini-games' screen and frame loader, the
// transitions' mask loader) are handed to them when the stage makes them, as the video node kind
// is handed its fetcher of videos named by their addresses (VideoUrlFetcher) and their sound
// output. The stage calls Compose once, before it makes its modules, and checks the story it made
// with MiswiredServices, field by field from each record's one declaration of its fields; tests
// call them with fakes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/taleweave/story_services.h"
#include "common/resource_source.h"
#include "platform/audio/audio_device.h"
#include "platform/core/context.h"
#include "platform/net/http_client.h"
#include "player/engine/content_view.h"
#include "player/engine/engine.h"
#include "player/engine/modules/audio/audio.h"
#include "player/engine/modules/minigames/qte.h"
#include "player/engine/modules/transitions/scene_transitions.h"
#include "player/scene/kinds/scene_node_kinds.h"
#include "player/scene/video/native_video_player_corvane.h"

namespace Taleweave::App {

// What the stage composes a story from. Each part names the services made from it (by their
// fields' names, as MiswiredServices names them), so that the check knows which of the
// services that may be none (Platform::Wiring::Optional) a composition with that part must
// hold, and the one it must hold when it is the same kind of object.
struct CompositionParts {
    using ScreenSize = Player::Engine::InputSurface::ScreenSize;
    // clang-format off
#define TW_COMPOSITION_PARTS(F)                                                                      \
    /* The screen's size in pixels (taps and the mini-games' layout); none: no taps. */            \
    F(ScreenSize, screenSize, "inputSurface.screenSize qte.screenSize")                             \
    /* True when the pointer is over a user-interface element; none: no UI event system. */        \
    F(std::function<bool()>, isPointerOverUI, "inputSurface.isPointerOverUIObject")                 \
    /* The resource provider in use, by identity. */                                               \
    F(Player::Engine::ProviderLookup, providerLookup, "providerLookup")                             \
    /* Where the story's content calls reach the user interface; may be null. */                   \
    F(std::shared_ptr<Player::IContentView>, contentView, "contentView")                            \
    /* The default resource source; may be null. */                                                \
    F(std::shared_ptr<Common::IResourceSource>, resources, "resourceSource")                        \
    /* Receives the reader's linear volume for the video players. */                               \
    F(std::function<void(float)>, videoVolume, "audio.videoVolumeSink")                             \
    /* Where the videos' sound plays: the story's output (StoryAudioOutput, a silent one where */  \
    /* there is no sound device). */                                                               \
    F(std::shared_ptr<Platform::AudioDevice>, videoSound, "nodeKinds.videoSound")                   \
    /* Fetches the sounds and videos the story names by web address (polled by its owner); */      \
    /* none: such a sound plays nothing, such a video is refused. */                               \
    F(std::shared_ptr<Platform::HttpClient>, http, "audioWebRequest nodeKinds.videoUrlFetcher")
#define TW_COMPOSITION_PART(type, name, services) type name;
    TW_COMPOSITION_PARTS(TW_COMPOSITION_PART)
#undef TW_COMPOSITION_PART
    // Calls visit(name, part, services) for each part, `services` naming the fields made from
    // it, separated by spaces.
    template <class Visit>
    void VisitParts(Visit&& visit) const {
#define TW_COMPOSITION_PART_VISIT(type, name, services) visit(#name, name, std::string_view(services));
        TW_COMPOSITION_PARTS(TW_COMPOSITION_PART_VISIT)
#undef TW_COMPOSITION_PART_VISIT
    }
    // clang-format on
};

// Each engine module's share of the story's services, handed to it when it is made.
struct ModuleServices {
    // The fields, declared once (Platform::Context, platform/core/context.h, says how).
    // clang-format off
#define TW_MODULE_SERVICES_FIELDS(F)                                                                 \
    /* The audio module's sources and mixer (the stage adds them), the loaders of music and */     \
    /* of effects, and the video volume sink. */                                                   \
    F(Wired, Player::Audio::Setup, audio, )                                                        \
    F(Wired, Player::QTE::Setup, qte, )                                                            \
    F(Wired, Player::SceneTransitions::MaskRequest, maskRequest, = nullptr)                        \
    /* The node kinds' own: the video players' fetcher of videos by address and sound output. */   \
    F(Wired, Player::SceneNodeKindsSetup, nodeKinds, )
    TW_SERVICE_FIELDS(ModuleServices, TW_MODULE_SERVICES_FIELDS)
    // clang-format on
};

// Wires the current story's record and gives the modules' shares.
ModuleServices Compose(const CompositionParts& parts);

// A story as the stage composed it: its record, and what its modules hold.
struct ComposedStory {
    const StoryServices& story;
    ModuleServices modules;
};

// The services of `composed` that are amiss, by the names of their fields (a struct's fields
// after its own and a dot), walked from the one declaration of each record's and each module
// setup's fields: one the story needs (Platform::Wiring::Wired) that it lacks, or that holds
// another object than the part it is made from; one that may be none (Optional) that a part
// given makes and the story lacks (its name alone), holds other than the part given, or still
// holds with its part left out (left from an earlier composition); and one that may be none
// that no part makes. A part left out is a service the app runs without: what needs it says so
// when it first does. Empty when everything is as composed.
std::vector<std::string> MiswiredServices(const CompositionParts& parts, const ComposedStory& composed);

// How the video players fetch videos named by web address through `http` (polled by its
// owner): straight into the player's file, stopped at the player's limit or at the size the
// current drama's resources list gives the address, within a download's deadline; none
// without it (such videos are refused).
Player::Scene2DNodes::NativeVideoPlayer_Corvane::UrlFetcher VideoUrlFetcher(
    const std::shared_ptr<Platform::HttpClient>& http);

}  // namespace Taleweave::App
