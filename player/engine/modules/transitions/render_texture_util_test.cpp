/*
 * Checks the sizing rules against a table of requests, and what Create and Release do when no
 * render device exists. PlanFor takes the limits as an argument, so the table can describe devices
 * that are not there.
 */
#include "player/engine/modules/transitions/render_texture_util.h"

#include <gtest/gtest.h>

namespace Taleweave::Player {
namespace {

using Format = Platform::RenderTextureFormat;
using Limits = RenderTextureUtil::DeviceLimits;
using Plan = RenderTextureUtil::Plan;

// The rows are filled by position, so reordering these fields means reordering every row.
struct SizingCase {
    const char* what;
    int width, height;
    bool compact, keepFullQuality, withAlpha;
    Limits limits;
    Plan expected;
};

TEST(RenderTextureUtil, SizesAndFormatsFollowTheDevice) {
    // The values are maximum side, memory in MB, then RGB565 and ARGB4444 support. Against the
    // limit of 1900 MB, 3000 counts as ample and 1500 as low.
    const Limits big{4096, 3000, true, true};
    const Limits small{4096, 1500, true, true};
    const Limits no16{4096, 1500, false, false};
    // Ample memory with a small maximum makes the device's own cap decide: 1000 x 250 becomes 512
    // x 128.
    const Limits tiny{512, 3000, true, true};
    const SizingCase cases[] = {
        {"landscape capped at 2048, compact", 2400, 1080, true, false, false, big, {2048, 921, Format::Rgb565}},
        {"portrait on a low-memory device", 1080, 2400, false, false, true, small, {460, 1024, Format::Argb4444}},
        {"full quality kept on low memory", 800, 600, false, true, false, small, {800, 600, Format::Default}},
        {"square: the width >= height branch", 3000, 3000, false, false, false, big, {2048, 2048, Format::Default}},
        {"low memory, square", 1500, 1500, false, false, false, small, {1024, 1024, Format::Rgb565}},
        {"fits: unchanged, full memory", 1280, 720, false, false, true, big, {1280, 720, Format::Default}},
        {"compact with alpha", 640, 480, true, true, true, big, {640, 480, Format::Argb4444}},
        {"16-bit not renderable: default stays", 640, 480, true, false, false, no16, {640, 480, Format::Default}},
        {"device maximum below 2048", 1000, 250, false, false, false, tiny, {512, 128, Format::Default}},
        {"huge request does not overflow",
         2000000000,
         1000000000,
         false,
         false,
         false,
         big,
         {2048, 1024, Format::Default}},
    };
    for (const SizingCase& c : cases) {
        // Puts the row's description into any failure message; the EXPECT checks let the remaining
        // rows run.
        SCOPED_TRACE(c.what);
        const Plan got =
            RenderTextureUtil::PlanFor(c.width, c.height, c.compact, c.keepFullQuality, c.withAlpha, c.limits);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.format, c.expected.format);
    }
}

TEST(RenderTextureUtil, WithoutADeviceNothingIsTakenAndReleaseIgnoresNone) {
    // Relies on no render device being current in the test process; Create then returns before
    // asking any pool.
    EXPECT_EQ(RenderTextureUtil::Create(64, 64, true, false, false), nullptr);
    RenderTextureUtil::Release(nullptr);
}

}  // namespace
}  // namespace Taleweave::Player
