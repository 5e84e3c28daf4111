#include "platform/core/dispatcher.h"

#include <exception>

namespace Taleweave::Platform {

bool MainThreadDispatcher::Post(Callback callback) {
    if (!callback) return false;
    std::lock_guard lock(mutex_);
    if (shutDown_) return false;
    queue_.push_back(std::move(callback));
    return true;
}

void MainThreadDispatcher::Drain(const std::function<void(const std::string&)>& onError) {
    std::vector<Callback> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    // Run outside the lock: a callback may post again (it runs at the next drain).
    for (auto& callback : batch) {
        if (IsShutDown()) return;
        try {
            callback();
        } catch (const std::exception& e) {
            if (onError) onError(e.what());
        } catch (...) {
            if (onError) onError("unknown exception");
        }
    }
}

void MainThreadDispatcher::Shutdown() {
    std::vector<Callback> dropped;
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
        dropped.swap(queue_);
    }
    // `dropped` is destroyed here, outside the lock, in case a capture posts on destruction.
}

bool MainThreadDispatcher::IsShutDown() const {
    std::lock_guard lock(mutex_);
    return shutDown_;
}

size_t MainThreadDispatcher::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace Taleweave::Platform
