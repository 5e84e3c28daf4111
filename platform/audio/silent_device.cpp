/*
 * Keeps playback time for sources that make no sound. Playing positions run forward only when the
 * device's Update passes its step to each live source's Advance, so nothing ends or loops between
 * updates. The main clip and the one-shots run side by side, sharing the source's pitch but each
 * with its own position. The device holds its sources weakly, so the caller's pointer decides how
 * long a source lives.
 */
#include "platform/audio/silent_device.h"

#include <cmath>
#include <utility>

namespace Taleweave::Platform {

namespace {

enum class PlayState { Stopped, Playing, Paused };

}  // namespace

class SilentAudioSource final : public AudioSource {
public:
    void SetClip(std::shared_ptr<AudioClip> clip) override {
        // Stopping first resets the position, which counts frames of the old clip, and also drops
        // the running one-shots.
        Stop();
        clip_ = std::move(clip);
    }
    const std::shared_ptr<AudioClip>& Clip() const override { return clip_; }

    void Play() override {
        if (clip_ == nullptr) {
            return;
        }
        // Only a source that is already playing restarts; a paused one resumes where it was, and a
        // stopped one starts from a position set beforehand.
        if (state_ == PlayState::Playing) {
            position_ = 0.0;
        }
        state_ = PlayState::Playing;
        for (auto& shot : oneShots_) {
            shot.paused = false;
        }
    }
    void Stop() override {
        state_ = PlayState::Stopped;
        position_ = 0.0;
        oneShots_.clear();
    }
    void Pause() override {
        if (state_ == PlayState::Playing) {
            state_ = PlayState::Paused;
        }
        for (auto& shot : oneShots_) {
            shot.paused = true;
        }
    }
    void UnPause() override {
        if (state_ == PlayState::Paused) {
            state_ = PlayState::Playing;
        }
        for (auto& shot : oneShots_) {
            shot.paused = false;
        }
    }
    bool IsPlaying() const override { return state_ == PlayState::Playing; }
    bool IsPaused() const override { return state_ == PlayState::Paused; }

    void PlayOneShot(std::shared_ptr<AudioClip> clip, float /*volumeScale*/) override {
        if (clip == nullptr) {
            return;
        }
        // At the limit the oldest shot, at the front, makes room for the new one.
        if (oneShots_.size() >= kMaxOneShots) {
            oneShots_.erase(oneShots_.begin());
        }
        oneShots_.push_back({std::move(clip), 0.0, false});
    }
    std::size_t OneShotCount() const override { return oneShots_.size(); }

    void SetLoop(bool loop) override { loop_ = loop; }
    bool Loop() const override { return loop_; }
    void SetVolume(float volume) override { volume_ = SanitizeVolume(volume); }
    float Volume() const override { return volume_; }
    void SetPitch(float pitch) override { pitch_ = SanitizePitch(pitch); }
    float Pitch() const override { return pitch_; }

    std::uint64_t TimeSamples() const override { return static_cast<std::uint64_t>(position_); }
    void SetTimeSamples(std::uint64_t position) override {
        position_ = static_cast<double>(ClampPosition(clip_.get(), position));
    }

    void Advance(double seconds) {
        if (state_ == PlayState::Playing && clip_ != nullptr) {
            const double length = static_cast<double>(clip_->Samples());
            position_ += seconds * clip_->SampleRate() * pitch_;
            if (position_ >= length) {
                // Looping carries the overshoot over: 900 plus 200 frames in a 1000-frame clip
                // gives 1100, which wraps to 100. Without looping the source stops and rewinds to
                // 0.
                if (loop_) {
                    position_ = std::fmod(position_, length);
                } else {
                    state_ = PlayState::Stopped;
                    position_ = 0.0;
                }
            }
        }
        // Shots run whatever state the main clip is in. The index moves only past a shot that
        // stays, since erasing shifts the next one into slot i.
        for (std::size_t i = 0; i < oneShots_.size();) {
            OneShot& shot = oneShots_[i];
            if (!shot.paused) {
                shot.position += seconds * shot.clip->SampleRate() * pitch_;
            }
            if (shot.position >= static_cast<double>(shot.clip->Samples())) {
                oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }

private:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        double position;
        bool paused;
    };

    std::shared_ptr<AudioClip> clip_;
    PlayState state_ = PlayState::Stopped;
    // In frames of clip_, with the fraction kept between steps: 5 ms at 44100 Hz is 220.5 frames.
    double position_ = 0.0;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    std::vector<OneShot> oneShots_;
};

SilentAudioDevice::SilentAudioDevice(int sampleRate)
    : AudioDevice(std::make_unique<AudioMixer>()), sampleRate_(sampleRate > 0 ? sampleRate : 48000) {}

std::shared_ptr<AudioSource> SilentAudioDevice::CreateSource() {
    auto source = std::make_shared<SilentAudioSource>();
    sources_.push_back(source);
    return source;
}

void SilentAudioDevice::Update(float deltaSeconds) {
    // A negative, NaN or infinite step counts as 0, yet the loop still runs and drops expired
    // sources.
    const double seconds = deltaSeconds > 0.0f && std::isfinite(deltaSeconds) ? deltaSeconds : 0.0;
    for (std::size_t i = 0; i < sources_.size();) {
        if (auto source = sources_[i].lock()) {
            source->Advance(seconds);
            ++i;
        } else {
            sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

}  // namespace Taleweave::Platform
