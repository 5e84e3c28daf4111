/*
 * Plays clips through OpenAL, on a real output or on a loopback device that mixes on request. Open
 * sets up a context shared by the device, its sources and the clips' buffers. A source drives one
 * main voice and a list of one-shot voices; a voice holds at most one OpenAL source, which plays a
 * whole decoded buffer or a queue refilled from a stream. Device Update must run regularly, as it
 * refills queues, restarts starved ones and retires ended one-shots. OpenAL calls act on the
 * current context, so voices make theirs current first.
 */
#include "platform/audio/openal_device.h"

#include <al.h>
#include <alc.h>
#include <alext.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

namespace Taleweave::Platform {

// One OpenAL device with its context, shared by the device object, its sources and the clip
// buffers made on it, so that it closes only when the last of them is gone.
struct AlContext {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool floatBuffers = false;
    bool directChannels = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // Stopped sources without a buffer, waiting for the next voice.
    std::vector<ALuint> freeSources;

    AlContext() = default;
    AlContext(const AlContext&) = delete;
    AlContext& operator=(const AlContext&) = delete;

    // Voices and clip buffers hold a reference to this object, so by now the voices have given
    // their sources back. The sources go while the context is current, then the context, then the
    // device. After a failed Open the members still null are skipped.
    ~AlContext() {
        if (context != nullptr) {
            MakeCurrent();
            if (!freeSources.empty()) {
                alDeleteSources(static_cast<ALsizei>(freeSources.size()), freeSources.data());
            }
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr) {
            alcCloseDevice(device);
        }
    }

    void MakeCurrent() const {
        // The current context is shared by the whole process, so with two devices open a call may
        // find the other one's context in place.
        if (alcGetCurrentContext() != context) {
            alcMakeContextCurrent(context);
        }
    }

    // A source set up for plain (non-positional) playback, or 0 when OpenAL has none left.
    ALuint AcquireSource() {
        MakeCurrent();
        ALuint id = 0;
        if (!freeSources.empty()) {
            id = freeSources.back();
            freeSources.pop_back();
        } else {
            // OpenAL keeps an error until it is read. Clearing an older one first keeps it from
            // being blamed on alGenSources.
            alGetError();
            alGenSources(1, &id);
            if (alGetError() != AL_NO_ERROR) {
                return 0;
            }
        }
        // The source sits at the listener with no loss over distance, so gain alone sets its
        // level. Looping, gain and pitch are reset because a reused source still carries the last
        // voice's values.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(id, AL_LOOPING, AL_FALSE);
        alSourcef(id, AL_GAIN, 1.0f);
        alSourcef(id, AL_PITCH, 1.0f);
        // Sends left and right straight to the matching outputs instead of mixing them as virtual
        // speakers.
        if (directChannels) {
            alSourcei(id, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        }
        return id;
    }

    void ReleaseSource(ALuint id) {
        MakeCurrent();
        // Buffers come off only a stopped source, and OpenAL refuses to delete a buffer that is
        // still attached, so this has to happen before the voice or clip deletes its own.
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
        freeSources.push_back(id);
    }
};

namespace {

// At pitch 1 and 48000 Hz this is 4 × 12000 frames, one second of sound to cover a late Update; at
// pitch 2 it lasts half as long.
constexpr std::size_t kStreamBufferCount = 4;

// A decoded clip's samples on one device; deleted with the clip.
struct AlClipBuffer {
    std::shared_ptr<AlContext> context;
    ALuint id = 0;

