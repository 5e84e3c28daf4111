#pragma once
// FramePacer: keeps a window's frames on a fixed period. After each frame it says how long to
// wait before the next one starts; a frame that runs late moves the schedule instead of
// bringing a burst of catch-up frames.

namespace Taleweave::Platform {

class FramePacer {
public:
    // The schedule starts at `now` (seconds on any steady clock).
    void Start(double now);
    // Seconds to wait from `now` until the next frame starts, never negative. `period` is
    // the frame time in seconds; 0 or less means no pacing.
    double Wait(double now, double period);

private:
    double next_ = 0.0;
};

}  // namespace Taleweave::Platform
