/*
 * Checks the two pure calculations behind a video's rectangle, with no player or scene: the mesh
 * built from a size and pivot, and the layout derived from a description and the video's pixel
 * size. Both tests walk a table of inputs and expected results. The layout's size and texture
 * range are what the node later passes to the mesh builder.
 */
#include "player/scene/video/quad_mesh_builder.h"

#include <gtest/gtest.h>

#include "platform/render/mesh.h"
#include "player/scene/video/video_node.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

using Platform::Vector2;
using Platform::Vector3;

TEST(QuadMeshBuilder, CornersFollowPivotAndUvRange) {
    struct Case {
        Vector2 pivot, uvMin, uvMax;
        std::vector<Vector3> positions;
        std::vector<Vector2> uvs;
    };
    // The size is 4 x 2 throughout. In the last case pivot (0.25, 0.75) gives left -0.25 * 4 = -1,
    // bottom -0.75 * 2 = -1.5 and top 0.25 * 2 = 0.5.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {1, 1}, {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {4, 2, 0}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {{0.5f, 0.5f},
         {0, 0},
         {1, 1},
         {{-2, -1, 0}, {2, -1, 0}, {-2, 1, 0}, {2, 1, 0}},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {{0.25f, 0.75f},
         {0, 0.1f},
         {0.9f, 1},
         {{-1, -1.5f, 0}, {3, -1.5f, 0}, {-1, 0.5f, 0}, {3, 0.5f, 0}},
         {{0, 0.1f}, {0.9f, 0.1f}, {0, 1}, {0.9f, 1}}},
    };
    for (const Case& c : cases) {
        const auto mesh = QuadMeshBuilder::CreateQuad(4, 2, c.pivot, c.uvMin, c.uvMax);
        EXPECT_EQ(mesh->Vertices(), c.positions);
        EXPECT_EQ(mesh->UVs(), c.uvs);
        EXPECT_EQ(mesh->Indices(), (std::vector<uint16_t>{0, 2, 1, 2, 3, 1}));
        EXPECT_TRUE(mesh->Colors().empty());
    }
    // A rectangle without area still gets both triangles, so callers need no special case for size
    // 0.
    const auto flat = QuadMeshBuilder::CreateQuad(0, 0, {0, 0}, {0, 0}, {1, 1});
    EXPECT_EQ(flat->Indices().size(), 6u);
}

TEST(VideoNodeLayout, SizeFollowsTheAspectAndOddSidesAreInset) {
    struct Case {
        float x, y, w, h;
        int width, height;
        VideoNode::Quad expected;
    };
    // In the first case the width is 1080 / 1080 * 1920 = 1920, so x becomes 540 - 960 = -420.
    // 1080 leaves 8 when divided by 16 and is inset; 1920 leaves 0 and is not.
    const Case cases[] = {
        // Full canvas height, centred on x 540.
        {540, 0, 0, 1080, 1920, 1080, {-420, 0, 1920, 1080, {0, 1.5f / 1080}, {1, 1}}},
        // Width given, height from the aspect, centred on y 400.
        {0, 400, 640, 0, 1280, 720, {0, 220, 640, 360, {0, 0}, {1, 1}}},
        // Both near zero: nothing visible.
        {10, 10, 0, 0, 1280, 720, {10, 10, 0, 0, {0, 0}, {1, 1}}},
        // 72 x 40: both sides inset.
        {0, 0, 72, 40, 72, 40, {0, 0, 72, 40, {0, 1.5f / 40}, {1 - 1.5f / 72, 1}}},
    };
    for (const Case& c : cases) {
        VideoNode::Description d;
        d.x = c.x, d.y = c.y, d.w = c.w, d.h = c.h;
        const VideoNode::Quad q = VideoNode::Layout(d, c.width, c.height);
        EXPECT_FLOAT_EQ(q.x, c.expected.x);
        EXPECT_FLOAT_EQ(q.y, c.expected.y);
        EXPECT_FLOAT_EQ(q.w, c.expected.w);
        EXPECT_FLOAT_EQ(q.h, c.expected.h);
        EXPECT_EQ(q.uvMin, c.expected.uvMin);
        EXPECT_EQ(q.uvMax, c.expected.uvMax);
    }
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