    AlClipBuffer(std::shared_ptr<AlContext> owner, ALuint buffer) : context(std::move(owner)), id(buffer) {}
    AlClipBuffer(const AlClipBuffer&) = delete;
    AlClipBuffer& operator=(const AlClipBuffer&) = delete;
    ~AlClipBuffer() {
        context->MakeCurrent();
        alDeleteBuffers(1, &id);
    }
};

// Any count other than 1 is taken as stereo, so clips must have one or two channels.
ALenum Int16Format(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

ALenum FloatFormat(int channels) { return channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32; }

std::int16_t FloatToInt16(float sample) {
    // Clamping first keeps a loud sample from overflowing 16 bits: 1.5 becomes 1.0 and then 32767.
    // A sample of 0.5 gives 16383.5, rounded to 16384.
    const float clamped = std::clamp(sample, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
}

// Fills `buffer` with float samples, converting to 16-bit when the device takes no floats.
bool UploadFloat(const AlContext& context, ALuint buffer, int channels, int sampleRate, std::span<const float> samples,
                 std::vector<std::int16_t>& scratch) {
    alGetError();
    if (context.floatBuffers) {
        alBufferData(buffer, FloatFormat(channels), samples.data(), static_cast<ALsizei>(samples.size_bytes()),
                     sampleRate);
    } else {
        // The caller owns the scratch vector, so a stream reuses its memory from chunk to chunk.
        // alBufferData copies the samples, which leaves the vector free to change afterwards.
        scratch.resize(samples.size());
        std::transform(samples.begin(), samples.end(), scratch.begin(), FloatToInt16);
        alBufferData(buffer, Int16Format(channels), scratch.data(),
                     static_cast<ALsizei>(scratch.size() * sizeof(std::int16_t)), sampleRate);
    }
    return alGetError() == AL_NO_ERROR;
}

// The device buffer of a decoded clip, made on first use; 0 when it cannot be made.
ALuint BufferFor(const std::shared_ptr<AlContext>& context, const AudioClip& clip) {
    // Buffers are stored on the clip under the context's address: voices on one device share a
    // buffer, and a second device gets its own.
    if (auto existing = clip.BackendData(context.get())) {
        return static_cast<AlClipBuffer*>(existing.get())->id;
    }
    context->MakeCurrent();
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        return 0;
    }
    auto holder = std::make_shared<AlClipBuffer>(context, id);
    bool ok = false;
    if (clip.Format() == SampleFormat::Int16) {
        const auto samples = clip.Int16Samples();
        alBufferData(id, Int16Format(clip.Channels()), samples.data(), static_cast<ALsizei>(samples.size_bytes()),
                     clip.SampleRate());
        ok = alGetError() == AL_NO_ERROR;
    } else {
        std::vector<std::int16_t> scratch;
        ok = UploadFloat(*context, id, clip.Channels(), clip.SampleRate(), clip.FloatSamples(), scratch);
    }
    if (!ok) {
        return 0;  // the holder deletes the buffer
    }
    // Stored only after a successful upload, so a failed clip is tried again at its next start.
    // The holder keeps the context alive, so while it exists no other context can have the address
    // used as key.
    clip.SetBackendData(context.get(), holder);
    return id;
}

enum class VoiceState { Stopped, Playing, Paused };

// One OpenAL source playing one clip, decoded or streamed.
class AlVoice {
public:
    explicit AlVoice(std::shared_ptr<AlContext> context) : context_(std::move(context)) {}
    AlVoice(const AlVoice&) = delete;
    AlVoice& operator=(const AlVoice&) = delete;

    ~AlVoice() {
        // The source must let go of its buffers before they are deleted. ReleaseSource leaves
        // queue_ as it is, so DeleteStreamBuffers still finds their ids there.
        if (source_ != 0) {
            context_->ReleaseSource(source_);  // unqueues every buffer
        }
        DeleteStreamBuffers();
    }

    void SetClip(std::shared_ptr<AudioClip> clip) {
        // Takes the old buffer off the source before clip_ drops the old clip, which may be the
        // last reference and delete that buffer.
        Stop();
        if (source_ != 0) {
            context_->MakeCurrent();
            alSourcei(source_, AL_BUFFER, 0);
        }
        clip_ = std::move(clip);
        startPosition_ = 0;
    }
    const std::shared_ptr<AudioClip>& Clip() const { return clip_; }

    // Starts the clip at `position`; with `paused` it is made ready but held.
    void Start(std::uint64_t position, bool paused = false) {
        // Set first, so that each early return below leaves the voice stopped at 0. Playing or
        // Paused is set only once there is something to play.
        state_ = VoiceState::Stopped;
        startPosition_ = 0;
        if (clip_ == nullptr || !EnsureSource()) {
            return;
        }
        position = std::min<std::uint64_t>(position, clip_->Samples() - 1);
        // OpenAL accepts a new buffer only on a source that is not playing or paused, and one
        // source cannot mix a fixed buffer with queued ones.
        alSourceStop(source_);
        DetachQueue();
        if (!clip_->IsStreamed()) {
            const ALuint buffer = BufferFor(context_, *clip_);
            if (buffer == 0) {
                return;
            }
            alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
            alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
            // An offset set before playing takes effect when alSourcePlay runs, so the beginning
            // of the clip is not heard first.
            alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(position));
        } else {
            // On a queue, AL_LOOPING would repeat the queued buffers and keep them from counting
            // as processed. Fill loops a stream by seeking it back to 0.
            alSourcei(source_, AL_LOOPING, AL_FALSE);
            // A clip has one stream and one read position, so the latest voice to start takes it
            // over. The former voice notices in Fill and plays out what it has queued.
            streamToken_ = clip_->ClaimStream();
            PcmStream* stream = clip_->Stream();
            // A stream that cannot reach the position starts from 0 instead; if that fails too,
            // the voice stays stopped.
            if (!SafeSeek(*stream, position)) {
                if (position == 0 || !SafeSeek(*stream, 0)) {
                    return;
                }
                position = 0;
            }
            nextFrame_ = position;
            streamEnded_ = false;
            wrapped_ = false;
            Fill();
            if (queue_.empty()) {
                return;
            }
        }
        if (paused) {
            state_ = VoiceState::Paused;
        } else {
            alSourcePlay(source_);
            state_ = VoiceState::Playing;
        }
    }

    void Stop() {
        if (source_ != 0) {
            context_->MakeCurrent();
            alSourceStop(source_);
            DetachQueue();
        }
        state_ = VoiceState::Stopped;
        startPosition_ = 0;
    }

    void Pause() {
        // Asks IsPlaying, not state_: a voice that has just run out must not become Paused, or
        // Resume would play it again.
        if (IsPlaying()) {
            context_->MakeCurrent();
            alSourcePause(source_);
            state_ = VoiceState::Paused;
        }
    }

    void Resume() {
        if (state_ == VoiceState::Paused) {
            context_->MakeCurrent();
            // Continues a paused source where it was held. A voice that Start made ready but held
            // has not played yet and begins here.
            alSourcePlay(source_);
            state_ = VoiceState::Playing;
        }
    }

    VoiceState State() const {
        // A clip can run out between two Updates. That shows here at once, while state_ changes
        // only when Update or another call sets it.
        if (state_ == VoiceState::Playing && HasEnded()) {
            return VoiceState::Stopped;
        }
        return state_;
    }
    bool IsPlaying() const { return State() == VoiceState::Playing; }

    // Per frame: recycles played stream buffers, refills, restarts after an underrun and
    // notices the end. Returns false once the voice has stopped.
    bool Update() {
        if (state_ == VoiceState::Stopped) {
            return false;
        }
        if (HasEnded()) {
            Stop();
            return false;
        }
        if (clip_->IsStreamed()) {
            context_->MakeCurrent();
            ALint alState = AL_STOPPED;
            alGetSourcei(source_, AL_SOURCE_STATE, &alState);
            // Recycling first gives Fill room and free buffers. After a stall it also takes the
            // played buffers off the queue, so alSourcePlay below begins with new sound instead of
            // repeating the old.
            RecycleProcessed();
            Fill();
            // A paused source is not AL_PLAYING either, so state_ is checked as well; otherwise
            // Update would wake a paused voice.
            if (state_ == VoiceState::Playing && alState != AL_PLAYING) {
                if (queue_.empty()) {
                    Stop();
                    return false;
                }
                alSourcePlay(source_);  // the queue ran dry before this frame came
            }
        }
        return true;
    }

    std::uint64_t Position() const {
        if (state_ == VoiceState::Stopped) {
            return startPosition_;
        }
        // An ended clip reads 0 at once, before Update has called Stop.
        if (HasEnded()) {
            return 0;
        }
        context_->MakeCurrent();
        ALint offset = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        if (offset < 0) {
            offset = 0;
        }
        if (!clip_->IsStreamed()) {
            return static_cast<std::uint64_t>(offset);
        }
        // The offset counts from the first buffer still queued.
        auto remaining = static_cast<std::uint64_t>(offset);
        std::uint64_t last = 0;
        // Example at 48000 Hz: a looping clip of 7000 frames started at 5000 fills its first
        // buffer with the segments {5000, 2000}, {0, 7000} and {0, 3000}. Offset 4800 passes the
        // first, leaves 2800 and lands in the second, at clip frame 2800.
        for (const Queued& queued : queue_) {
            for (const Segment& segment : queued.segments) {
                if (remaining < segment.frames) {
                    return segment.start + remaining;
                }
                remaining -= segment.frames;
                last = segment.start + segment.frames - 1;
            }
        }
        // The offset lies beyond everything queued, so the last queued frame is the nearest
        // answer, or 0 for an empty queue.
        return last;
    }

    // Moves the position: where the next Start begins when stopped, else at once.
    void Seek(std::uint64_t position) {
        if (state_ == VoiceState::Stopped || HasEnded()) {
            // An ended voice may still have state_ Playing. Left so, the next Update would call
            // Stop and reset the new position to 0.
            state_ = VoiceState::Stopped;
            startPosition_ = position;
            return;
        }
        if (!clip_->IsStreamed()) {
            context_->MakeCurrent();
            alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(position));
            return;
        }
        // OpenAL can jump only within the queued buffers, so a stream is queued afresh from the
        // new position. The pause state is read before Start resets it.
        Start(position, state_ == VoiceState::Paused);
    }

