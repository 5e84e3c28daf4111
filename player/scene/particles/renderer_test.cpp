/*
 * Drives the particle renderers and ParticleWorld through their public calls and checks what comes
 * out: submitted draws, mesh arrays, material state and scene object values. The shader-uniform
 * tests swap in a recording draw sink, so each group can be inspected after its buffers have been
 * reused; the mesh-updating and debug-point tests read the renderers' arrays directly. One fixture
 * supplies the world, the emitter record and a list builder, and the world tests extend it with a
 * parent layer and a small JSON bundle. Init has to come before any update that is expected to
 * draw.
 */
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/world.h"
#include "player/particles/record_json.h"
#include "player/particles/testing/particle_fixtures.h"
#include "player/particles/testing/scripted_random.h"
#include "player/scene/particles/mesh_update_renderer.h"
#include "player/scene/particles/particle_world.h"
#include "player/scene/particles/shader_uniform_renderer.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player::Particles {
namespace {

using Platform::Color;
using Platform::kHalfPiF;
using Platform::Vector2;
using Platform::Vector3;
using Platform::Vector4;

// Every draw as it was submitted: the mesh, the matrix, the index count of sub-mesh 0 at that
// moment and a copy of the three arrays.
class RecordingSink final : public IParticleDrawSink {
public:
    struct Draw {
        // Compared by address only, to tell the full mesh from the partial one; the record does
        // not keep the mesh alive.
        const Platform::Mesh* mesh = nullptr;
        Platform::Matrix4x4 matrix;
        int layer = 0;
        // Stored as a number because the partial mesh is one object whose sub-mesh range is
        // rewritten for each leftover group; reading it later through the pointer would give the
        // newest count for older draws too.
        int indexCount = 0;
        // Copies are needed because the renderer refills the same three buffers for the next
        // group, so references would all end up showing the last one.
        std::vector<Vector4> a, b, c;
    };
    void DrawMesh(const std::shared_ptr<Platform::Mesh>& mesh, const Platform::Matrix4x4& matrix,
                  const std::shared_ptr<Platform::Material>&, int layer, int submesh,
                  const Platform::MaterialPropertyBlock& properties) override {
        Draw d;
        d.mesh = mesh.get();
        d.matrix = matrix;
        d.layer = layer;
        d.indexCount = mesh->GetSubMesh(submesh).indexCount;
        // A property that was not set gives an empty vector, so a size check fails cleanly where
        // an index would read out of bounds.
        const auto array = [&](const char* name) {
            const auto* entry = properties.Sheet().Find(Platform::ShaderPropertyId(name));
            return entry ? std::get<std::vector<Vector4>>(entry->value) : std::vector<Vector4>{};
        };
        d.a = array("_BufferA");
        d.b = array("_BufferB");
        d.c = array("_BufferC");
        draws.push_back(std::move(d));
    }
    std::vector<Draw> draws;
};

// The world is declared first because object is created inside it during member initialisation.
// The record must outlive the particles, which go on reading their settings from it.
struct RendererTest : ::testing::Test {
    Platform::World world;
    Testing::ScriptedRandom random;
    BundleData::Emitter record = Testing::EmitterRecord(1.0f);
    SceneTransform& object = SceneTransform::Create(world, "particles", nullptr);

