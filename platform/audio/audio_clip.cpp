/*
 * Builds audio clips from decoded samples or from a stream, refusing bad input with a null result
 * and an optional message. Each factory runs its checks first and creates the clip only after they
 * pass, so a caller never receives a half-built one. Lengths are kept in frames, one sample per
 * channel, and give the duration in seconds. Back ends attach data per owner, which stays with the
 * clip until it is replaced or the clip is destroyed.
 */
#include "platform/audio/audio_clip.h"

#include <cmath>

namespace Taleweave::Platform {

namespace {

void SetError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

}  // namespace

AudioClip::~AudioClip() {
    // Device copies go first: their release may still look at the clip's identity.
    backend_.clear();
}

// Frames are tested last, so a bad channel count is reported as such even when the caller passes
// zero frames because of it.
bool AudioClip::CheckShape(int channels, int sampleRate, std::uint64_t frames, std::string* error) {
    if (channels < 1 || channels > kMaxChannels) {
        SetError(error, "Audio clip has " + std::to_string(channels) + " channels; only mono and stereo are supported");
        return false;
    }
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
        SetError(error, "Audio clip sample rate " + std::to_string(sampleRate) + " Hz is outside the supported range");
        return false;
    }
    if (frames == 0) {
        SetError(error, "Audio clip has no samples");
        return false;
    }
    return true;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, int channels, int sampleRate,
                                                std::vector<std::int16_t> samples, std::string* error) {
    // The argument is computed before CheckShape can refuse the count, so the guard prevents a
    // division by zero; a negative count would convert to a huge unsigned divisor.
    if (!CheckShape(channels, sampleRate, channels > 0 ? samples.size() / channels : 0, error)) {
        return nullptr;
    }
    // Three stereo samples divide to one whole frame and pass the shape check; the remainder of
    // one is caught here.
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        SetError(error, "Audio clip data ends inside a frame");
        return nullptr;
    }
    if (samples.size() * sizeof(std::int16_t) > kMaxDecodedBytes) {
        SetError(error, "Audio clip is too large to be held decoded; stream it instead");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    // Must come before the move below, after which the size of samples can't be relied on.
    clip->frames_ = samples.size() / static_cast<std::size_t>(channels);
    clip->format_ = SampleFormat::Int16;
    clip->int16_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, int channels, int sampleRate,
                                                std::vector<float> samples, std::string* error) {
    if (!CheckShape(channels, sampleRate, channels > 0 ? samples.size() / channels : 0, error)) {
        return nullptr;
    }
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        SetError(error, "Audio clip data ends inside a frame");
        return nullptr;
    }
    // At four bytes a sample, at most 536870911 floats fit, about half the 16-bit count.
    if (samples.size() * sizeof(float) > kMaxDecodedBytes) {
        SetError(error, "Audio clip is too large to be held decoded; stream it instead");
        return nullptr;
    }
    // Non-finite samples would poison the mix; they play as silence.
    for (float& s : samples) {
        if (!std::isfinite(s)) {
            s = 0.0f;
        }
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    clip->frames_ = samples.size() / static_cast<std::size_t>(channels);
    clip->format_ = SampleFormat::Float32;
    clip->float_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Streamed(std::string name, int channels, int sampleRate,
                                               std::uint64_t lengthFrames, std::unique_ptr<PcmStream> stream,
                                               std::string* error) {
    // No byte limit applies, since no decoded samples are held. A refused stream is destroyed with
    // the parameter.
    if (!CheckShape(channels, sampleRate, lengthFrames, error)) {
        return nullptr;
    }
    if (stream == nullptr) {
        SetError(error, "Streamed audio clip has no stream");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    clip->frames_ = lengthFrames;
    clip->format_ = SampleFormat::Float32;
    clip->stream_ = std::move(stream);
    return clip;
}

float AudioClip::Length() const {
    // CheckShape keeps the rate above zero. Dividing as double avoids rounding a long frame count
    // before the final narrowing.
    return static_cast<float>(static_cast<double>(frames_) / static_cast<double>(sampleRate_));
}

std::shared_ptr<void> AudioClip::BackendData(const void* owner) const {
    for (const auto& [key, data] : backend_) {
        if (key == owner) {
            return data;
        }
    }
    return nullptr;
}

void AudioClip::SetBackendData(const void* owner, std::shared_ptr<void> data) const {
    // Replacing in place keeps one entry per owner, which the first-match lookup in BackendData
    // relies on.
    for (auto& [key, existing] : backend_) {
        if (key == owner) {
            existing = std::move(data);
            return;
        }
    }
    backend_.emplace_back(owner, std::move(data));
}

}  // namespace Taleweave::Platform