    void SetLoop(bool loop) {
        loop_ = loop;
        if (source_ == 0 || clip_ == nullptr) {
            return;
        }
        context_->MakeCurrent();
        // Switching a stream's loop off needs no step here, as Fill reads loop_ when it next meets
        // the end of the data.
        if (!clip_->IsStreamed()) {
            alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        } else if (loop && streamEnded_ && state_ != VoiceState::Stopped && clip_->HoldsStream(streamToken_) &&
                   SafeSeek(*clip_->Stream(), 0)) {
            // The tail is still playing: carry on from the start.
            nextFrame_ = 0;
            streamEnded_ = false;
            // Counts as the one seek back that Fill allows without data, so a stream that now
            // gives nothing ends.
            wrapped_ = true;
        }
    }

    void SetGain(float gain) {
        // Remembered for a voice without a source; EnsureSource applies it when one is acquired.
        gain_ = gain;
        if (source_ != 0) {
            context_->MakeCurrent();
            alSourcef(source_, AL_GAIN, gain);
        }
    }

    void SetPitch(float pitch) {
        pitch_ = pitch;
        if (source_ != 0) {
            context_->MakeCurrent();
            alSourcef(source_, AL_PITCH, pitch);
        }
    }

private:
    // A run of consecutive clip frames inside one buffer. Each read adds one, so a loop seam
    // always falls between two segments and Position can map an offset back to the clip.
    struct Segment {
        std::uint64_t start;   // first frame of the clip in this part of the buffer
        std::uint64_t frames;  // frames of the clip from there
    };
    struct Queued {
        ALuint buffer;
        std::vector<Segment> segments;
    };

