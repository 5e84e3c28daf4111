#pragma once
// VideoDecoder: reads the video stream of a local file with FFmpeg (libavformat, libavcodec,
// libswscale) one frame at a time into an RGBA picture. Only local files are opened, only
// through FFmpeg's "file" protocol and the usual video containers, so that a crafted file
// cannot make FFmpeg reach the network or other files. Holds one decoded picture at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Taleweave::Platform {

class VideoDecoder {
public:
    // Largest width or height accepted.
    static constexpr int kMaxSide = 8192;

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens a file path (or a "file:" URL) and decodes its first frame. Empty on success,
    // else an error line; a damaged or missing file, another URL scheme, a stream without
    // video or a size beyond kMaxSide are refused.
    std::string Open(const std::string& location);
    void Close();

    int Width() const { return width_; }
    int Height() const { return height_; }
    double FrameRate() const { return frameRate_; }
    // Frames in the stream: from the container, or exact once the end was reached.
    int64_t FrameCount() const { return frameCount_; }

    // Index of the frame in Rgba() (0 for the first), -1 before any.
    int64_t FrameIndex() const { return frameIndex_; }
    // The current picture: Width() x Height() RGBA pixels, top row first.
    const std::vector<uint8_t>& Rgba() const { return rgba_; }

    // Decodes the next frame into Rgba(). False at the end of the stream or on a decoding
    // error (the picture stays), which also fixes FrameCount().
    bool DecodeNext();
    // Moves to `frame` (clamped to the stream): seeks back to a key frame when needed and
    // decodes forward. False when the frame cannot be reached (the picture is the last one
    // reached).
    bool SeekToFrame(int64_t frame);

private:
    struct State;
    bool Receive();
    std::unique_ptr<State> state_;
    int width_ = 0;
    int height_ = 0;
    double frameRate_ = 0.0;
    int64_t frameCount_ = 0;
    int64_t frameIndex_ = -1;
    std::vector<uint8_t> rgba_;
    std::string lastError_;
};

}  // namespace Taleweave::Platform
