#pragma once
// StoryServices: everything one running story of the app holds, in one record. Each layer names
// its own fields in a record of its own, extending the one below, in one list that declares
// them and that the composition's check walks (platform/core/context.h); this one is the last
// of them and adds the app's own. Where each piece is:
//
//   Platform::Context (platform/core/context.h)
//     (none: the base of the records)
//   Common::CommonServices (common/common_services.h)
//     resourceSource                  where resources are read when a reader is given none
//   Player::StoryContext (player/engine/story_context.h)
//     engine, modules                 the engine in use and its module registry
//     inputSurface                    the screen the engine takes taps from
//     providerLookup                  the resource provider in use
//     pauseChanges, detachedVariables the pause counter; the variables without an engine
//     commandIds                      where command ids come from
//     contentView, contentListener    the text box's view and the story's listener
//     resourceRetention               whether loaded resources are kept between batches
//     extraCommands                   the extra-command modules, by command type
//     world                           the world the story runs on
//     (the engine modules' own services, handed to them when the stage makes them: the audio
//     module's loaders and video volume sink, the mini-games' screen and frame loader, the
//     transitions' mask loader; App::ModuleServices, apps/taleweave/composition.h)
//   Player::SceneServices (player/scene/scene_services.h)
//     scene, canvasWidth/Height       the shared scene and its size
//     rids                            the scene's id-number table
//     (each node kind's own state, such as the video players' back end, volume, fetcher and sound,
//     is its node type's, handed to it by the stage: player/scene/kinds/scene_node_kinds.h)
//   Player::UI::InterfaceServices (player/ui/interface_services.h)
//     gameView, menu                  the in-game screen and the menu
//     loading                         the loading screen and its flags
//     texts                           the language table and the localized controls
//     crashReporter                   where the app's state codes are noted for crash reports
//     (what a screen uses for itself is handed to it when it is made: the menus' clock, the
//     clipboard, the packaged resources and the version shown, App::UI::AppUIOptions,
//     app/ui/app_ui.h; the text boxes share the speaker width their view gives them)
//   App::StoryServices (here)
//     audioOutput                     the story's sound output
//     audioWebRequest                 how the story's sound loaders fetch a sound by address
//
// The app session owns one per run and makes it current while it lives; the stage plays in it.
// Main thread only.

#include <memory>

#include "assets/audio_clip_loader.h"
#include "platform/audio/audio_device.h"
#include "platform/core/context.h"
#include "player/ui/interface_services.h"

namespace Taleweave::App {

struct StoryServices : Player::UI::InterfaceServices {
    using Scope = Platform::Context::ScopeOf<StoryServices>;

    // The current story's record; one of a lower layer is a wiring fault (a std::logic_error).
    static StoryServices& Current() { return Platform::Context::CurrentAs<StoryServices>(); }

    // The fields, declared once (Platform::Context says how).
    // clang-format off
#define TW_STORY_SERVICES_FIELDS(F)                                                                  \
    /* The sound output of music, ambient sound, effects, voices and the videos' sound (opened */  \
    /* on first use by StoryAudioOutput; silent when there is no sound device). */                 \
    F(Wired, std::shared_ptr<Platform::AudioDevice>, audioOutput, )                                \
    /* The story's sound loaders (story_loaders.h): fetches a sound named by web address (none: */ \
    /* such a sound gives no clip and a log line). */                                              \
    F(Optional, AudioClipLoader::WebRequest, audioWebRequest, )
    TW_RECORD_FIELDS(StoryServices, Player::UI::InterfaceServices, TW_STORY_SERVICES_FIELDS)
    // clang-format on
};

}  // namespace Taleweave::App
