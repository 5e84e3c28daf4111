#include "platform/host/frame_pacer.h"

#include <gtest/gtest.h>

namespace Taleweave::Platform {
namespace {

constexpr double kPeriod = 1.0 / 30.0;

TEST(FramePacer, WaitsOutTheRestOfEachPeriodWithoutDrift) {
    FramePacer pacer;
    pacer.Start(100.0);
    // Frames that take 10 ms wait the remaining 23.3 ms; the schedule stays on the grid.
    double now = 100.0;
    for (int frame = 1; frame <= 90; ++frame) {
        now += 0.010;
        const double wait = pacer.Wait(now, kPeriod);
        EXPECT_NEAR(wait, kPeriod - 0.010, 1e-9) << frame;
        now += wait;
    }
    EXPECT_NEAR(now, 103.0, 1e-9);
}

TEST(FramePacer, ASlowFrameIsMadeUpButAStallRestartsTheSchedule) {
    FramePacer pacer;
    pacer.Start(0.0);
    // A frame 10 ms late: no wait, and the next frame is shortened to get back on the grid.
    EXPECT_EQ(pacer.Wait(kPeriod + 0.010, kPeriod), 0.0);
    EXPECT_NEAR(pacer.Wait(kPeriod + 0.015, kPeriod), 2 * kPeriod - (kPeriod + 0.015), 1e-9);

    // Two seconds without a frame: no burst of frames to catch up, a full period from now.
    pacer.Start(0.0);
    EXPECT_EQ(pacer.Wait(2.0, kPeriod), 0.0);
    EXPECT_NEAR(pacer.Wait(2.001, kPeriod), kPeriod - 0.001, 1e-9);
}

TEST(FramePacer, NoPeriodMeansNoWait) {
    FramePacer pacer;
    pacer.Start(0.0);
    EXPECT_EQ(pacer.Wait(0.001, 0.0), 0.0);
    EXPECT_EQ(pacer.Wait(0.002, -1.0), 0.0);
}

}  // namespace
}  // namespace Taleweave::Platform
