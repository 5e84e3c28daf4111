// Clipping (the clipper itself and the drawn mesh of clipped slots) and the colours of
// two-colour tint handed to drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "player/skeletal/spine/animation_state.h"
#include "player/skeletal/spine/clipper.h"
#include "player/skeletal/spine/skeleton.h"
#include "player/skeletal/spine/skeleton_json.h"
#include "player/skeletal/spine/skeleton_mesh.h"
#include "player/skeletal/spine/testing/fixtures.h"

namespace Taleweave::Player::Spine {
namespace {

// Checks triangle clipping at two levels: the clipper is handed triangles directly, and the
// skeleton mesh is built from documents whose slots are clipped. In both, the output is measured
// by its total area and by where its points lie, so the order of the triangles and the way a
// polygon was split do not matter. The mesh tests share one sequence: a skeleton is posed, the
// mesh is built from it, then its batches, indices and vertex arrays are read. The colour tests
// follow the same sequence and compare the light and dark colours at the vertices.
constexpr float kTolerance = 1e-3f;

// Half the absolute cross product of two sides: (0, 0), (10, 0), (0, 10) gives |10 * 10 - 0 * 0| /
// 2 = 50. Dropping the sign makes the winding irrelevant, and areas summed over overlapping
// triangles count the overlap twice instead of cancelling.
float TriangleArea(float ax, float ay, float bx, float by, float cx, float cy) {
    return std::fabs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / 2.0f;
}

// Whether the point lies inside the polygon (x, y pairs) or on its edge.
bool Inside(const std::vector<float>& polygon, float x, float y) {
    const size_t n = polygon.size() / 2;
    bool in = false;
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = polygon[2 * i], yi = polygon[2 * i + 1];
        const float xj = polygon[2 * j], yj = polygon[2 * j + 1];
        // On the edge, within the tolerance.
        const float length = std::hypot(xj - xi, yj - yi);
        // The projection onto the edge as a fraction of it, 0 at point i and 1 at point j; `off`
        // is the distance from the edge's line. For (5, 0.0005) and the edge between (10, 0) and
        // (0, 0) they are 0.5 and 0.0005, which counts as on the edge.
        const float along = ((x - xi) * (xj - xi) + (y - yi) * (yj - yi)) / (length * length);
        const float off = std::fabs((x - xi) * (yj - yi) - (y - yi) * (xj - xi)) / length;
        // Clipped points mostly land on the outline, where rounding would let the crossing count
        // below go either way, so edges are settled first.
        if (along >= -1e-4f && along <= 1 + 1e-4f && off < kTolerance) return true;
        // Even-odd rule: each edge crossed to the right of the point flips the answer. The first
        // test is false for a horizontal edge, so the division by yj - yi cannot be by zero, and a
        // corner level with the point is counted for only one side of the edge.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

struct Clipped {
    std::vector<ClippedPoint> points;
    std::vector<int> triangles;
    // Since the areas are absolute, pieces that overlapped would make the sum too large and a gap
    // would make it too small. Without triangles the loop does not run and the area is 0.
    float Area() const {
        float area = 0.0f;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const ClippedPoint& a = points[static_cast<size_t>(triangles[i])];
            const ClippedPoint& b = points[static_cast<size_t>(triangles[i + 1])];
            const ClippedPoint& c = points[static_cast<size_t>(triangles[i + 2])];
            area += TriangleArea(a.x, a.y, b.x, b.y, c.x, c.y);
        }
        return area;
    }
};

// The output vectors start empty because ClipTriangle appends to them. The clipper must be active,
// so Begin has to have succeeded first.
Clipped Clip(Clipper& clipper, const float (&triangle)[6]) {
    Clipped out;
    clipper.ClipTriangle(triangle, triangle + 2, triangle + 4, out.points, out.triangles);
    return out;
}

TEST(ClipperTest, ConvexAndConcavePolygons) {
    struct Case {
        const char* label;
        std::vector<float> polygon;
        float triangle[6];
        float area;
    };
    // The square covers 100. The L is 20 x 10 plus 10 x 10 = 300, with its notch at x > 10, y >
    // 10; its inner corner forces a split into several convex pieces.
    const std::vector<float> square = {0, 0, 10, 0, 10, 10, 0, 10};
    const std::vector<float> ell = {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20};
    std::vector<float> clockwise;
    // Walks the points backwards in pairs, keeping x before y; reversing the plain array would
    // swap the coordinates. The loop ends when i reaches 0, before the unsigned index could wrap.
    for (size_t i = ell.size(); i >= 2; i -= 2) clockwise.insert(clockwise.end(), {ell[i - 2], ell[i - 1]});
    // The expected areas are worked out by hand. Half a triangle: of (-10, 0), (10, 0), (-10, 10)
    // only x >= 0 remains, a triangle with sides 10 and 5, so 25. Across the notch: the slanted
    // side is y = 15 - x / 2, passing through the inner corner (10, 10); left of x = 10 lies 10 *
    // 5 / 2 = 25 and right of it, below y = 10, another 25.
    const Case cases[] = {
        {"square, triangle over it", square, {0, 0, 20, 0, 0, 20}, 100},
        {"square, triangle inside", square, {1, 1, 9, 1, 1, 9}, 32},
        {"square, triangle outside", square, {11, 11, 19, 11, 11, 19}, 0},
        {"square, half a triangle", square, {-10, 0, 10, 0, -10, 10}, 25},
        {"L over a large triangle", ell, {-100, -100, 200, -100, -100, 200}, 300},
        {"L clockwise", clockwise, {-100, -100, 200, -100, -100, 200}, 300},
        {"L, triangle in the notch", ell, {12, 12, 18, 12, 12, 18}, 0},
        {"L, triangle across the notch", ell, {0, 15, 20, 15, 20, 5}, 50},
    };
    for (const Case& c : cases) {
        Clipper clipper;
        // An assertion rather than an expectation, because ClipTriangle below may only run on an
        // active clipper.
        ASSERT_TRUE(clipper.Begin(c.polygon.data(), static_cast<int>(c.polygon.size() / 2))) << c.label;
        for (int index = 0; index < clipper.PieceCount(); ++index) {
            const std::vector<float>& piece = clipper.Piece(index);
            // Each piece turns left at every corner.
            const size_t n = piece.size() / 2;
            for (size_t i = 0; i < n; ++i) {
                const size_t j = (i + 1) % n, k = (i + 2) % n;
                // Cross product of the steps from corner i to the next two corners, positive for a
                // left turn: (0, 0), (10, 0), (10, 10) gives 100. Zero is accepted, so a piece may
                // keep a point in the middle of a straight side.
                const float turn = (piece[2 * j] - piece[2 * i]) * (piece[2 * k + 1] - piece[2 * i + 1]) -
                                   (piece[2 * j + 1] - piece[2 * i + 1]) * (piece[2 * k] - piece[2 * i]);
                EXPECT_GE(turn, 0.0f) << c.label;
            }
        }
        const Clipped out = Clip(clipper, c.triangle);
        EXPECT_NEAR(out.Area(), c.area, kTolerance) << c.label;
        for (const ClippedPoint& p : out.points) {
            EXPECT_TRUE(Inside(c.polygon, p.x, p.y)) << c.label << " (" << p.x << ", " << p.y << ")";
            // The weights give the point back from the triangle's corners.
            EXPECT_NEAR(p.w[0] + p.w[1] + p.w[2], 1.0f, 1e-5f) << c.label;
            // The weights are in the order of the triangle's corners. Where the large triangle (0,
            // 0), (20, 0), (0, 20) is cut at (10, 0), they are 0.5, 0.5, 0, and 0.5 * 0 + 0.5 * 20
            // gives x = 10 back.
            EXPECT_NEAR(p.w[0] * c.triangle[0] + p.w[1] * c.triangle[2] + p.w[2] * c.triangle[4], p.x, kTolerance)
                << c.label;
            EXPECT_NEAR(p.w[0] * c.triangle[1] + p.w[1] * c.triangle[3] + p.w[2] * c.triangle[5], p.y, kTolerance)
                << c.label;
        }
    }
}

TEST(ClipperTest, PolygonsWithoutAreaClipNothing) {
    const std::vector<std::vector<float>> refused = {
        {0, 0, 10, 0},                 // two points
        {0, 0, 10, 0, 20, 0},          // one line
        {0, 0, 10, 10, 10, 10, 0, 0},  // repeats on a line
        {0, 0, 10, 10, 10, 0, 0, 10},  // a bow tie: its halves cancel out
    };
    for (const std::vector<float>& polygon : refused) {
        Clipper clipper;
        EXPECT_FALSE(clipper.Begin(polygon.data(), static_cast<int>(polygon.size() / 2))) << polygon.size();
        // A refused polygon must also leave the clipper inactive, since Active() is what permits
        // ClipTriangle.
        EXPECT_FALSE(clipper.Active());
    }
}

class EmblemMeshTest : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture anew for every test, so each one loads the emblem for
    // itself.
    Testing::SkeletonFixture emblem_ = Testing::LoadFixture("emblem");
};

TEST_F(EmblemMeshTest, StripesAreCutToTheWindow) {
    Skeleton skeleton(emblem_.data);
    SkeletonMesh mesh;
    mesh.Build(skeleton);
    EXPECT_EQ(mesh.Problems(), 0u);
    // The stripes, the tinted panel, then everything else.
    ASSERT_EQ(mesh.Batches().size(), 3u);
    // The batches before and after the panel are both untinted, yet stay apart because the panel
    // is drawn between them.
    const SkeletonMesh::Batch& stripes = mesh.Batches()[0];
    EXPECT_FALSE(stripes.tintBlack);
    EXPECT_TRUE(mesh.Batches()[1].tintBlack);
    EXPECT_FALSE(mesh.Batches()[2].tintBlack);

    // The plus (bars 60 wide, 180 long, round (0, 200)) over the square from (-80, 120) to
    // (80, 280): both bars cut to 160, less their crossing: 2 x 60 x 160 - 60 x 60.
    const std::vector<float> window = {30,  110, 30,  170, 90,  170, 90,  230, 30,  230, 30,  290,
                                       -30, 290, -30, 230, -90, 230, -90, 170, -30, 170, -30, 110};
    const std::vector<float> square = {-80, 120, 80, 120, 80, 280, -80, 280};
    float area = 0.0f;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    const auto& p = mesh.Positions();
    const auto& indices = mesh.Indices();
    // The index array is shared by all batches, so only this batch's range is walked.
    for (int i = stripes.indexStart; i + 2 < stripes.indexStart + stripes.indexCount; i += 3) {
        const auto& a = p[indices[static_cast<size_t>(i)]];
        const auto& b = p[indices[static_cast<size_t>(i + 1)]];
        const auto& c = p[indices[static_cast<size_t>(i + 2)]];
        area += TriangleArea(a.x, a.y, b.x, b.y, c.x, c.y);
        for (const auto* v : {&a, &b, &c}) {
            // The plus reaches 10 beyond the square on every side, so a point has to pass both
            // tests: the window limits the bars' width and the square their length.
            EXPECT_TRUE(Inside(window, v->x, v->y) && Inside(square, v->x, v->y)) << v->x << ", " << v->y;
            minX = std::min(minX, v->x);
            maxX = std::max(maxX, v->x);
            minY = std::min(minY, v->y);
            maxY = std::max(maxY, v->y);
        }
    }
    // 19200 - 3600 = 15600. Floats of that size are about 0.001 apart, so the sum gets a wider
    // tolerance than single coordinates do.
    EXPECT_NEAR(area, 2 * 60 * 160 - 60 * 60, 1e-2f);
    EXPECT_NEAR(minX, -80, kTolerance);
    EXPECT_NEAR(maxX, 80, kTolerance);
    EXPECT_NEAR(minY, 120, kTolerance);
    EXPECT_NEAR(maxY, 280, kTolerance);
    // Texture coordinates follow the cut: the region spans u 0..0.5, and v 0.5..1 from the
    // square's bottom to its top, as textures are sampled.
    for (int i = stripes.indexStart; i < stripes.indexStart + stripes.indexCount; ++i) {
        const size_t v = indices[static_cast<size_t>(i)];
        // The centre x = 0 must get u = 80 / 160 * 0.5 = 0.25, and y = 200 must get v = 0.5 + 0.25
        // = 0.75. Coordinates left at the uncut corners' values would not fit this line.
        EXPECT_NEAR(mesh.UVs()[v].x, (p[v].x + 80) / 160 * 0.5f, 1e-5f);
        EXPECT_NEAR(mesh.UVs()[v].y, 0.5f + (p[v].y - 120) / 160 * 0.5f, 1e-5f);
    }

    // The panel comes after the window's end slot: drawn whole.
    const SkeletonMesh::Batch& panel = mesh.Batches()[1];
    // Six indices are two triangles, an uncut quad. Its four vertices lie in a row from the first
    // index on, in the order of `corners`: up the left side, then down the right.
    ASSERT_EQ(panel.indexCount, 6);
    const float corners[4][2] = {{-120, 20}, {-120, 80}, {120, 80}, {120, 20}};
    const size_t first = indices[static_cast<size_t>(panel.indexStart)];
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(p[first + k].x, corners[k][0], kTolerance);
        EXPECT_NEAR(p[first + k].y, corners[k][1], kTolerance);
    }
    // Two arms, the spark and four beads, whole.
    EXPECT_EQ(mesh.Batches()[2].indexCount, 7 * 6);
}

