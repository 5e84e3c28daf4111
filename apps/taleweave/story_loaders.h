#pragma once
// The sound loaders the composition gives the audio module: the assets' loaders made with the
// story's web request (StoryServices::audioWebRequest), as the batches' resource cache makes
// its loaders with no arguments. A loader takes the request of the story current when it is
// made.

#include "apps/taleweave/story_services.h"
#include "assets/audio_clip_loader.h"

namespace Taleweave::App {

// Effects and voices, decoded whole.
class StorySoundLoader final : public AudioClipLoader {
public:
    StorySoundLoader() : AudioClipLoader(StoryServices::Current().audioWebRequest) {}
};

// Music and ambient sound, read while they play.
class StoryStreamedSoundLoader final : public StreamingAudioFileLoader {
public:
    StoryStreamedSoundLoader() : StreamingAudioFileLoader(StoryServices::Current().audioWebRequest) {}
};

}  // namespace Taleweave::App
