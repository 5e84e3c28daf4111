#pragma once
// OneShotChannel: sound effects or voice lines on one audio source; each clip plays once from
// its beginning at the source's volume, over whatever the source still sounds.

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"

namespace Taleweave::Player {

class OneShotChannel {
public:
    explicit OneShotChannel(std::shared_ptr<Platform::AudioSource> source) : source_(std::move(source)) {}

    void Play(std::shared_ptr<Platform::AudioClip> clip) {
        if (source_ && clip) source_->PlayOneShot(std::move(clip));
    }
    // Silences every clip the source plays.
    void Stop() {
        if (source_) source_->Stop();
    }

private:
    std::shared_ptr<Platform::AudioSource> source_;
};

}  // namespace Taleweave::Player