TEST_F(EmblemMeshTest, TintColoursGivenToDrawing) {
    Skeleton skeleton(emblem_.data);
    SkeletonMesh mesh;
    // Rebuilds the mesh from the skeleton's present pose before comparing, so the caller must have
    // applied any animation beforehand.
    auto expectPanel = [&](Platform::Color light, Platform::Color dark, const char* when) {
        mesh.Build(skeleton);
        EXPECT_TRUE(mesh.TintBlack()) << when;
        const SkeletonMesh::Batch& panel = mesh.Batches()[1];
        for (int i = panel.indexStart; i < panel.indexStart + panel.indexCount; ++i) {
            const size_t v = mesh.Indices()[static_cast<size_t>(i)];
            const Platform::Color c = mesh.Colors()[v];
            const Platform::Color d = mesh.DarkColors()[v];
            EXPECT_NEAR(c.r, light.r, 1e-4f) << when;
            EXPECT_NEAR(c.g, light.g, 1e-4f) << when;
            EXPECT_NEAR(c.b, light.b, 1e-4f) << when;
            EXPECT_NEAR(c.a, light.a, 1e-4f) << when;
            EXPECT_NEAR(d.r, dark.r, 1e-4f) << when;
            EXPECT_NEAR(d.g, dark.g, 1e-4f) << when;
            EXPECT_NEAR(d.b, dark.b, 1e-4f) << when;
            EXPECT_NEAR(d.a, dark.a, 1e-4f) << when;  // 0: a page of straight alpha
        }
        // Slots without a dark colour hand black with alpha 0.
        const size_t stripe = mesh.Indices()[0];
        EXPECT_EQ(mesh.DarkColors()[stripe].r + mesh.DarkColors()[stripe].a, 0.0f) << when;
    };
    // One step of an 8-bit channel: 0xcc * u is 204 / 255 = 0.8.
    const float u = 1.0f / 255.0f;
    expectPanel({1.0f, 0xcc * u, 0x33 * u, 1.0f}, {0x1a * u, 0x2a * u, 0x6c * u, 0.0f}, "setup");
    // Half way to 66ffcc and 4a0a2a.
    AnimationState state(emblem_.data);
    state.SetAnimation(0, "idle", true);
    state.Update(1.0f);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    // Light red goes from 0xff to 0x66, so half way it is (1 + 0.4) / 2 = 0.7; green is (0.8 + 1)
    // / 2 = 0.9 and blue (0.2 + 0.8) / 2 = 0.5.
    expectPanel({0x66 * u * 0.5f + 0.5f, (0xcc + 0xff) * u * 0.5f, (0x33 + 0xcc) * u * 0.5f, 1.0f},
                {(0x1a + 0x4a) * u * 0.5f, (0x2a + 0x0a) * u * 0.5f, (0x6c + 0x2a) * u * 0.5f, 0.0f}, "keyed");
}

