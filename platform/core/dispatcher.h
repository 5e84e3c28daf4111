#pragma once
// MainThreadDispatcher: worker threads post callbacks; the frame loop runs them on the main
// thread. Callbacks posted while a drain runs wait for the next drain. After Shutdown, posts
// are dropped silently. Workers keep it alive with a shared_ptr (World::DispatcherPtr()).

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Taleweave::Platform {

class MainThreadDispatcher {
public:
    using Callback = std::function<void()>;

    // Thread-safe. Returns false (and drops the callback) after Shutdown.
    bool Post(Callback callback);
    // Main thread: runs the callbacks queued before this call, in posting order. An
    // exception from a callback goes to `onError` (or is dropped) and the drain goes on.
    void Drain(const std::function<void(const std::string&)>& onError = {});
    // Drops queued callbacks and refuses new ones.
    void Shutdown();
    bool IsShutDown() const;
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<Callback> queue_;
    bool shutDown_ = false;
};

}  // namespace Taleweave::Platform
