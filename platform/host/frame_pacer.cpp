#include "platform/host/frame_pacer.h"

namespace Taleweave::Platform {

void FramePacer::Start(double now) { next_ = now; }

double FramePacer::Wait(double now, double period) {
    if (period <= 0.0) {
        next_ = now;
        return 0.0;
    }
    next_ += period;
    if (next_ < now - period) {
        // More than a frame behind (a stall, a breakpoint, a slow frame): start afresh.
        next_ = now;
    }
    return next_ > now ? next_ - now : 0.0;
}

}  // namespace Taleweave::Platform