    bool EnsureSource() {
        // Acquired at the first start, so voices that never play take none of OpenAL's limited
        // sources. The voice then keeps it until it is destroyed.
        if (source_ == 0) {
            source_ = context_->AcquireSource();
            if (source_ == 0) {
                return false;
            }
            alSourcef(source_, AL_GAIN, gain_);
            alSourcef(source_, AL_PITCH, pitch_);
        }
        context_->MakeCurrent();
        return true;
    }

    // True when the clip has played out on its own (the source stopped with nothing to come).
    bool HasEnded() const {
        if (state_ != VoiceState::Playing || source_ == 0) {
            return false;
        }
        context_->MakeCurrent();
        ALint alState = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &alState);
        if (alState != AL_STOPPED && alState != AL_INITIAL) {
            return false;  // AL_INITIAL here means the start itself failed
        }
        if (!clip_->IsStreamed()) {
            return true;
        }
        // Only a stream that will deliver no more can have ended.
        if (!streamEnded_) {
            return false;  // an underrun: Update restarts it
        }
        ALint queued = 0;
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        return processed >= queued;
    }

    static bool SafeSeek(PcmStream& stream, std::uint64_t frame) {
        // A throwing stream counts as a failed seek, and SafeRead likewise reports 0 frames, so a
        // broken file ends its voice instead of throwing out of Update.
        try {
            return stream.Seek(frame);
        } catch (...) {
            return false;
        }
    }

