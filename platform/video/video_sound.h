#pragma once
// VideoSound: the sound track of a local video file as a stream of interleaved float PCM,
// decoded on demand (FFmpeg, resampled to float at the track's own rate and channel count, at
// most two channels), for a streamed audio clip. Opened like the video: local files only,
// through FFmpeg's "file" protocol and the video containers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/pcm_stream.h"

namespace Taleweave::Platform {

class VideoSound final : public PcmStream {
public:
    VideoSound();
    ~VideoSound() override;
    VideoSound(const VideoSound&) = delete;
    VideoSound& operator=(const VideoSound&) = delete;

    // Opens the first decodable audio stream of the file. Empty on success; "no sound" when
    // the file has none; else the error.
    std::string Open(const std::string& location);
    bool IsOpen() const { return state_ != nullptr; }

    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    // Frames in the track as the container states them (0 when it does not say).
    std::uint64_t LengthFrames() const { return lengthFrames_; }

    std::size_t Read(std::span<float> out) override;
    bool Seek(std::uint64_t frame) override;

private:
    struct State;
    bool DecodeMore();
    std::unique_ptr<State> state_;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::uint64_t lengthFrames_ = 0;
    std::vector<float> pending_;    // decoded frames not yet read
    std::size_t pendingAt_ = 0;     // in samples
    std::uint64_t skipFrames_ = 0;  // to drop after a seek, up to the frame asked for
};

}  // namespace Taleweave::Platform
