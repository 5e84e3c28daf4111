/*
 * Converts playback positions between seconds and sample frames, and holds the limits a concrete
 * source applies to volume, pitch and position before using them. Time and SetTime work through
 * the virtual clip and position methods, so the source behind them decides what a new position
 * does. With no clip, the time reads 0 and setting it does nothing.
 */
#include "platform/audio/audio_source.h"

#include <cmath>

namespace Taleweave::Platform {

float AudioSource::Time() const {
    const auto& clip = Clip();
    if (clip == nullptr) {
        return 0.0f;
    }
    // Divided in double because a float cannot hold each frame count above 16,777,216, about 350
    // seconds at 48000 Hz.
    return static_cast<float>(static_cast<double>(TimeSamples()) / static_cast<double>(clip->SampleRate()));
}

void AudioSource::SetTime(float seconds) {
    const auto& clip = Clip();
    if (clip == nullptr) {
        return;
    }
    // The negated test sends NaN to frame 0 along with zero and negative times.
    if (!(seconds > 0.0f)) {
        SetTimeSamples(0);
        return;
    }
    const double frames = static_cast<double>(seconds) * clip->SampleRate();
    // Clamp in double before converting: a huge or infinite time must not overflow.
    const double last = static_cast<double>(clip->Samples());
    SetTimeSamples(frames >= last ? clip->Samples() : static_cast<std::uint64_t>(frames));
}

float AudioSource::SanitizeVolume(float volume) {
    if (!(volume > 0.0f)) {
        return 0.0f;
    }
    return volume > 1.0f ? 1.0f : volume;
}

float AudioSource::SanitizePitch(float pitch) {
    if (std::isnan(pitch)) {
        return 1.0f;
    }
    if (pitch < kMinPitch) {
        return kMinPitch;
    }
    return pitch > kMaxPitch ? kMaxPitch : pitch;
}

std::uint64_t AudioSource::ClampPosition(const AudioClip* clip, std::uint64_t position) {
    if (clip == nullptr || clip->Samples() == 0) {
        return 0;
    }
    return position >= clip->Samples() ? clip->Samples() - 1 : position;
}

}  // namespace Taleweave::Platform
