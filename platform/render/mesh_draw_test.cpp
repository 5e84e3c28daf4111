// Meshes with sub-meshes, immediate draws with their property blocks, and uniform arrays.
#include "platform/render/testing/render_test_support.h"

namespace Taleweave::Platform {
namespace {

using Testing::PixelNear;
using Testing::Rgba;

class MeshDrawTest : public Testing::RenderTest {};

// Quads side by side, one unit wide and `height` high, quad k at x = k; the z of each vertex
// is its quad's number (the slot the array shaders below read).
std::shared_ptr<Mesh> QuadRow(int count, float height, bool slotInZ) {
    auto mesh = std::make_shared<Mesh>();
    std::vector<Vector3> positions;
    std::vector<uint16_t> indices;
    for (int k = 0; k < count; ++k) {
        const auto x = static_cast<float>(k);
        const float z = slotInZ ? static_cast<float>(k) : 0.0f;
        // Corners are in the order bottom left, bottom right, top left, top right, which gives the
        // offsets v to v + 3 used below.
        positions.insert(positions.end(), {{x, 0, z}, {x + 1, 0, z}, {x, height, z}, {x + 1, height, z}});
        const auto v = static_cast<uint16_t>(k * 4);
        // Two triangles, six indices per quad: quad 1 has v = 4 and adds 4, 6, 5 and 6, 7, 5.
        indices.insert(indices.end(),
                       {v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                        static_cast<uint16_t>(v + 3), static_cast<uint16_t>(v + 1)});
    }
    // Positions go in first because SetIndices computes the bounds from them.
    mesh->SetVertices(std::move(positions));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

std::shared_ptr<Material> ColorMaterial(Color color) {
    auto m = std::make_shared<Material>(Shader::Find("Taleweave/Color"));
    m->SetMainColor(color);
    return m;
}

TEST_F(MeshDrawTest, SubMeshesDrawWithTheirOwnMaterials) {
    auto target = Target(4, 2);
    auto camera = PixelCamera(target);
    auto mesh = QuadRow(4, 2, false);
    // Split the one index list: quads 0-1 in sub-mesh 0, quads 2-3 in sub-mesh 1.
    std::vector<uint16_t> all = mesh->Indices();
    // Sub-mesh 0 held all 24 indices and shrinks to the first 12, which is why the full list was
    // copied beforehand. The next call finds no sub-mesh 1, creates it at index 12 and appends the
    // rest.
    mesh->SetIndices(std::vector<uint16_t>(all.begin(), all.begin() + 12), 0);
    mesh->SetIndices(std::vector<uint16_t>(all.begin() + 12, all.end()), 1);
    ASSERT_EQ(mesh->SubMeshCount(), 2);
    EXPECT_EQ(mesh->GetSubMesh(1).indexStart, 12);
    EXPECT_EQ(mesh->GetBounds(), Bounds::FromMinMax({0, 0, 0}, {4, 2, 0}));

    MeshRenderer renderer;
    renderer.SetMesh(mesh);
    // Materials pair with sub-meshes by position. Pixel 1 lies in quad 1 and turns red, pixel 2
    // lies in quad 2 and turns blue.
    renderer.SetSharedMaterials({ColorMaterial({1, 0, 0, 1}), ColorMaterial({0, 0, 1, 1})});
    ASSERT_TRUE(camera->Render());
    PixelImage image = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(image, 1, 0, {255, 0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(image, 2, 1, {0, 0, 255, 255}, 0));

    // A shorter range draws less; moving the mesh moves the picture.
    mesh->SetSubMesh(1, {12, 6});
    renderer.SetLocalToWorld(Matrix4x4::Translation({0, 0, 0}));
    ASSERT_TRUE(camera->Render());
    image = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(image, 2, 1, {0, 0, 255, 255}, 0));
    EXPECT_TRUE(PixelNear(image, 3, 1, {0, 0, 0, 0}, 0));

    // Once uploaded without a CPU copy the data is fixed, but ranges may still change.
    ASSERT_TRUE(mesh->UploadMeshData(true));
    EXPECT_FALSE(mesh->SetVertices({}));
    // Widens the range back to 12 indices. Quad 3 reappears, which shows that its indices stayed
    // in the GL buffer all along.
    EXPECT_TRUE(mesh->SetSubMesh(1, {12, 12}));
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 3, 1, {0, 0, 255, 255}, 0));
}

TEST_F(MeshDrawTest, AMeshWithAnIndexPastItsVerticesIsNotDrawn) {
    auto target = Target(2, 2);
    auto camera = PixelCamera(target);
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    // The first triangle is valid, but 60000 is far beyond the three vertices. The check covers
    // the whole index list, so neither triangle is drawn.
    mesh->SetIndices({0, 2, 1, 2, 60000, 1});
    MeshRenderer renderer;
    renderer.SetMesh(mesh);
    renderer.SetSharedMaterial(ColorMaterial(Color::White()));
    Device().ResetStats();
    // Skipping the mesh does not count as a failed render; the draw counter and the untouched
    // pixel show that it was left out.
    ASSERT_TRUE(camera->Render());
    EXPECT_EQ(Device().Stats().meshDraws, 0);
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 0, 1, {0, 0, 0, 0}, 0));
}

