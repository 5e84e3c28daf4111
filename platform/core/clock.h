#pragma once
// Clock: the wall clock (UTC since the Unix epoch) and a monotonic clock, injectable so that
// tests can set the time. SystemClock reads the real clocks; ManualClock is set by hand.

#include <cstdint>
#include <mutex>

namespace Taleweave::Platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t UtcNowMs() const = 0;
    // Seconds on a clock that never goes back; its origin is arbitrary.
    virtual double MonotonicSeconds() const = 0;

    // Whole seconds since the epoch, truncated toward zero.
    int64_t UtcNowSeconds() const { return UtcNowMs() / 1000; }
};

class SystemClock final : public Clock {
public:
    int64_t UtcNowMs() const override;
    double MonotonicSeconds() const override;
};

// A clock for tests: starts at the given UTC time; Advance moves both clocks forward.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t utcMs = 1'700'000'000'000) : utcMs_(utcMs) {}
    int64_t UtcNowMs() const override;
    double MonotonicSeconds() const override;
    void Advance(double seconds);

private:
    mutable std::mutex mutex_;
    int64_t utcMs_;
    double monotonic_ = 0.0;
};

}  // namespace Taleweave::Platform
