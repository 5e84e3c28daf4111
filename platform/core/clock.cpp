/*
 * Reads real time from std::chrono, or manual time from two counters that one mutex guards, so
 * that threads may read while another advances them.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <cmath>

namespace Taleweave::Platform {

int64_t SystemClock::UtcNowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::MonotonicSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int64_t ManualClock::UtcNowMs() const {
    std::lock_guard lock(mutex_);
    return utcMs_;
}

double ManualClock::MonotonicSeconds() const {
    std::lock_guard lock(mutex_);
    return monotonic_;
}

void ManualClock::Advance(double seconds) {
    // Zero, negative, NaN and infinite steps change neither clock, so neither goes back.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    std::lock_guard lock(mutex_);
    monotonic_ += seconds;
    // Rounded at each step: 0.25 s adds 250 ms, 0.0004 s adds none.
    utcMs_ += static_cast<int64_t>(std::llround(seconds * 1000.0));
}

}  // namespace Taleweave::Platform
