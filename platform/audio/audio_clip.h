#pragma once
// AudioClip: a named piece of sound with its channel count and sample rate, either decoded
// PCM held in memory (16-bit or float samples) or streamed from a PcmStream while it plays.
// Clips are shared (std::shared_ptr): a source that plays a clip keeps it alive.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/pcm_stream.h"

namespace Taleweave::Platform {

enum class SampleFormat { Int16, Float32 };

class AudioClip {
public:
    static constexpr int kMaxChannels = 2;
    static constexpr int kMinSampleRate = 1000;
    static constexpr int kMaxSampleRate = 384000;
    // Largest decoded clip, in bytes of sample data (the size one device buffer can take).
    static constexpr std::uint64_t kMaxDecodedBytes = 0x7fffffffu;

    // A decoded clip from interleaved samples (`samples.size()` a multiple of `channels`). Returns
    // none and sets `error` (when given) for 0 or more than MaxChannels channels, a sample rate
    // outside [MinSampleRate, MaxSampleRate], no samples, a partial frame or too much data.
    static std::shared_ptr<AudioClip> FromPcm16(std::string name, int channels, int sampleRate,
                                                std::vector<std::int16_t> samples, std::string* error = nullptr);
    static std::shared_ptr<AudioClip> FromFloat(std::string name, int channels, int sampleRate,
                                                std::vector<float> samples, std::string* error = nullptr);

    // A streamed clip of `lengthFrames` frames read from `stream` while it plays. The stream is
    // owned by the clip; only one voice plays a streamed clip at a time (a voice that starts it
    // takes it over from any other). Same checks as above, plus a non-null stream and length.
    static std::shared_ptr<AudioClip> Streamed(std::string name, int channels, int sampleRate,
                                               std::uint64_t lengthFrames, std::unique_ptr<PcmStream> stream,
                                               std::string* error = nullptr);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    // Length in sample frames (one sample per channel).
    std::uint64_t Samples() const { return frames_; }
    // Length in seconds.
    float Length() const;
    bool IsStreamed() const { return stream_ != nullptr; }
    SampleFormat Format() const { return format_; }

    // The decoded samples, interleaved; empty for the other format and for streamed clips.
    std::span<const std::int16_t> Int16Samples() const { return int16_; }
    std::span<const float> FloatSamples() const { return float_; }

    // For audio back ends. The stream of a streamed clip (null otherwise) and the claim that
    // tells which voice reads it: ClaimStream() returns a new token, and a voice whose token is no
    // longer current has lost the stream to another voice.
    PcmStream* Stream() const { return stream_.get(); }
    std::uint64_t ClaimStream() const { return ++streamClaim_; }
    bool HoldsStream(std::uint64_t token) const { return streamClaim_ == token; }

    // For audio back ends: device-side copies of the samples, keyed by the device state that
    // made them. The data is released with the clip.
    std::shared_ptr<void> BackendData(const void* owner) const;
    void SetBackendData(const void* owner, std::shared_ptr<void> data) const;

private:
    AudioClip() = default;
    static bool CheckShape(int channels, int sampleRate, std::uint64_t frames, std::string* error);

    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    std::uint64_t frames_ = 0;
    SampleFormat format_ = SampleFormat::Int16;
    std::vector<std::int16_t> int16_;
    std::vector<float> float_;
    std::unique_ptr<PcmStream> stream_;
    mutable std::uint64_t streamClaim_ = 0;
    mutable std::vector<std::pair<const void*, std::shared_ptr<void>>> backend_;
};

}  // namespace Taleweave::Platform
