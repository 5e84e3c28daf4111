#pragma once
// FramePrefetcher: a VideoDecoder run on a worker thread that decodes a few frames ahead of
// the picture shown, so that a large video does not stall the frame. The main thread asks for
// frames by index (SeekToFrame) exactly as it would ask the decoder itself, with the same
// results: what it sees (the frame index, the picture, the frame count) changes only when it
// takes a frame, never in between, so playback stays the same on every run. Waits for the
// worker only when the frame asked for has not been decoded yet.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/video_decoder.h"

namespace Taleweave::Platform {

class FramePrefetcher {
public:
    // Frames decoded ahead of the one shown.
    static constexpr std::size_t kAhead = 3;

    FramePrefetcher() = default;
    ~FramePrefetcher();
    FramePrefetcher(const FramePrefetcher&) = delete;
    FramePrefetcher& operator=(const FramePrefetcher&) = delete;

    // Opens the file and decodes its first frame on the calling thread, then starts the worker.
    std::string Open(const std::string& location);
    bool IsOpen() const { return worker_.joinable(); }
    void Close();

    int Width() const { return width_; }
    int Height() const { return height_; }
    double FrameRate() const { return frameRate_; }
    int64_t FrameCount() const { return current_.frameCount; }
    int64_t FrameIndex() const { return current_.index; }
    const std::vector<uint8_t>& Rgba() const { return current_.rgba; }

    // As VideoDecoder::SeekToFrame: the picture of `frame` (clamped to the stream); false when
    // it cannot be reached (the picture is then the last one reached).
    bool SeekToFrame(int64_t frame);

private:
    struct Item {
        int64_t index = -1;
        std::vector<uint8_t> rgba;
        int64_t frameCount = 0;
        bool end = false;     // the stream ended here (no picture)
        bool reached = true;  // the answer of a seek
    };
    Item Snapshot(bool end, bool reached) const;  // worker: the decoder's state as an item
    void Run();
    Item RequestSeek(std::unique_lock<std::mutex>& lock, int64_t frame);

    VideoDecoder decoder_;  // the worker's alone once it runs
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    bool stop_ = false;
    bool endQueued_ = false;
    std::optional<int64_t> seekTarget_;
    std::optional<Item> seekResult_;
    uint64_t generation_ = 0;  // bumped by each seek: frames decoded before it are dropped

    // The main thread's view.
    Item current_;
    bool ended_ = false;
    int width_ = 0;
    int height_ = 0;
    double frameRate_ = 0.0;
};

}  // namespace Taleweave::Platform
