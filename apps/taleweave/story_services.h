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
//     commandIds                      where command ids come from
//     conditionEvaluator              the animators' evaluator of event conditions
//     streamedClipRequest,            the audio module's loaders (streamed music and ambient
//     decodedClipRequest              sound, decoded effects and voices)
//     videoVolumeSink                 the reader's video volume, for the video players
//     qteScreenSize, qteFrameRequest  the mini-games' screen and frame loader
//     maskRequest                     the transitions' mask loader
//   App::StoryServices (here)
//     audioOutput                     the story's sound output
//
// What the scene and the interface keep for the story (the video back end and its URL fetcher,
// the skeleton caches and material shader, the particle and video supports, the clipboard, the
// packaged resources, the crash reporter, the interface's instances and texts) are still parts
// of the record, kept by type (Platform::Context::Part) in the file that uses them.
//
// The app session owns one per run and makes it current while it lives; the stage plays in it.
// Main thread only.

#include <memory>

#include "platform/audio/audio_device.h"
#include "platform/core/context.h"
#include "player/engine/story_context.h"

namespace Taleweave::App {

struct StoryServices : Player::StoryContext {
    using Scope = Platform::Context::ScopeOf<StoryServices>;

    StoryServices() = default;
    ~StoryServices() override { EndParts(); }

    // The current story's record; one of a lower layer is a wiring fault (a std::logic_error).
    static StoryServices& Current() { return Platform::Context::CurrentAs<StoryServices>(); }

    // The sound output of music, ambient sound, effects, voices and the videos' sound (opened
    // on first use by StoryAudioOutput; silent when there is no sound device).
    std::shared_ptr<Platform::AudioDevice> audioOutput;
};

}  // namespace Taleweave::App