// The older document form keys both colours as "twoColor"; on a premultiplied page the dark
// colour is premultiplied by the light alpha and marked with alpha 1.
TEST(TwoColorTest, OlderNameAndPremultipliedPages) {
    const auto atlas =
        std::make_shared<Atlas>(Atlas::Parse("p.png\nsize: 4, 4\npma: true\nr\nbounds: 0, 0, 4, 4\n").value());
    const auto data = SkeletonJson::Read(
                          R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}],
            "slots": [{"name": "s", "bone": "root", "attachment": "r", "color": "ffffff80", "dark": "204060"}],
            "skins": {"default": {"s": {"r": {"width": 4, "height": 4}}}},
            "animations": {"a": {"slots": {"s": {"twoColor": [{"light": "ffffff80", "dark": "204060"},
              {"time": 1, "light": "ffffff80", "dark": "6080a0"}]}}}}})",
                          atlas)
                          .value();
    Skeleton skeleton(data);
    AnimationState state(data);
    state.SetAnimation(0, "a", false);
    // Half way between the keys at 0 and 1: dark red (0x20 + 0x60) / 2 = 0x40, green 0x60, blue
    // 0x80. Only colours are compared, so the world transforms are not updated.
    state.Update(0.5f);
    state.Apply(skeleton);
    const Slot& slot = *skeleton.FindSlot("s");
    const float u = 1.0f / 255.0f;
    // The slot keeps the dark colour unmultiplied; the light alpha comes in when the mesh is
    // built.
    EXPECT_NEAR(slot.dark.r, 0x40 * u, 1e-4f);
    EXPECT_NEAR(slot.dark.b, 0x80 * u, 1e-4f);
    SkeletonMesh mesh;
    mesh.Build(skeleton);
    const float alpha = 0x80 * u;
    EXPECT_NEAR(mesh.Colors()[0].r, alpha, 1e-4f);
    // 64 / 255 * 128 / 255 is about 0.126.
    EXPECT_NEAR(mesh.DarkColors()[0].r, 0x40 * u * alpha, 1e-4f);
    EXPECT_NEAR(mesh.DarkColors()[0].g, 0x60 * u * alpha, 1e-4f);
    EXPECT_FLOAT_EQ(mesh.DarkColors()[0].a, 1.0f);
    EXPECT_TRUE(mesh.Batches()[0].tintBlack);
    EXPECT_TRUE(mesh.Batches()[0].premultiplied);
}

