// The legacy nodes' arithmetic without a renderer: the camera alpha mapping.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/scene/nodes/legacy/camera_alpha_node.h"

namespace Taleweave::Player::Scene2DNodes::Legacy {
namespace {

// MapAlpha is static and needs only a description and a scale, so the whole mapping can be checked
// from a table.
TEST(CameraAlphaMappingTest, ScalesMapLinearlyAndClampAtBothEnds) {
    struct Case {
        float from, alphaFrom, to, alphaTo, scale, alpha;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Columns follow the order of Case: both ends with their alphas, then the scale and the
    // expected alpha. In the first reversed row, (1.5 - 2) / (1 - 2) = 0.5, which gives alpha 0.5.
    // Infinite scales give infinite fractions and clamp to the nearer end's alpha, while NaN takes
    // the first alpha whether or not the ends are equal.
    const Case cases[] = {
        {1, 1, 2, 0, 1.5f, 0.5f},
        {1, 1, 2, 0, 0.8f, 1.0f},
        {1, 1, 2, 0, 2.5f, 0.0f},
        {1, 1, 2, 0, 1.0f, 1.0f},
        {1, 1, 2, 0, 2.0f, 0.0f},
        // reversed ends
        {2, 0, 1, 1, 1.5f, 0.5f},
        {2, 0, 1, 1, 3.0f, 0.0f},
        {2, 0, 1, 1, 0.5f, 1.0f},
        // equal ends: a step, never a NaN
        {1, 0.2f, 1, 0.8f, 0.5f, 0.2f},
        {1, 0.2f, 1, 0.8f, 1.0f, 0.8f},
        {1, 0.2f, 1, 0.8f, 1.5f, 0.8f},
        {0, 0, 0, 0, 1.0f, 0.0f},
        // scales that are no number or endless
        {1, 0.3f, 2, 0.9f, nan, 0.3f},
        {1, 0.3f, 1, 0.9f, nan, 0.3f},
        {1, 0.3f, 2, 0.9f, inf, 0.9f},
        {1, 0.3f, 2, 0.9f, -inf, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " at " << c.scale);
        CameraAlphaNode::Description d;
        d.scaleFrom = c.from;
        d.scaleAlphaFrom = c.alphaFrom;
        d.scaleTo = c.to;
        d.scaleAlphaTo = c.alphaTo;
        const float alpha = CameraAlphaNode::MapAlpha(d, c.scale);
        // Checked separately so that a NaN result is reported as such.
        EXPECT_FALSE(std::isnan(alpha));
        EXPECT_FLOAT_EQ(alpha, c.alpha);
    }
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes::Legacy
