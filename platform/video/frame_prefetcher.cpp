/*
 * Decodes video on a worker thread and hands the frames to the caller in order. Open uses the
 * decoder before the worker starts; from then on only Run touches it, until Close has joined the
 * thread. Run fills queue_, and SeekToFrame either takes from it or posts a target through
 * RequestSeek and waits for the answer. One condition variable wakes both sides, so each wait
 * tests its own predicate.
 */
#include "platform/video/frame_prefetcher.h"

#include <algorithm>

namespace Taleweave::Platform {

FramePrefetcher::~FramePrefetcher() { Close(); }

std::string FramePrefetcher::Open(const std::string& location) {
    Close();
    std::string error = decoder_.Open(location);
    if (!error.empty()) return error;
    width_ = decoder_.Width();
    height_ = decoder_.Height();
    frameRate_ = decoder_.FrameRate();
    current_ = Snapshot(false, true);
    ended_ = false;
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        // Close leaves this set; a new worker would otherwise return at once.
        stop_ = false;
        endQueued_ = false;
        seekTarget_.reset();
        seekResult_.reset();
    }
    worker_ = std::thread([this] { Run(); });
    return {};
}

void FramePrefetcher::Close() {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        // The worker decodes without holding the mutex, so the decoder may be closed only after
        // the join.
        worker_.join();
    }
    decoder_.Close();
    std::lock_guard lock(mutex_);
    queue_.clear();
    current_ = Item{};
    width_ = height_ = 0;
    frameRate_ = 0.0;
    ended_ = false;
}

FramePrefetcher::Item FramePrefetcher::Snapshot(bool end, bool reached) const {
    Item item;
    item.index = decoder_.FrameIndex();
    if (!end) item.rgba = decoder_.Rgba();
    item.frameCount = decoder_.FrameCount();
    item.end = end;
    item.reached = reached;
    return item;
}

void FramePrefetcher::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        // With kAhead = 3 the worker sleeps at three queued items until one is taken; after the
        // end item only a seek or a stop wakes it.
        changed_.wait(lock, [this] { return stop_ || seekTarget_ || (queue_.size() < kAhead && !endQueued_); });
        if (stop_) return;
        if (seekTarget_) {
            const int64_t target = *seekTarget_;
            lock.unlock();
            const bool reached = decoder_.SeekToFrame(target);
            Item result = Snapshot(false, reached);
            lock.lock();
            seekTarget_.reset();
            queue_.clear();
            endQueued_ = false;
            seekResult_ = std::move(result);
            changed_.notify_all();
            continue;
        }
        const uint64_t generation = generation_;
        lock.unlock();
        const bool decoded = decoder_.DecodeNext();
        Item item = Snapshot(!decoded, true);
        lock.lock();
        if (generation != generation_) continue;  // a seek came meanwhile: it decides
        if (!decoded) endQueued_ = true;
        queue_.push_back(std::move(item));
        changed_.notify_all();
    }
}

// The caller must hold `lock`; the wait releases it so that the worker can answer.
FramePrefetcher::Item FramePrefetcher::RequestSeek(std::unique_lock<std::mutex>& lock, int64_t frame) {
    ++generation_;
    queue_.clear();
    seekResult_.reset();
    seekTarget_ = frame;
    changed_.notify_all();
    changed_.wait(lock, [this] { return seekResult_.has_value(); });
    Item result = std::move(*seekResult_);
    seekResult_.reset();
    changed_.notify_all();  // room for the worker to decode ahead again
    return result;
}

bool FramePrefetcher::SeekToFrame(int64_t frame) {
    if (!IsOpen()) return false;
    frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(current_.frameCount - 1, 0));
    if (frame == current_.index) return true;
    std::unique_lock lock(mutex_);
    // Forward within a second and not past the end: take decoded frames in order.
    const bool forward = frame > current_.index && frame - current_.index <= static_cast<int64_t>(frameRate_) + 1;
    // At 29.97 frames per second the limit is 29 + 1 = 30: from frame 10, frame 40 is read through
    // the queue and frame 41 needs a seek.
    if (forward && !ended_) {
        while (true) {
            changed_.wait(lock, [this] { return !queue_.empty(); });
            Item item = std::move(queue_.front());
            queue_.pop_front();
            changed_.notify_all();
            if (item.end) {
                current_.frameCount = item.frameCount;
                // The last picture stays current. Later calls must seek, since waiting on the
                // queue would never end once the worker has stopped filling it.
                ended_ = true;
                return false;
            }
            current_ = std::move(item);
            if (current_.index >= frame) return true;
        }
    }
    Item result = RequestSeek(lock, frame);
    ended_ = false;
    const bool reached = result.reached;
    current_ = std::move(result);
    return reached;
}

}  // namespace Taleweave::Platform