// A 40 x 40 square at the origin behind a 10 x 10 window.
std::string WindowSkeleton(const std::string& slots, const std::string& windowKeys) {
    // `windowKeys` is spliced in after the vertices, so it is either empty or begins with a comma.
    // The skin names the slots clip, flat, a and b, and the callers list all four. The square
    // spans -20 to 20 and holds the whole window, so a cut square measures exactly 100; "flat" has
    // its three points on one line.
    return R"({"skeleton": {"spine": "4.1.0"}, "bones": [{"name": "root"}], "slots": [)" + slots + R"(],
        "skins": [{"name": "default", "attachments": {
          "clip": {"clip": {"type": "clipping", "vertexCount": 4, "vertices": [0, 0, 10, 0, 10, 10, 0, 10])" +
           windowKeys + R"(}},
          "flat": {"flat": {"type": "clipping", "vertexCount": 3, "vertices": [0, 0, 5, 0, 10, 0]}},
          "a": {"square": {"width": 40, "height": 40}}, "b": {"square": {"width": 40, "height": 40}}}}],
        "animations": {"shift": {"attachments": {"default": {"clip": {"clip": {"deform": [
          {"vertices": [5, 0, 5, 0, 5, 0, 5, 0]}]}}}}}}})";
}

// A slot of the window skeleton, showing `attachment` or nothing.
std::string WindowSlot(const char* name, const char* attachment) {
    std::string slot = R"({"name": ")" + std::string(name) + R"(", "bone": "root")";
    // An empty name leaves the key out altogether, so the slot exists but shows nothing.
    if (*attachment != 0) slot += R"(, "attachment": ")" + std::string(attachment) + R"(")";
    return slot + "}";
}

