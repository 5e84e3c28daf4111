/*
 * Runs queued work only when a test calls EndFrame or Advance, on a clock that starts at zero and
 * never goes back.
 */
#include "platform/services/frame_tasks.h"

#include <algorithm>
#include <utility>

namespace Taleweave::Platform {

void ManualFrameTasks::AtEndOfFrame(std::function<void()> task) { endOfFrame_.push_back(std::move(task)); }

void ManualFrameTasks::After(double seconds, std::function<void()> task) {
    timed_.push_back({now_ + std::max(0.0, seconds), nextOrder_++, std::move(task)});
}

void ManualFrameTasks::EndFrame() {
    // Emptied first, so a task queued by a running task waits for the next EndFrame.
    auto tasks = std::exchange(endOfFrame_, {});
    for (auto& task : tasks) {
        if (task) task();
    }
}

void ManualFrameTasks::Advance(double seconds) {
    now_ += std::max(0.0, seconds);
    for (;;) {
        auto due = std::min_element(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (due == timed_.end() || due->due > now_) break;
        auto task = std::move(due->task);
        // Erased before it runs, because the task may call After and so invalidate the iterator.
        timed_.erase(due);
        if (task) task();
    }
}

}  // namespace Taleweave::Platform
