#pragma once
// VideoPlayer: the engine's video-player component. It plays the video of a local file into
// an RGBA texture of the renderer, stepped by the frame loop: each Update advances playback by
// the frame's unscaled time (or call Step with an explicit time), so that playback is the same
// on every run; the pictures are decoded on a worker thread a few frames ahead. Preparing
// happens in the next step after Prepare (or Play): the file is opened and its first frame
// decoded and shown, then prepareCompleted fires (errorReceived instead when the file is
// missing or damaged).
// The sound track plays through the sound output the player is given (SetSoundOutput) as a
// streamed clip at the volume of track 0, started, paused, moved and stopped with the picture;
// without a sound output, or for a video without sound, nothing is heard.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/core/component.h"
#include "platform/render/texture.h"
#include "platform/video/frame_prefetcher.h"

namespace Taleweave::Platform {

// A list of callbacks; subscribers may unsubscribe (themselves too) while it fires.
template <class... Args>
class VideoEvent {
public:
    using Callback = std::function<void(Args...)>;
    int Subscribe(Callback callback) {
        entries_.push_back({++lastId_, std::move(callback)});
        return lastId_;
    }
    void Unsubscribe(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void Invoke(Args... args) {
        const std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot) {
            const bool stillThere =
                std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == e.id; });
            if (stillThere && e.callback) e.callback(args...);
        }
    }

private:
    struct Entry {
        int id;
        Callback callback;
    };
    std::vector<Entry> entries_;
    int lastId_ = 0;
};

class VideoPlayer final : public Cloneable<VideoPlayer> {
public:
    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    // ---- settings ----
    // A file path or a "file:" URL. Changing it releases what was prepared.
    const std::string& Url() const { return settings_.url; }
    void SetUrl(std::string url);
    bool IsLooping() const { return settings_.looping; }
    void SetLooping(bool looping);
    // Play as soon as the component is enabled (default true).
    void SetPlayOnAwake(bool play) { settings_.playOnAwake = play; }
    void SetDirectAudioVolume(int track, float volume);
    float GetDirectAudioVolume(int track) const;
    // Where the sound track plays (none, the default: silently), taken when the video is
    // prepared.
    void SetSoundOutput(std::shared_ptr<AudioDevice> output) { settings_.soundOutput = std::move(output); }

    // ---- control ----
    void Prepare();
    bool IsPrepared() const { return prepared_; }
    // Starts or resumes; prepares first when needed.
    void Play();
    void Pause();
    // Pauses and goes back to the first frame.
    void Stop();
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return prepared_ && !playing_; }

    // Playback position in seconds, and the index of the frame shown. Setting either moves
    // there (clamped to the video) at once when prepared, else once prepared.
    double Time() const { return time_; }
    void SetTime(double seconds);
    int64_t Frame() const;
    void SetFrame(int64_t frame);

    // ---- the video ----
    int Width() const { return decoder_.Width(); }
    int Height() const { return decoder_.Height(); }
    double FrameRate() const { return decoder_.FrameRate(); }
    int64_t FrameCount() const { return decoder_.FrameCount(); }
    double Length() const;
    // The picture; none until prepared (also without a render device).
    const std::shared_ptr<Texture2D>& GetTexture() const { return texture_; }
    // The current picture as RGBA rows, top row first.
    const std::vector<uint8_t>& FramePixels() const { return decoder_.Rgba(); }
    const std::string& LastError() const { return lastError_; }

    // ---- events ----
    VideoEvent<VideoPlayer&> prepareCompleted;
    VideoEvent<VideoPlayer&> started;
    VideoEvent<VideoPlayer&, int64_t> frameReady;  // a new frame is in the texture
    VideoEvent<VideoPlayer&> loopPointReached;     // the end was reached (looping or not)
    VideoEvent<VideoPlayer&, const std::string&> errorReceived;

    // Advances by `seconds` of playback time (negative or not finite: 0).
    void Step(double seconds);

    // The source playing the sound track; none without sound.
    const std::shared_ptr<AudioSource>& Sound() const { return sound_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Release();
    void DoPrepare();
    void ShowFrame(int64_t frame);
    void Upload();
    void Fail(const std::string& message);
    void OpenSound();
    void StartSound();

    // What a copy of the player takes over; the playback, the picture, the sound and the
    // events' subscribers are this player's own.
    struct Settings {
        std::string url;
        bool looping = false;
        bool playOnAwake = true;
        std::vector<float> volumes;  // by track; a track past the end plays at 1
        std::shared_ptr<AudioDevice> soundOutput;
    };
    Settings settings_;

    FramePrefetcher decoder_;  // decodes on a worker thread, a few frames ahead
    std::shared_ptr<Texture2D> texture_;
    bool prepareRequested_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    bool playWanted_ = false;
    double time_ = 0.0;
    double pendingTime_ = -1.0;
    int64_t shownFrame_ = -1;
    std::string lastError_;
    std::shared_ptr<AudioDevice> soundDevice_;  // kept while its source lives
    std::shared_ptr<AudioSource> sound_;
};

}  // namespace Taleweave::Platform