    // Particle i sits at x = i, so the first particle of a draw can be recognised from its centre.
    // Scale and colour are fixed at one to keep the expected numbers independent of what the
    // constructor chose.
    ParticleList Particles(std::size_t count, std::shared_ptr<const IParticleVisual> visual = Testing::SquareVisual()) {
        ParticleList list;
        for (std::size_t i = 0; i < count; ++i) {
            Particle p(record, visual, random);
            p.position = {static_cast<float>(i), 0.0f};
            p.scale = {1.0f, 1.0f};
            p.color = {1, 1, 1, 1};
            list.push_back(std::move(p));
        }
        return list;
    }
};

// Covers both sides of the group boundary: 170 particles make one full draw and no empty leftover,
// while 171 make a full draw plus a partial one of 6 indices. The second group's z is 5 - 0.001,
// and the test computes it with the same float subtraction as the renderer so that exact equality
// holds.
TEST_F(RendererTest, GroupsOf170AreDrawnEachLowerInZ) {
    object.SetLocalPosition({10.0f, 20.0f, 5.0f});
    object.SetRenderLayer(7);
    auto& renderer = object.GetObject().AddComponent<ShaderUniformRendrer>();
    RecordingSink sink;
    // The renderer keeps just the address, so the sink has to stay alive for as long as updates
    // are made.
    renderer.SetDrawSink(&sink);
    renderer.Init(nullptr);
    const Platform::Mesh* full = renderer.FullMesh().get();
    const Platform::Mesh* partial = renderer.PartialMesh().get();

    struct Case {
        std::size_t count;
        std::vector<const Platform::Mesh*> meshes;
        std::vector<int> indexCounts;
        std::vector<float> z;
    };
    const std::vector<Case> cases{
        {0, {}, {}, {}},
        {1, {partial}, {6}, {5.0f}},
        {170, {full}, {1020}, {5.0f}},
        {171, {full, partial}, {1020, 6}, {5.0f, 5.0f - 0.001f}},
        {340, {full, full}, {1020, 1020}, {5.0f, 5.0f - 0.001f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The same renderer serves all cases, so the records are cleared while its buffers and its
        // partial mesh carry over from the case before.
        sink.draws.clear();
        renderer.UpdateParticles(Particles(c.count));
        ASSERT_EQ(sink.draws.size(), c.meshes.size());
        for (std::size_t i = 0; i < sink.draws.size(); ++i) {
            const auto& d = sink.draws[i];
            EXPECT_EQ(d.mesh, c.meshes[i]);
            EXPECT_EQ(d.indexCount, c.indexCounts[i]);
            EXPECT_EQ(d.matrix.At(2, 3), c.z[i]);
            EXPECT_EQ(d.matrix.At(0, 3), 10.0f);
            EXPECT_EQ(d.layer, 7);
            // Each draw keeps its own arrays: slot 0 holds the group's first particle.
            ASSERT_EQ(d.a.size(), 170u);
            EXPECT_EQ(d.a[0].z, static_cast<float>(170 * i));
        }
    }
    EXPECT_EQ(renderer.FullMesh()->GetSubMesh(0).indexCount, 1020);  // never cut down
}

// 170 slots give 170 * 4 = 680 vertices and 170 * 6 = 1020 indices. Vertex 4 * 169 + 2 is the
// third corner of the last slot, and its z is the slot number 169.
TEST_F(RendererTest, TheStaticMeshHasOneQuadPerSlot) {
    auto& renderer = object.GetObject().AddComponent<ShaderUniformRendrer>();
    renderer.Init(nullptr);
    const Platform::Mesh& mesh = *renderer.FullMesh();
    ASSERT_EQ(mesh.Vertices().size(), 680u);
    ASSERT_EQ(mesh.Indices().size(), 1020u);
    EXPECT_EQ(mesh.Vertices()[4 * 169 + 2], (Vector3{1, -1, 169}));
    EXPECT_EQ(mesh.UVs()[4 * 169 + 2], (Vector2{1, 0}));
    // Slot 2 owns indices 12 to 17 and starts at vertex 4 * 2 = 8.
    const std::vector<std::uint16_t> slot2(mesh.Indices().begin() + 12, mesh.Indices().begin() + 18);
    EXPECT_EQ(slot2, (std::vector<std::uint16_t>{8, 9, 10, 10, 11, 8}));
    EXPECT_EQ(mesh.GetBounds().extents, (Vector3{5000, 5000, 5000}));
}

// With the quad (32, 16, 32, 16) and scale (2, 3), the half extents become 64 by 48 and so does
// the centre offset. Red 0.5 rounds from 127.5 to 128, green 1.5 clamps to 255 and blue -1 to 0,
// while alpha 1.5 passes through unclamped.
TEST_F(RendererTest, SlotsCarrySizeCentreFrameAngleWeightAndColour) {
    auto& renderer = object.GetObject().AddComponent<ShaderUniformRendrer>();
    RecordingSink sink;
    renderer.SetDrawSink(&sink);
    renderer.Init(nullptr);
    AtlasData::Frame frame = Testing::SquareFrame();
    frame.frame = {10, 20, 64, 32};
    frame.spriteSourceSize = {0, 0, 64, 32};
    auto upright = std::make_shared<SpriteVisual>(frame, Vector2{0.0f, 0.0f});  // quad (32, 16, 32, 16)
    frame.rotated = true;
    auto turned = std::make_shared<SpriteVisual>(frame, Vector2{0.0f, 0.0f});
    ParticleList list = Particles(1, upright);
    ParticleList more = Particles(1, turned);
    list.push_back(std::move(more.front()));
    for (Particle& p : list) {
        p.position = {100, 200};
        p.scale = {2, 3};
        p.rotation = kHalfPiF;
        p.color = {0.5f, 1.5f, -1.0f, 1.5f};
    }
    record.particleSettings->blendMode = 1;  // read through the particles' settings
    renderer.UpdateParticles(list);
    ASSERT_EQ(sink.draws.size(), 1u);
    const auto& d = sink.draws[0];
    // Offset (64, 48) turned a quarter turn: (-48, 64).
    EXPECT_NEAR(d.a[0].z, 100.0f - 48.0f, 1e-4f);
    EXPECT_NEAR(d.a[0].w, 200.0f + 64.0f, 1e-4f);
    EXPECT_EQ(d.a[0].x, 64.0f);
    EXPECT_EQ(d.a[0].y, 48.0f);
    EXPECT_EQ(d.b[0], (Vector4{64, 32, 10, 20}));
    EXPECT_EQ(d.c[0], (Vector4{kHalfPiF, 0.0f, 128.0f + 256.0f * 255.0f, 1.5f}));
    // The stored-turned frame swaps its half extents and turns a quarter further; the centre is
    // turned by the particle's angle alone.
    EXPECT_EQ(d.a[1].x, 48.0f);
    EXPECT_EQ(d.a[1].y, 64.0f);
    EXPECT_EQ(d.a[1].z, d.a[0].z);
    EXPECT_EQ(d.c[1].x, kHalfPiF + 1.5707964f);
    // Changing the shared record is enough: the existing particles report the new blend weight at
    // the next update, 1 where it was 0.
    record.particleSettings->blendMode = 0;
    sink.draws.clear();
    renderer.UpdateParticles(list);
    EXPECT_EQ(sink.draws[0].c[0].y, 1.0f);
}

// White packs to 255 + 256 * 255 + 65536 * 255 = 16777215, the largest value here and still exact
// in a float. The ties go both ways: 1.5 rounds up to 2 and 2.5 rounds down to 2. Not-a-number
// ends as 0.
TEST(PackColor, RoundsHalfToEvenAndClamps) {
    struct Case {
        Color color;
        float packed;
    };
    const std::vector<Case> cases{
        {{1, 1, 1, 1}, 16777215.0f},      {{1, 0, 0, 1}, 255.0f},           {{0, 0, 1, 1}, 16711680.0f},
        {{0.5f, 0, 0, 1}, 128.0f},        {{2, -1, 0, 1}, 255.0f},          {{NAN, 0, 0, 1}, 0.0f},
        {{1.5f / 255.0f, 0, 0, 1}, 2.0f}, {{2.5f / 255.0f, 0, 0, 1}, 2.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(ShaderUniformRendrer::PackColor(c.color), c.packed) << c.color.r;
}

// The order of calls matters, since the keyword is never switched off again: the value inside the
// tolerance has to be tried before the one outside it.
TEST_F(RendererTest, SaturationTurnsTheKeywordOnForGood) {
    auto& renderer = object.GetObject().AddComponent<ShaderUniformRendrer>();
    renderer.SetColor({1, 0, 0, 1}, 0.0f);  // before Init: nothing, no error
    renderer.Init(nullptr);
    // Off by 0.0005, which is within the 0.001 tolerance, so only the tint and the number change.
    renderer.SetColor({1, 0.5f, 0, 1}, 1.0005f);
    EXPECT_FALSE(renderer.SaturationKeywordOn());
    EXPECT_EQ(renderer.GetMaterial()->MainColor(), (Color{1, 0.5f, 0, 1}));
    renderer.SetColor({1, 1, 1, 1}, 1.002f);
    EXPECT_TRUE(renderer.GetMaterial()->IsKeywordEnabled("SATURATION"));
    // Back at neutral the keyword stays on, but the stored saturation still follows the call.
    renderer.SetColor({1, 1, 1, 1}, 1.0f);
    EXPECT_TRUE(renderer.GetMaterial()->IsKeywordEnabled("SATURATION"));
    EXPECT_EQ(renderer.GetMaterial()->GetFloat("_Saturation"), 1.0f);
}

// The arrays follow the high-water mark and the sub-mesh follows the current count. After 10, 20
// and 5 particles the arrays stay at 80 vertices and 120 indices, while 5 * 6 = 30 indices are
// drawn.
TEST_F(RendererTest, MeshUpdateArraysGrowToTheLargestCount) {
    auto& renderer = object.GetObject().AddComponent<MeshUpdateRenderer>();
    renderer.Init(nullptr);
    EXPECT_FALSE(renderer.RendererEnabled());
    struct Step {
        std::size_t count;
        std::size_t vertices;
        std::size_t indices;
        int drawn;
    };
    for (const Step& s : {Step{10, 40, 60, 60}, Step{20, 80, 120, 120}, Step{5, 80, 120, 30}}) {
        renderer.UpdateParticles(Particles(s.count));
        EXPECT_EQ(renderer.Positions()->size(), s.vertices);
        EXPECT_EQ(renderer.Indices()->size(), s.indices);
        EXPECT_EQ(renderer.GetMesh()->GetSubMesh(0).indexCount, s.drawn);
        EXPECT_TRUE(renderer.RendererEnabled());
    }
    const std::vector<std::uint16_t> slot2(renderer.Indices()->begin() + 12, renderer.Indices()->begin() + 18);
    EXPECT_EQ(slot2, (std::vector<std::uint16_t>{8, 9, 10, 10, 11, 8}));
    // An empty list hides the renderer and leaves the mesh alone, so the drawn count is still 30
    // from the step before.
    renderer.UpdateParticles({});
    EXPECT_FALSE(renderer.RendererEnabled());
    EXPECT_EQ(renderer.Positions()->size(), 80u);
    EXPECT_EQ(renderer.GetMesh()->GetSubMesh(0).indexCount, 30);
}

// Corner (-1, 1) scaled by (2, 3) is (-2, 3), and moved by (10, 20) it is (8, 23). Colours reach
// the vertices unclamped, here -0.5 and 1.5.
TEST_F(RendererTest, MeshUpdateVerticesAreScaledTurnedAndMoved) {
    auto& renderer = object.GetObject().AddComponent<MeshUpdateRenderer>();
    renderer.Init(nullptr);
    ParticleList list = Particles(1, Testing::SquareVisual(2.0f));  // corners (-1, 1) ... (-1, -1)
    list[0].position = {10, 20};
    list[0].scale = {2, 3};
    list[0].color = {-0.5f, 1, 1, 1.5f};
    renderer.UpdateParticles(list);
    // The reference is taken once and read again after the second update, so that update has to
    // write into the same array.
    const auto& v = *renderer.Positions();
    EXPECT_EQ(v[0], (Vector3{8, 23, 1}));
    EXPECT_EQ(v[1], (Vector3{12, 23, 1}));
    EXPECT_EQ(v[2], (Vector3{12, 17, 1}));
    EXPECT_EQ(v[3], (Vector3{8, 17, 1}));
    EXPECT_EQ((*renderer.Colors())[2], (Color{-0.5f, 1, 1, 1.5f}));
    EXPECT_EQ((*renderer.UVs())[0], (Vector2{0, 2}));
    // Scaling comes before turning: corner (1, 1) becomes (2, 3), a quarter turn makes it (-3, 2),
    // and the move puts it at (7, 22). The other order would give a different point because the
    // scale is uneven.
    list[0].rotation = kHalfPiF;
    record.particleSettings->blendMode = 2;
    renderer.UpdateParticles(list);
    EXPECT_NEAR(v[1].x, 7.0f, 1e-5f);
    EXPECT_NEAR(v[1].y, 22.0f, 1e-5f);
    EXPECT_EQ(v[1].z, 0.0f);
}

// Sixteen bits can address 65536 vertices, which is 16384 quads of four. The ten particles beyond
// the cap must neither enlarge the arrays nor be drawn.
TEST_F(RendererTest, MeshUpdateCapsTheDrawnCountAtSixteenBitIndices) {
    auto& renderer = object.GetObject().AddComponent<MeshUpdateRenderer>();
    renderer.Init(nullptr);
    renderer.UpdateParticles(Particles(MeshUpdateRenderer::kMaxParticles + 10));
    EXPECT_EQ(renderer.Positions()->size(), 65536u);
    EXPECT_EQ(renderer.GetMesh()->GetSubMesh(0).indexCount, static_cast<int>(6 * MeshUpdateRenderer::kMaxParticles));
    // A quad's index run ends on its own first vertex, so the last entry is 4 * 16383 = 65532.
    EXPECT_EQ(renderer.Indices()->back(), 65532u);
}

// Here the material is reached through the mesh renderer's first shared material, so the test
// covers the one actually attached to it.
TEST_F(RendererTest, MeshUpdateSaturationFollowsTheSameRule) {
    auto& renderer = object.GetObject().AddComponent<MeshUpdateRenderer>();
    renderer.SetColor({1, 1, 1, 1}, 0.0f);  // before Init: nothing
    renderer.Init(nullptr);
    renderer.SetColor({1, 1, 1, 1}, 1.0005f);
    EXPECT_FALSE(renderer.SaturationKeywordOn());
    renderer.SetColor({0, 1, 0, 1}, 1.002f);
    renderer.SetColor({0, 1, 0, 1}, 1.0f);
    const auto& material = renderer.GetMeshRenderer()->SharedMaterials().front();
    EXPECT_TRUE(material->IsKeywordEnabled("SATURATION"));
    EXPECT_EQ(material->GetFloat("_Saturation"), 1.0f);
    EXPECT_EQ(material->MainColor(), (Color{0, 1, 0, 1}));
}

// Each particle has one point, not four corners, so 20 particles need 20 positions, and a later
// list of 5 keeps that size.
TEST_F(RendererTest, DebugPointsGrowLikeTheMeshAndIgnoreTint) {
    auto& renderer = object.GetObject().AddComponent<DebugPointRenderer>();
    renderer.Init();
    for (auto [count, size] : {std::pair<std::size_t, std::size_t>{10, 10}, {20, 20}, {5, 20}}) {
        ParticleList list = Particles(count);
        list[0].color = {1, 0, 0, 0};
        list[0].rotation = 1.0f;
        list[0].scale = {5, 5};
        renderer.UpdateParticles(list);
        EXPECT_EQ(renderer.Positions()->size(), size);
        EXPECT_EQ(renderer.GetMesh()->GetSubMesh(0).indexCount, static_cast<int>(6 * count));
    }
    EXPECT_EQ((*renderer.Indices())[19], 19u);
    EXPECT_EQ((*renderer.Positions())[3], (Vector3{3, 0, 0}));
    EXPECT_EQ((*renderer.Colors())[0], (Color{1, 0, 0, 0}));
    // A black tint with zero saturation must leave the colours already in the mesh as the particle
    // set them.
    renderer.SetColor({0, 0, 0, 1}, 0.0f);
    EXPECT_FALSE(renderer.GetMesh()->Colors().empty());
    EXPECT_EQ(renderer.GetMesh()->Colors()[0], (Color{1, 0, 0, 0}));
    renderer.UpdateParticles({});
    EXPECT_FALSE(renderer.RendererEnabled());
}

// Minimum and maximum are equal in each range, so the spawn interval of 0.1, the single particle
// per spawn and the duration of 10 are fixed.
constexpr const char* kWorldBundle = R"({"emitters": [{"id": 4, "name": "dots", "infinite": true,
    "spawnFrequencyMin": 0.1, "spawnFrequencyMax": 0.1, "spawnCountMin": 1, "spawnCountMax": 1,
    "core": {"type": "circle", "params": {}},
    "particleSettings": {"componentType": 0, "componentID": "dot", "durationMin": 10, "durationMax": 10,
                         "useMotion": true, "distanceMin": 100, "distanceMax": 100}, "childs": []}]})";

// The base fixture is built first, so world already exists when the layer is created in it.
struct WorldTest : RendererTest {
    SceneTransform& layer = SceneTransform::Create(world, "fg", nullptr);
    std::shared_ptr<ParticleWorld> Make() {
        auto bundle = std::make_shared<const BundleData>(*ReadBundleData(kWorldBundle));
        AtlasData atlas;
        // The key has to equal the bundle's componentID, and the 4 passed below has to equal the
        // emitter's id.
        atlas.frames["dot"] = Testing::SquareFrame();
        return std::make_shared<ParticleWorld>(4, bundle, std::make_shared<const AtlasData>(atlas), nullptr, layer,
                                               std::make_shared<Testing::ScriptedRandom>());
    }
};

// The layer number is set before the world is made, and the root is expected to report 3 without
// being told.
TEST_F(WorldTest, TheRootObjectTakesPositionScaleAndRotation) {
    layer.SetRenderLayer(3);
    auto w = Make();
    ASSERT_NE(w->RootObject(), nullptr);
    EXPECT_EQ(w->RootObject()->Parent(), &layer);
    EXPECT_EQ(w->RootObject()->RenderLayer(), 3);
    EXPECT_EQ(w->RootObject()->Name(), "particles");
    w->SetX(1);
    w->SetY(2);
    w->SetZ(3);
    EXPECT_EQ(w->RootObject()->LocalPosition(), (Vector3{1, 2, 3}));
    // A single factor applies to x and y; z stays at 1.
    w->SetScale(2);
    EXPECT_EQ(w->RootObject()->LocalScale(), (Vector3{2, 2, 1}));
    // The angle goes in as radians and is read back from the object in degrees.
    w->SetRotation(3.1415927f);
    EXPECT_EQ(w->RootObject()->LocalEulerAngles(), (Vector3{0, 0, 180}));
    w->SetName("sparks");
    EXPECT_EQ(w->RootObject()->Name(), "sparks");
}

// Time that passes while inactive is dropped, not caught up later: five updates of 1.0 add nothing
// to the age, and the next 0.01 takes it from 0.1 to 0.11.
TEST_F(WorldTest, AnInactiveWorldNeitherMovesNorDraws) {
    auto w = Make();
    RecordingSink sink;
    w->Renderer()->SetDrawSink(&sink);
    w->Update(0.05f);
    ASSERT_EQ(w->Simulation().Particles().size(), 1u);
    EXPECT_EQ(sink.draws.size(), 1u);
    w->active = false;
    for (int i = 0; i < 5; ++i) w->Update(1.0f);
    EXPECT_EQ(sink.draws.size(), 1u);
    EXPECT_EQ(w->Simulation().Particles().front().age, 0.1f);  // its lateness, then the frame
    w->active = true;
    w->Update(0.01f);
    EXPECT_EQ(sink.draws.size(), 2u);
    EXPECT_NEAR(w->Simulation().Particles().front().age, 0.11f, 1e-6f);
}

// After the first Destroy both accessors return null, and the later calls have to cope with that;
// there is nothing to check but that none of them fails.
TEST_F(WorldTest, DestroyTwiceIsHarmless) {
    auto w = Make();
    w->Destroy();
    EXPECT_EQ(w->RootObject(), nullptr);
    EXPECT_EQ(w->Renderer(), nullptr);
    w->Destroy();
    w->Update(0.1f);
    w->SetColor({1, 1, 1, 1}, 0.5f);
    w->SetX(4);
    world.Tick(0.016f);
}

}  // namespace
}  // namespace Taleweave::Player::Particles
