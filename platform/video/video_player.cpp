/*
 * Plays a video by the world's clock: each Step adds the elapsed time, works out the frame due and
 * has the decoder move to it. Opening waits for a Step as well, so Prepare and Play on a new video
 * only leave flags, and a time set early is kept until DoPrepare has opened the file, made the
 * texture and looked for a sound track. The sound runs by itself once started; it is lined up with
 * the picture when it starts and in SetTime. Events call out to code that may pause or release the
 * player, so the flags are read again after several of them.
 */
#include "platform/video/video_player.h"

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "platform/video/video_sound.h"

namespace Taleweave::Platform {

// Only the settings come from the other player. Its open file, texture, sound and position are not
// shared, so the copy has to be prepared by itself.
VideoPlayer::VideoPlayer(const VideoPlayer& other) : Cloneable(other), settings_(other.settings_) {}

VideoPlayer::~VideoPlayer() = default;

// Setting the same url leaves playback alone. Another one releases everything, including a waiting
// Play and an early set time, so these have to be asked for again.
void VideoPlayer::SetUrl(std::string url) {
    if (url == settings_.url) return;
    Release();
    settings_.url = std::move(url);
}

void VideoPlayer::SetDirectAudioVolume(int track, float volume) {
    if (track < 0 || track > 63) return;
    // Tracks skipped over get full volume: setting track 2 first gives 1, 1 and the new value.
    // Only track 0 is heard, but the others are remembered.
    if (settings_.volumes.size() <= static_cast<size_t>(track))
        settings_.volumes.resize(static_cast<size_t>(track) + 1, 1.0f);
    settings_.volumes[static_cast<size_t>(track)] = volume;
    if (track == 0 && sound_) sound_->SetVolume(volume);
}

void VideoPlayer::SetLooping(bool looping) {
    settings_.looping = looping;
    if (sound_) sound_->SetLoop(looping);
}

float VideoPlayer::GetDirectAudioVolume(int track) const {
    return track >= 0 && static_cast<size_t>(track) < settings_.volumes.size()
               ? settings_.volumes[static_cast<size_t>(track)]
               : 1.0f;
}

// Returns to the unprepared state but keeps the settings, so a later Play loads the same url
// again. The source is let go before the device that made it.
void VideoPlayer::Release() {
    if (sound_) sound_->Stop();
    sound_.reset();
    soundDevice_.reset();
    decoder_.Close();
    texture_.reset();
    prepareRequested_ = false;
    prepared_ = false;
    playing_ = false;
    playWanted_ = false;
    time_ = 0.0;
    pendingTime_ = -1.0;
    shownFrame_ = -1;
}

void VideoPlayer::Prepare() {
    if (prepared_) return;
    prepareRequested_ = true;
}

// Before the video is prepared this only notes the wish; DoPrepare then starts playback and raises
// the started event.
void VideoPlayer::Play() {
    if (!prepared_) {
        playWanted_ = true;
        Prepare();
        return;
    }
    if (playing_) return;
    playing_ = true;
    StartSound();
    started.Invoke(*this);
}

void VideoPlayer::Pause() {
    // Also takes back a Play still waiting for the preparation, though the preparation itself goes
    // on.
    playWanted_ = false;
    playing_ = false;
    if (sound_ && sound_->IsPlaying()) sound_->Pause();
}

void VideoPlayer::Stop() {
    Pause();
    if (sound_) sound_->Stop();
    if (prepared_) {
        SetTime(0.0);
    } else {
        time_ = 0.0;
        pendingTime_ = -1.0;
    }
}

double VideoPlayer::Length() const {
    const double rate = decoder_.FrameRate();
    return rate > 0.0 ? static_cast<double>(decoder_.FrameCount()) / rate : 0.0;
}

int64_t VideoPlayer::Frame() const { return shownFrame_; }

void VideoPlayer::SetTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    if (!prepared_) {
        time_ = seconds;
        pendingTime_ = seconds;
        return;
    }
    time_ = std::min(seconds, Length());
    if (sound_) sound_->SetTime(static_cast<float>(time_));
    // The small addition makes up for rounding: 0.29 s at 100 fps multiplies to just under 29 and
    // would show frame 28. At the full length, 0.6 s of 6 frames at 10 fps, the result is 6, which
    // the min brings back to the last frame, 5.
    const auto frame = static_cast<int64_t>(std::floor(time_ * FrameRate() + 1e-6));
    ShowFrame(std::min(frame, FrameCount() - 1));
}

void VideoPlayer::SetFrame(int64_t frame) {
    const double rate = FrameRate() > 0.0 ? FrameRate() : 25.0;
    if (!prepared_) {
        SetTime(static_cast<double>(std::max<int64_t>(frame, 0)) / rate);
        return;
    }
    frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(FrameCount() - 1, 0));
    time_ = static_cast<double>(frame) / rate;
    ShowFrame(frame);
}

void VideoPlayer::Fail(const std::string& message) {
    lastError_ = message;
    GetWorld().Log().Warning("video player: " + message);
    errorReceived.Invoke(*this, message);
}

// Without a render device there is no texture, and the video still decodes and keeps time.
void VideoPlayer::Upload() {
    if (texture_) texture_->UploadRgba(decoder_.Rgba(), true);
}