    std::size_t SafeRead(std::span<float> out) {
        std::size_t frames = 0;
        try {
            frames = clip_->Stream()->Read(out);
        } catch (...) {
            return 0;
        }
        const auto channels = static_cast<std::size_t>(clip_->Channels());
        // Cuts a stream's answer to what the span can hold, so the loop below stays inside it.
        frames = std::min(frames, out.size() / channels);
        for (float& sample : out.first(frames * channels)) {
            // Clamping would let NaN through to the 16-bit conversion, where lround has no defined
            // result for it.
            if (!std::isfinite(sample)) {
                sample = 0.0f;
            }
        }
        return frames;
    }

    // Tops the queue up to StreamBufferCount buffers from the stream.
    void Fill() {
        if (!clip_->HoldsStream(streamToken_)) {
            streamEnded_ = true;  // another voice has taken the stream over
        }
        const auto channels = static_cast<std::size_t>(clip_->Channels());
        // A quarter second per buffer but at least 1024 frames: 48000 Hz gives 12000, while 2000
        // Hz would give 500 and is raised to 1024.
        const std::size_t chunk = std::max<std::size_t>(1024, static_cast<std::size_t>(clip_->SampleRate()) / 4);
        const std::uint64_t length = clip_->Samples();
        while (queue_.size() < kStreamBufferCount && !streamEnded_) {
            scratch_.resize(chunk * channels);
            Queued queued{0, {}};
            std::size_t filled = 0;
            while (filled < chunk) {
                // The clip's stated length limits the reading, even if the stream has more data.
                // At the end left is 0 and no read is made.
                const std::uint64_t left = nextFrame_ < length ? length - nextFrame_ : 0;
                const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk - filled, left));
                std::size_t got = 0;
                if (want > 0) {
                    got = SafeRead(std::span<float>(scratch_).subspan(filled * channels, want * channels));
                }
                if (got > 0) {
                    queued.segments.push_back({nextFrame_, got});
                    filled += got;
                    nextFrame_ += got;
                    // Real data clears the flag, so it is set only between a seek to 0 and the
                    // first frames after it. That allows endless loops but stops at a stream that
                    // gives nothing twice running.
                    wrapped_ = false;
                }
                // A full answer goes on to the next part of the chunk. A short one counts as the
                // end of the data, even before the stated length.
                if (want > 0 && got == want) {
                    continue;
                }
                // End of the data: go round when looping, unless the stream gives nothing at all.
                if (loop_ && !wrapped_ && SafeSeek(*clip_->Stream(), 0)) {
                    nextFrame_ = 0;
                    wrapped_ = true;
                    continue;
                }
                // Frames already collected for this chunk are still queued below, so the tail is
                // heard.
                streamEnded_ = true;
                break;
            }
            if (filled == 0) {
                break;
            }
            queued.buffer = TakeStreamBuffer();
            if (queued.buffer == 0 ||
                !UploadFloat(*context_, queued.buffer, clip_->Channels(), clip_->SampleRate(),
                             std::span<const float>(scratch_).first(filled * channels), int16Scratch_)) {
                if (queued.buffer != 0) {
                    freeBuffers_.push_back(queued.buffer);
                }
                // Treated as the end, so the voice plays out what is queued and does not retry at
                // each Update.
                streamEnded_ = true;
                break;
            }
            // queue_ mirrors OpenAL's own queue in the same order; Position and RecycleProcessed
            // rely on that.
            alSourceQueueBuffers(source_, 1, &queued.buffer);
            queue_.push_back(std::move(queued));
        }
    }

    ALuint TakeStreamBuffer() {
        if (!freeBuffers_.empty()) {
            const ALuint id = freeBuffers_.back();
            freeBuffers_.pop_back();
            return id;
        }
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        return alGetError() == AL_NO_ERROR ? id : 0;
    }

    void RecycleProcessed() {
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0 && !queue_.empty(); --processed) {
            ALuint id = 0;
            // OpenAL hands back the oldest buffer first, which is the front of queue_.
            alSourceUnqueueBuffers(source_, 1, &id);
            freeBuffers_.push_back(queue_.front().buffer);
            queue_.pop_front();
        }
    }

    // Takes every buffer off a stopped source.
    void DetachQueue() {
        // Buffer 0 clears the whole queue in one call, played or not, but only on a stopped
        // source, so callers stop it first. The buffers go to the free list for the next Fill.
        alSourcei(source_, AL_BUFFER, 0);
        for (Queued& queued : queue_) {
            freeBuffers_.push_back(queued.buffer);
        }
        queue_.clear();
    }

    void DeleteStreamBuffers() {
        context_->MakeCurrent();
        for (Queued& queued : queue_) {
            freeBuffers_.push_back(queued.buffer);
        }
        queue_.clear();
        if (!freeBuffers_.empty()) {
            alDeleteBuffers(static_cast<ALsizei>(freeBuffers_.size()), freeBuffers_.data());
            freeBuffers_.clear();
        }
    }

    std::shared_ptr<AlContext> context_;
    ALuint source_ = 0;
    std::shared_ptr<AudioClip> clip_;
    // The state last asked for or noticed; OpenAL may have run out since, which HasEnded finds.
    VoiceState state_ = VoiceState::Stopped;
    std::uint64_t startPosition_ = 0;
    bool loop_ = false;
    float gain_ = 1.0f;
    float pitch_ = 1.0f;

    // Streaming.
    std::deque<Queued> queue_;
    std::vector<ALuint> freeBuffers_;
    // Next clip frame to read, ahead of what is heard by the length of the queue.
    std::uint64_t nextFrame_ = 0;
    std::uint64_t streamToken_ = 0;
    // Nothing more will be read, though the queue may still be sounding. It tells a finished
    // stream from a starved one.
    bool streamEnded_ = true;
    bool wrapped_ = false;
    std::vector<float> scratch_;
    std::vector<std::int16_t> int16Scratch_;
};

}  // namespace

