#pragma once
// StoryServices: everything one running story of the app holds, in one record. Each layer names
// its own fields in a record of its own, extending the one below; this one is the last of them
// and adds the app's own. Where each piece is:
//
//   Platform::Context (platform/core/context.h)
//     mipmapLimit, defaultScreenSize  texture and canvas defaults
//     defaultFont, fonts              the texts' default font; font search path, loaded fonts,
//                                     default chain
//     soundOutput                     where the videos' sound plays
//   Common::CommonServices (common/common_services.h)
//     resourceSource                  where resources are read when a reader is given none
//     persistentDataPath              the user data archive's folder
//   App::AssetServices (assets/asset_services.h)
//     audioWebRequest                 how a sound named by web address is fetched
//     cacheIv                         the cache cipher's IV
//     diskSpace                       the free-space source
//     downloadWorker, webDownloader   the download workers the web providers share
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
//     particleSupport, videoSupport   the particle and video nodes' supports
//     engineLink                      the scene's link to the engine
//     videoBackend, videoPlayers,     the video players' back end, the loaded players and
//     videoVolume, videoUrlFetcher    their volume; how videos by web address are fetched
//     dragonBonesFactory,             the DragonBones runtime factory and parsed documents
//     dragonBonesDocuments
//     spineMaterialShader             the Spine materials' shader
//   Player::UI::InterfaceServices (player/ui/interface_services.h)
//     gameView, menu                  the in-game screen and the menu
//     speakerMinWidth                 the text boxes' speaker width
//     loading                         the loading screen, its flags and version
//     texts                           the language table and the localized controls
//     menuClock                       the menus' wall clock
//     clipboard, packagedResources    where ids are copied; the app's packaged resources
//     crashReporter                   where the app's state codes are noted for crash reports
//   App::StoryServices (here)
//     audioOutput                     the story's sound output
//
// The app session owns one per run and makes it current while it lives; the stage plays in it.
// Main thread only.

#include <memory>

#include "platform/audio/audio_device.h"
#include "platform/core/context.h"
#include "player/ui/interface_services.h"

namespace Taleweave::App {

struct StoryServices : Player::UI::InterfaceServices {
    using Scope = Platform::Context::ScopeOf<StoryServices>;

    // The current story's record; one of a lower layer is a wiring fault (a std::logic_error).
    static StoryServices& Current() { return Platform::Context::CurrentAs<StoryServices>(); }

    // The sound output of music, ambient sound, effects, voices and the videos' sound (opened
    // on first use by StoryAudioOutput; silent when there is no sound device).
    std::shared_ptr<Platform::AudioDevice> audioOutput;
};

}  // namespace Taleweave::App