void VideoPlayer::DoPrepare() {
    // Cleared before the attempt, so a file that fails is not opened again on every Step; it takes
    // a new Prepare or Play.
    prepareRequested_ = false;
    const std::string error =
        settings_.url.empty() ? std::string("no video to play: the url is empty") : decoder_.Open(settings_.url);
    if (!error.empty()) {
        Fail(error);
        return;
    }
    if (RenderDevice::Current() != nullptr) {
        Texture2D::Created created = Texture2D::Create(decoder_.Width(), decoder_.Height(), PixelFormat::Rgba32, false);
        if (!created.texture) {
            decoder_.Close();
            Fail("cannot make the texture of " + settings_.url + ": " + created.error);
            return;
        }
        texture_ = std::move(created.texture);
        texture_->SetName(settings_.url);
        texture_->SetWrapMode(TextureWrapMode::Clamp);
    }
    // Must be set before the SetTime below, which would otherwise only store the time as pending
    // again. The sound is opened before it too, so that SetTime moves both.
    prepared_ = true;
    OpenSound();
    shownFrame_ = decoder_.FrameIndex();
    Upload();
    if (pendingTime_ >= 0.0) {
        const double at = pendingTime_;
        pendingTime_ = -1.0;
        SetTime(at);
    } else {
        time_ = 0.0;
    }
    prepareCompleted.Invoke(*this);
    if (!prepared_) return;  // released by a callback
    frameReady.Invoke(*this, shownFrame_);
    // A callback of the two events above may have called Play, which now starts at once, or Pause,
    // which clears the wish. Checking all three flags keeps the started event from coming twice.
    if (prepared_ && playWanted_ && !playing_) {
        playing_ = true;
        StartSound();
        started.Invoke(*this);
    }
}

void VideoPlayer::ShowFrame(int64_t frame) {
    if (frame == shownFrame_) return;
    const bool reached = decoder_.SeekToFrame(frame);
    // Goes by the frame the decoder really reached, which differs from the wanted one when the
    // stream ends early or its timestamps skip. The upload and the event come only if the picture
    // is a new one.
    if (decoder_.FrameIndex() != shownFrame_) {
        shownFrame_ = decoder_.FrameIndex();
        Upload();
        frameReady.Invoke(*this, shownFrame_);
    }
    (void)reached;
}

void VideoPlayer::Step(double seconds) {
    if (prepareRequested_ && !prepared_) {
        // The preparing step shows the first frame; playback time starts with the next.
        DoPrepare();
        return;
    }
    if (!prepared_ || !playing_) return;
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    time_ += seconds;
    const double rate = FrameRate();
    // Another round is needed only after looping back, to show the frame at the wrapped time. The
    // limit ends the Step even if the length keeps changing under it.
    for (int guard = 0; guard < 4; ++guard) {
        const auto frame = static_cast<int64_t>(std::floor(time_ * rate + 1e-6));
        if (frame < FrameCount()) {
            ShowFrame(frame);
            if (decoder_.FrameIndex() >= frame) return;
            // The stream ended before the container said; its real length is known now.
            if (frame < FrameCount()) return;
        }
        // The end: loop back or stop on the last frame.
        const double length = Length();
        if (settings_.looping && length > 0.0) {
            // The remainder keeps the time run past the end, and copes with a step longer than the
            // clip: 1.5 s in a clip of 0.6 s goes on at 0.3 s.
            time_ = std::fmod(time_, length);
            loopPointReached.Invoke(*this);
            if (!prepared_ || !playing_) return;
            continue;
        }
        time_ = length;
        playing_ = false;
        playWanted_ = false;
        if (sound_) sound_->Stop();
        // A long step can jump over the last frame, so it is shown here before the event.
        ShowFrame(FrameCount() - 1);
        loopPointReached.Invoke(*this);
        return;
    }
}

// Failing here is no error of the video: sound_ stays empty and the picture plays in silence.
void VideoPlayer::OpenSound() {
    std::shared_ptr<AudioDevice> device = settings_.soundOutput;
    if (!device) return;
    auto track = std::make_unique<VideoSound>();
    if (!track->Open(settings_.url).empty()) return;  // no sound track, or one that cannot be decoded
    const int channels = track->Channels();
    const int rate = track->SampleRate();
    std::uint64_t length = track->LengthFrames();
    // A track that does not tell its length is taken to be as long as the pictures: 0.6 s at 44100
    // Hz gives 26460 sample frames.
    if (length == 0) length = static_cast<std::uint64_t>(std::ceil(Length() * static_cast<double>(rate)));
    std::string error;
    std::shared_ptr<AudioClip> clip =
        AudioClip::Streamed(settings_.url, channels, rate, length, std::move(track), &error);
    if (!clip) {
        GetWorld().Log().Warning("video player: the sound of " + settings_.url + " cannot play: " + error);
        return;
    }
    sound_ = device->CreateSource();
    if (!sound_) return;
    soundDevice_ = std::move(device);
    sound_->SetClip(std::move(clip));
    sound_->SetLoop(settings_.looping);
    sound_->SetVolume(GetDirectAudioVolume(0));
}

// A paused source goes on from where it stopped; otherwise it is first moved to the picture's
// time, which may not be zero.
void VideoPlayer::StartSound() {
    if (!sound_) return;
    if (sound_->IsPaused()) {
        sound_->UnPause();
        return;
    }
    sound_->SetTime(static_cast<float>(time_));
    sound_->Play();
}

void VideoPlayer::OnEnable() {
    // Runs at each enabling, so with playOnAwake set a player paused by OnDisable goes on from
    // where it was.
    if (settings_.playOnAwake && !settings_.url.empty()) Play();
}

void VideoPlayer::OnDisable() { Pause(); }

void VideoPlayer::OnDestroy() { Release(); }

void VideoPlayer::Update() { Step(static_cast<double>(GetWorld().DeltaTime())); }

}  // namespace Taleweave::Platform