// Joins the main voice, which follows the clip and the loop flag, with one-shot voices that have
// their own volume scale. Volume and pitch are kept here because each new one-shot voice begins
// with defaults and must be given them.
class OpenAlSource final : public AudioSource {
public:
    explicit OpenAlSource(std::shared_ptr<AlContext> context) : context_(std::move(context)), main_(context_) {}

    void SetClip(std::shared_ptr<AudioClip> clip) override { main_.SetClip(std::move(clip)); }
    const std::shared_ptr<AudioClip>& Clip() const override { return main_.Clip(); }

    void Play() override {
        switch (main_.State()) {
            case VoiceState::Playing: main_.Start(0); break;
            case VoiceState::Paused: main_.Resume(); break;
            // While stopped, Position is where SetTimeSamples left it, or 0 after a clip ran out.
            case VoiceState::Stopped: main_.Start(main_.Position()); break;
        }
        for (auto& shot : oneShots_) {
            shot.voice->Resume();
        }
    }
    void Stop() override {
        main_.Stop();
        // Destroying the voices stops them and returns their sources to the context for reuse.
        oneShots_.clear();
    }
    void Pause() override {
        main_.Pause();
        for (auto& shot : oneShots_) {
            shot.voice->Pause();
        }
    }
    void UnPause() override {
        main_.Resume();
        for (auto& shot : oneShots_) {
            shot.voice->Resume();
        }
    }
    bool IsPlaying() const override { return main_.IsPlaying(); }
    bool IsPaused() const override { return main_.State() == VoiceState::Paused; }

    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) override {
        if (clip == nullptr) {
            return;
        }
        if (oneShots_.size() >= kMaxOneShots) {
            // New voices go to the end, so the first is the oldest. Ended voices count towards the
            // limit until Update removes them.
            oneShots_.erase(oneShots_.begin());
        }
        OneShot shot{std::make_unique<AlVoice>(context_), SanitizeVolume(volumeScale)};
        // Kept by the voice until Start acquires a source. A volume of 0.5 with a scale of 0.5
        // gives a gain of 0.25.
        shot.voice->SetGain(volume_ * shot.scale);
        shot.voice->SetPitch(pitch_);
        shot.voice->SetClip(std::move(clip));
        shot.voice->Start(0);
        // A voice that could not start, for example because OpenAL had no source left, is dropped
        // here and never counted.
        if (shot.voice->State() != VoiceState::Stopped) {
            oneShots_.push_back(std::move(shot));
        }
    }
    std::size_t OneShotCount() const override {
        return static_cast<std::size_t>(std::count_if(oneShots_.begin(), oneShots_.end(), [](const OneShot& shot) {
            // Asks each voice, because ended ones stay in the list until the next Update.
            return shot.voice->State() != VoiceState::Stopped;
        }));
    }

    void SetLoop(bool loop) override {
        loop_ = loop;
        main_.SetLoop(loop);
    }
    bool Loop() const override { return loop_; }
    void SetVolume(float volume) override {
        volume_ = SanitizeVolume(volume);
        main_.SetGain(volume_);
        for (auto& shot : oneShots_) {
            shot.voice->SetGain(volume_ * shot.scale);
        }
    }
    float Volume() const override { return volume_; }
    void SetPitch(float pitch) override {
        pitch_ = SanitizePitch(pitch);
        main_.SetPitch(pitch_);
        for (auto& shot : oneShots_) {
            shot.voice->SetPitch(pitch_);
        }
    }
    float Pitch() const override { return pitch_; }

    std::uint64_t TimeSamples() const override { return main_.Position(); }
    // Clamped first, because Seek stores the position or passes it to OpenAL unchecked.
    void SetTimeSamples(std::uint64_t position) override { main_.Seek(ClampPosition(main_.Clip().get(), position)); }

    void Update() {
        main_.Update();
        // remove_if calls Update exactly once for each one-shot, and false marks it for removal.
        // The main voice's result is ignored, as that voice stays for the next Play.
        oneShots_.erase(
            std::remove_if(oneShots_.begin(), oneShots_.end(), [](OneShot& shot) { return !shot.voice->Update(); }),
            oneShots_.end());
    }

