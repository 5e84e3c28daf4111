#pragma once
// FrameTasks: how the services hand work to the frame loop. `AtEndOfFrame` runs a task at the
// end of the current frame, `After` once the frame clock has advanced by the given seconds.
// Both run on the main thread, never from inside the call that queued them. `Now` is that
// frame clock's reading in seconds. The app binds this to its task runner; ManualFrameTasks
// lets a test decide when frames end.

#include <cstddef>
#include <functional>
#include <vector>

namespace Taleweave::Platform {

class FrameTasks {
public:
    virtual ~FrameTasks() = default;
    virtual void AtEndOfFrame(std::function<void()> task) = 0;
    virtual void After(double seconds, std::function<void()> task) = 0;
    virtual double Now() const = 0;
};

// A test's frame loop: EndFrame runs the end-of-frame tasks queued before it; Advance moves
// the clock on and runs the timed tasks that became due, in order of their due time.
class ManualFrameTasks final : public FrameTasks {
public:
    void AtEndOfFrame(std::function<void()> task) override;
    void After(double seconds, std::function<void()> task) override;

    void EndFrame();
    void Advance(double seconds);
    double Now() const override { return now_; }

private:
    struct Timed {
        double due;
        std::size_t order;
        std::function<void()> task;
    };
    std::vector<std::function<void()>> endOfFrame_;
    std::vector<Timed> timed_;
    double now_ = 0.0;
    std::size_t nextOrder_ = 0;
};

}  // namespace Taleweave::Platform