// Queues four draws of one quad, each moved one pixel further right, so every pixel column reports
// on one call.
TEST_F(MeshDrawTest, ImmediateDrawsKeepThePropertiesOfTheirCallForOneFrame) {
    auto target = Target(4, 2);
    auto camera = PixelCamera(target);
    auto mesh = QuadRow(1, 2, false);
    auto material = ColorMaterial(Color::White());
    MaterialPropertyBlock block;
    block.SetColor("_Color", {1, 0, 0, 1});
    Device().DrawMesh(mesh, Matrix4x4::Translation({0, 0, 0}), material, 0, nullptr, 0, &block);
    // The same block object is reused on purpose. Pixel 0 must stay red, so the values have to be
    // taken at the time of the call.
    block.SetColor("_Color", {0, 1, 0, 1});  // after the call: does not reach the first draw
    Device().DrawMesh(mesh, Matrix4x4::Translation({1, 0, 0}), material, 0, nullptr, 0, &block);
    Device().DrawMesh(mesh, Matrix4x4::Translation({2, 0, 0}), material, 5, nullptr, 0, nullptr);  // layer 5
    // This camera is never rendered, so the draw restricted to it must not appear in the other
    // camera's picture.
    Camera other;
    Device().DrawMesh(mesh, Matrix4x4::Translation({3, 0, 0}), material, 0, &other, 0, nullptr);  // another camera's
    // Clears bit 5 and leaves the other layers visible, which hides the third draw. The mask is
    // set after the draws were queued, so it has to take effect at render time.
    camera->SetCullingMask(~(1u << 5));

    ASSERT_TRUE(camera->Render());
    PixelImage image = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(image, 0, 1, {255, 0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(image, 1, 1, {0, 255, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(image, 2, 1, {0, 0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(image, 3, 1, {0, 0, 0, 0}, 0));
    // Every render of the frame draws them again; the frame's end drops them.
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 0, 1, {255, 0, 0, 255}, 0));
    Device().EndFrame();
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 0, 1, {0, 0, 0, 0}, 0));
}

// A shader whose quads take their colour from a large uniform array by slot (vertex z).
ShaderDefinition ArrayShader(const std::string& name, bool block) {
    ShaderDefinition d;
    d.name = name;
    // The block form holds 170 vectors, 170 * 16 = 2720 bytes in std140 layout. The plain form has
    // just the 8 slots that the test's quads read.
    const std::string declaration =
        block ? "layout(std140) uniform Slots { vec4 _Slots[170]; };\n" : "uniform vec4 _Slots[8];\n";
    // Adding 0.5 before the cast rounds to the nearest slot, so a z slightly below 3 still selects
    // slot 3. The position is then built with z = 0, which keeps the slot number from acting as
    // depth.
    d.vertexSource = declaration + R"(
out vec4 v_color;
void main() {
    int slot = int(tw_Position.z + 0.5);
    v_color = _Slots[slot];
    gl_Position = tw_MatrixVP * (tw_MatrixM * vec4(tw_Position.xy, 0.0, 1.0));
}
)";
    d.fragmentSource = "in vec4 v_color;\nout vec4 fragColor;\nvoid main() { fragColor = v_color; }\n";
    d.properties.push_back({"_Slots", ShaderPropertyType::VectorArray, {}, "white"});
    // Without blending the slot colour reaches the target unchanged, which allows exact
    // comparison.
    d.state.blend = false;
    return d;
}