private:
    struct OneShot {
        std::unique_ptr<AlVoice> voice;
        // Already limited to [0, 1], and kept so that SetVolume can work out the gain again.
        float scale;
    };

    // Declared before main_, whose initializer copies it.
    std::shared_ptr<AlContext> context_;
    AlVoice main_;
    std::vector<OneShot> oneShots_;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
};

namespace {

std::string AlcErrorText(ALCdevice* device) {
    // ALC keeps errors per device; null asks for one raised without a device, as when opening
    // fails.
    const ALCenum code = alcGetError(device);
    const ALCchar* text = alcGetString(device, code);
    return text != nullptr && code != ALC_NO_ERROR ? std::string(text) : "unknown error";
}

}  // namespace

std::unique_ptr<AudioDevice> OpenAlAudioDevice::Open(const AudioDeviceOptions& options, std::string& error) {
    // The only reference until the end of Open, so each early return destroys it and closes
    // whatever was opened.
    auto context = std::make_shared<AlContext>();
    std::vector<ALCint> attributes;
    std::string name;
    if (options.loopback) {
        // Loopback is an extension, so its functions are looked up at run time and come back null
        // where it is absent.
        auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        context->renderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback == nullptr || formatSupported == nullptr || context->renderSamples == nullptr) {
            error = "OpenAL offers no loopback rendering (ALC_SOFT_loopback)";
            return nullptr;
        }
        context->device = openLoopback(nullptr);
        if (context->device == nullptr) {
            error = "Could not open an OpenAL loopback device: " + AlcErrorText(nullptr);
            return nullptr;
        }
        const ALCint rate = options.sampleRate > 0 ? options.sampleRate : 48000;
        // Render hands over stereo float frames, so the device must support that layout at this
        // rate before a context is made for it.
        if (formatSupported(context->device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_FALSE) {
            error = "OpenAL cannot render stereo float at " + std::to_string(rate) + " Hz";
            return nullptr;
        }
        // A loopback mix is read back as it is: no limiter or HRTF reshaping it.
        attributes = {
            ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, rate,
            ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,       ALC_HRTF_SOFT,        ALC_FALSE};
        name = "OpenAL loopback";
    } else {
        context->device = alcOpenDevice(options.deviceName.empty() ? nullptr : options.deviceName.c_str());
        if (context->device == nullptr) {
            // OpenAL's error code says nothing useful here, so it is left out.
            error = options.deviceName.empty() ? std::string(
                                                     "No audio output could be opened: OpenAL found no working "
                                                     "output device")
                                               : "The audio output \"" + options.deviceName + "\" could not be opened";
            return nullptr;
        }
        if (options.sampleRate > 0) {
            attributes = {ALC_FREQUENCY, options.sampleRate};
        }
        const ALCchar* specifier = alcGetString(context->device, ALC_DEVICE_SPECIFIER);
        name = specifier != nullptr ? specifier : "OpenAL";
    }
    // The list holds pairs of key and value and must end with 0. With no rate asked for, the 0
    // stands alone.
    attributes.push_back(0);
    context->context = alcCreateContext(context->device, attributes.data());
    if (context->context == nullptr) {
        error = "Could not start OpenAL on the audio output: " + AlcErrorText(context->device);
        return nullptr;
    }
    alcMakeContextCurrent(context->context);
    // These queries need a current context, so they come after alcMakeContextCurrent.
    context->floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    context->directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, 1.0f);
    ALCint rate = 0;
    // The device may not run at the rate asked for, so the real one is read back.
    alcGetIntegerv(context->device, ALC_FREQUENCY, 1, &rate);
    error.clear();
    return std::make_unique<OpenAlAudioDevice>(std::move(context), std::move(name), rate > 0 ? rate : 48000);
}

