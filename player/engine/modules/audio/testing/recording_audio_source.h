/*
 * Keeps playback state in plain fields and logs the calls that change clip, playback, position or
 * volume, so a test can compare their exact order. Each logged method adds its entry before it
 * changes state. Take hands over the log and empties it, which lets a test look only at the calls
 * after a chosen point; the state and the play count carry on. SetLoop, SetPitch and the getters
 * leave no entry.
 */
#pragma once
// A fake audio source for tests: keeps the state a real source would have and records every
// call in order ("SetClip(name)", "Play", "Stop", "Volume(0.125)", "OneShot(name)"...).
// Volumes are recorded as given, before the clamping a real source applies.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"

namespace Taleweave::Player::Testing {

class RecordingAudioSource final : public Platform::AudioSource {
public:
    // Leaves the source stopped at position 0 even when given the clip it already has, so a caller
    // must seek and play again afterwards.
    void SetClip(std::shared_ptr<Platform::AudioClip> clip) override {
        Record("SetClip(" + (clip ? clip->Name() : std::string("none")) + ")");
        clip_ = std::move(clip);
        playing_ = false;
        paused_ = false;
        position_ = 0;
    }
    const std::shared_ptr<Platform::AudioClip>& Clip() const override { return clip_; }

    void Play() override {
        Record("Play");
        // Playing again while already playing restarts the clip; from a stop or pause the position
        // is kept, so a seek made before Play holds.
        if (playing_) position_ = 0;
        playing_ = clip_ != nullptr;
        paused_ = false;
        // Counts calls, including those made without a clip.
        ++plays;
    }
    void Stop() override {
        Record("Stop");
        playing_ = false;
        paused_ = false;
        position_ = 0;
        // Stop also ends the one-shots, not just the main clip.
        oneShots.clear();
    }
    void Pause() override {
        Record("Pause");
        // Only a playing source becomes paused, so UnPause cannot start one that was stopped. A
        // second Pause keeps the first.
        if (playing_) paused_ = true;
        playing_ = false;
    }
    void UnPause() override {
        Record("UnPause");
        if (paused_) playing_ = true;
        paused_ = false;
    }
    bool IsPlaying() const override { return playing_; }
    bool IsPaused() const override { return paused_; }

    void PlayOneShot(std::shared_ptr<Platform::AudioClip> clip, float /*volumeScale*/) override {
        Record("OneShot(" + (clip ? clip->Name() : std::string("none")) + ")");
        // A null clip is logged as "none" but not kept, so it does not raise the count.
        if (clip) oneShots.push_back(std::move(clip));
    }
    std::size_t OneShotCount() const override { return oneShots.size(); }

    void SetLoop(bool loop) override { loop_ = loop; }
    bool Loop() const override { return loop_; }
    void SetVolume(float volume) override {
        // Default stream formatting gives six significant digits, so 0.1f cubed is logged as 0.001
        // without float noise.
        std::ostringstream text;
        text << "Volume(" << volume << ")";
        Record(text.str());
        // Keeps values outside the normal range visible, such as a fade's overshoot.
        rawVolume = volume;
        volume_ = SanitizeVolume(volume);
    }
    float Volume() const override { return volume_; }
    void SetPitch(float pitch) override { pitch_ = SanitizePitch(pitch); }
    float Pitch() const override { return pitch_; }

    std::uint64_t TimeSamples() const override { return position_; }
    void SetTimeSamples(std::uint64_t position) override {
        Record("Seek(" + std::to_string(position) + ")");
        // The limit comes from the current clip, so the clip has to be set before seeking.
        position_ = ClampPosition(clip_.get(), position);
    }
    // Moves the playing clip on, as time passing would.
    void Advance(std::uint64_t frames) {
        if (playing_) position_ = ClampPosition(clip_.get(), position_ + frames);
    }

    // Calls since the last Take, and forgets them.
    std::vector<std::string> Take() {
        auto out = std::move(calls);
        // A moved-from vector has unspecified contents; clearing it makes the next recording start
        // empty.
        calls.clear();
        return out;
    }

    std::vector<std::string> calls;
    std::vector<std::shared_ptr<Platform::AudioClip>> oneShots;
    float rawVolume = 1.0f;
    int plays = 0;

private:
    void Record(std::string call) { calls.push_back(std::move(call)); }

    std::shared_ptr<Platform::AudioClip> clip_;
    bool playing_ = false;
    bool paused_ = false;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    std::uint64_t position_ = 0;
};

// A silent decoded clip of `seconds` at 1000 Hz, mono.
inline std::shared_ptr<Platform::AudioClip> MakeClip(const std::string& name, float seconds) {
    // 10 s gives 10000 frames; a length that rounds down to none still gets one, so the clip is
    // never empty.
    const auto frames = static_cast<std::size_t>(seconds * 1000.0f);
    return Platform::AudioClip::FromPcm16(name, 1, 1000, std::vector<std::int16_t>(frames > 0 ? frames : 1, 0));
}

}  // namespace Taleweave::Player::Testing
