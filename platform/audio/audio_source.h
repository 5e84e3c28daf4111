#pragma once
// AudioSource: one playing voice for a clip (play, stop, pause, loop, volume, pitch, position
// in samples) plus any number of overlapping one-shots. Made by an AudioDevice; main thread only.
//
// States: stopped (position 0 unless set), playing, paused. Play() starts from the current
// position when stopped or paused and restarts from 0 when already playing. A clip that ends
// without looping stops and returns to position 0. Stop() also silences the one-shots; Pause()
// and UnPause() pause and resume them with the clip.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audio/audio_clip.h"

namespace Taleweave::Platform {

class AudioSource {
public:
    // One-shots a source plays at once; starting another cuts the oldest.
    static constexpr std::size_t kMaxOneShots = 16;

    virtual ~AudioSource() = default;

    // Puts a clip on the source (none takes it off). The source stops and goes to position 0;
    // one-shots go on.
    virtual void SetClip(std::shared_ptr<AudioClip> clip) = 0;
    virtual const std::shared_ptr<AudioClip>& Clip() const = 0;

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void UnPause() = 0;
    // True while the clip plays (not paused, not ended). One-shots do not count.
    virtual bool IsPlaying() const = 0;
    virtual bool IsPaused() const = 0;

    // Plays `clip` once on a voice of its own, at the source's volume times `volumeScale`,
    // overlapping whatever else the source plays.
    virtual void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f) = 0;
    // Number of one-shots still sounding.
    virtual std::size_t OneShotCount() const = 0;

    virtual void SetLoop(bool loop) = 0;
    virtual bool Loop() const = 0;
    // Linear volume, clamped to [0, 1] (NaN gives 0). Applies to the one-shots too.
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;
    // Playback speed factor, clamped to [MinPitch, MaxPitch] (NaN gives 1).
    virtual void SetPitch(float pitch) = 0;
    virtual float Pitch() const = 0;

    // Position in sample frames of the clip. Setting it clamps to the clip (0 to length − 1);
    // while stopped it is where the next Play() starts.
    virtual std::uint64_t TimeSamples() const = 0;
    virtual void SetTimeSamples(std::uint64_t position) = 0;
    // The same in seconds.
    float Time() const;
    void SetTime(float seconds);

    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 10.0f;

protected:
    static float SanitizeVolume(float volume);
    static float SanitizePitch(float pitch);
    // Clamps a position to a clip (0 when there is none).
    static std::uint64_t ClampPosition(const AudioClip* clip, std::uint64_t position);
};

}  // namespace Taleweave::Platform