OpenAlAudioDevice::OpenAlAudioDevice(std::shared_ptr<AlContext> context, std::string name, int sampleRate)
    : AudioDevice(std::make_unique<AudioMixer>([weak = std::weak_ptr<AlContext>(context)](float gain) {
          // The weak reference keeps the mixer's callback from holding the context open; once the
          // context is gone, a gain change does nothing. The base class is built before the
          // members, so the lambda takes its reference before context_ is moved from the
          // parameter.
          if (auto owner = weak.lock()) {
              owner->MakeCurrent();
              // The listener's gain scales the whole mix, on top of each source's own gain.
              alListenerf(AL_GAIN, gain);
          }
      })),
      context_(std::move(context)),
      name_(std::move(name)),
      sampleRate_(sampleRate) {}

// Drops only the device's own reference; sources and clip buffers still alive keep the context
// open.
OpenAlAudioDevice::~OpenAlAudioDevice() = default;

std::shared_ptr<AudioSource> OpenAlAudioDevice::CreateSource() {
    auto source = std::make_shared<OpenAlSource>(context_);
    // Kept as a weak reference, so the caller alone decides how long the source lives.
    sources_.push_back(source);
    return source;
}

void OpenAlAudioDevice::Update(float /*deltaSeconds*/) {
    for (std::size_t i = 0; i < sources_.size();) {
        if (auto source = sources_[i].lock()) {
            source->Update();
            ++i;
        } else {
            // After the erase the next entry has moved to index i, so i does not advance.
            sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool OpenAlAudioDevice::Render(std::span<float> out) {
    // Set only for a loopback device; a real output mixes by itself and cannot be rendered from
    // here.
    if (context_->renderSamples == nullptr) {
        return false;
    }
    context_->MakeCurrent();
    // Two floats make a stereo frame, so a leftover odd float at the end is not written.
    const std::size_t frames = out.size() / 2;
    if (frames > 0) {
        context_->renderSamples(context_->device, out.data(), static_cast<ALCsizei>(frames));
    }
    return true;
}

}  // namespace Taleweave::Platform