TEST_F(MeshDrawTest, VectorArraysReachUniformBlocksAndPlainUniformArrays) {
    // The registry refuses a name it already has, so a static initialiser registers both shaders
    // once even if the test runs repeatedly in one process.
    static const bool kRegistered = [] {
        return ShaderRegistry::Register(ArrayShader("Test/ArrayBlock", true)) &&
               ShaderRegistry::Register(ArrayShader("Test/ArrayPlain", false));
    }();
    ASSERT_TRUE(kRegistered);
    auto target = Target(8, 1);
    auto camera = PixelCamera(target);
    auto mesh = QuadRow(8, 1, true);
    // Must follow QuadRow, whose SetIndices call would overwrite these bounds with computed ones.
    mesh->SetBounds({{4, 0.5f, 0}, {5000, 5000, 5000}});

    std::vector<Vector4> slots(170);
    for (size_t i = 0; i < slots.size(); ++i) {
        // The colours cycle through red, green and blue by slot: slot 7 has 7 % 3 = 1 and is
        // green. Neighbouring quads thus always differ, and an array shifted by one slot would
        // show.
        slots[i] = {static_cast<float>(i % 3 == 0), static_cast<float>(i % 3 == 1), static_cast<float>(i % 3 == 2), 1};
    }
    for (const char* name : {"Test/ArrayBlock", "Test/ArrayPlain"}) {
        SCOPED_TRACE(name);
        auto material = std::make_shared<Material>(Shader::Find(name));
        MaterialPropertyBlock block;
        block.SetVectorArray("_Slots", slots);
        Device().DrawMesh(mesh, Matrix4x4::Identity(), material, 0, nullptr, 0, &block);
        // The next call's arrays must not leak into the first draw.
        block.SetVectorArray("_Slots", std::vector<Vector4>(170, Vector4{1, 1, 1, 1}));
        ASSERT_TRUE(camera->Render());
        // Drops the queued draw so that the second shader's pass starts without it. The picture is
        // already in the target and can be read afterwards.
        Device().EndFrame();
        const PixelImage image = Device().ReadPixels(target.get());
        for (int x = 0; x < 8; ++x) {
            const Rgba expected{x % 3 == 0 ? 255 : 0, x % 3 == 1 ? 255 : 0, x % 3 == 2 ? 255 : 0, 255};
            EXPECT_TRUE(PixelNear(image, x, 0, expected, 0)) << x;
        }
    }
}

TEST_F(MeshDrawTest, ShadersThatDoNotCompileAreReportedOnceAndDrawNothing) {
    // Registration must succeed although the shader is faulty: the error appears only when the
    // shader is used for drawing.
    static const bool kRegistered = [] {
        ShaderDefinition d;
        d.name = "Test/Broken";
        d.vertexSource = "void main() { gl_Position = vec4(tw_Position, 1.0); }\n";
        // The undeclared name breaks the fragment stage alone, so the expected message can name
        // that stage.
        d.fragmentSource = "out vec4 c;\nvoid main() { c = undefined_thing; }\n";
        return ShaderRegistry::Register(std::move(d));
    }();
    ASSERT_TRUE(kRegistered);
    auto target = Target(2, 2);
    auto camera = PixelCamera(target);
    MeshRenderer renderer;
    renderer.SetMesh(QuadRow(2, 2, false));
    renderer.SetSharedMaterial(std::make_shared<Material>(Shader::Find("Test/Broken")));
    ASSERT_TRUE(camera->Render());
    // The second render meets the same broken shader again and must not add another message.
    ASSERT_TRUE(camera->Render());
    EXPECT_EQ(logSink_->Count(LogLevel::Error, "cannot compile the fragment stage of shader \"Test/Broken\""), 1u);
    logSink_->Clear();
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 0, 0, {0, 0, 0, 0}, 0));
}

}  // namespace
}  // namespace Taleweave::Platform