TEST(ClippingTest, RangeDeformAndProblems) {
    struct Case {
        const char* label;
        std::vector<std::string> slots;  // in drawing order
        std::string windowKeys;
        float area;  // of everything drawn
        std::uint32_t problems;
    };
    // A square counts 100 when cut and 1600 when whole, and overlapping squares add up. With the
    // end slot "a", b is whole again: 1700. A nested window is reported and the first stays in
    // force, so b still counts 100. A window without area is reported and cuts nothing, leaving
    // 1600.
    const Case cases[] = {
        {"to the end slot",
         {WindowSlot("clip", "clip"), WindowSlot("a", "square"), WindowSlot("b", "square"), WindowSlot("flat", "")},
         R"(, "end": "a")",
         100 + 1600,
         0},
        {"without an end slot: to the end",
         {WindowSlot("clip", "clip"), WindowSlot("a", "square"), WindowSlot("b", "square"), WindowSlot("flat", "")},
         "",
         100 + 100,
         0},
        {"a second window inside the first",
         {WindowSlot("clip", "clip"), WindowSlot("a", "square"), WindowSlot("flat", "flat"), WindowSlot("b", "square")},
         "",
         100 + 100,
         SkeletonMesh::KNestedClipping},
        {"a window without area",
         {WindowSlot("flat", "flat"), WindowSlot("a", "square"), WindowSlot("clip", ""), WindowSlot("b", "")},
         "",
         1600,
         SkeletonMesh::KBadClipPolygon},
    };
    for (const Case& c : cases) {
        std::string slots;
        for (const std::string& slot : c.slots) slots += (slots.empty() ? "" : ", ") + slot;
        Skeleton skeleton(SkeletonJson::Read(WindowSkeleton(slots, c.windowKeys), nullptr).value());
        SkeletonMesh mesh;
        mesh.Build(skeleton);
        EXPECT_EQ(mesh.Problems(), c.problems) << c.label;
        EXPECT_EQ(SkeletonMesh::DescribeProblems(c.problems).empty(), c.problems == 0) << c.label;
        float area = 0.0f;
        const auto& p = mesh.Positions();
        const auto& ix = mesh.Indices();
        for (size_t i = 0; i + 2 < ix.size(); i += 3) {
            area +=
                TriangleArea(p[ix[i]].x, p[ix[i]].y, p[ix[i + 1]].x, p[ix[i + 1]].y, p[ix[i + 2]].x, p[ix[i + 2]].y);
        }
        EXPECT_NEAR(area, c.area, 1e-2f) << c.label;
    }

    // The window's vertices keyed 5 to the right: the cut moves with them, also for a builder
    // that cut with the window where it was.
    const auto data = SkeletonJson::Read(WindowSkeleton(WindowSlot("clip", "clip") + ", " + WindowSlot("a", "square") +
                                                            ", " + WindowSlot("b", "") + ", " + WindowSlot("flat", ""),
                                                        ""),
                                         nullptr)
                          .value();
    Skeleton skeleton(data);
    SkeletonMesh mesh;
    mesh.Build(skeleton);
    // This first build matters: it leaves the builder holding the cut for the old window, which
    // the second build must not reuse.
    EXPECT_NEAR(mesh.LocalBounds().Max().x, 10.0f, kTolerance);
    AnimationState state(data);
    state.SetAnimation(0, "shift", false);
    // The deform key has no time and so stands at 0, which is why no Update is needed. It adds 5
    // to each x, moving the window from 0..10 to 5..15, still within the square.
    state.Apply(skeleton);
    mesh.Build(skeleton);  // the same builder: the moved window is cut anew
    EXPECT_NEAR(mesh.LocalBounds().Min().x, 5.0f, kTolerance);
    EXPECT_NEAR(mesh.LocalBounds().Max().x, 15.0f, kTolerance);
    EXPECT_NEAR(mesh.LocalBounds().Max().y, 10.0f, kTolerance);
}

}  // namespace
}  // namespace Taleweave::Player::Spine
