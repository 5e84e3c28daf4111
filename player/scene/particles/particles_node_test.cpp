/*
 * Tests the particles node from files on disk to pixels read back from the render device. The
 * fixture writes a small bundle, atlas and picture to a temporary folder, makes that folder the
 * default resource source, and drives the node as a scene would: preload, load, create, update,
 * render. Draws last until the device ends the frame, so the order of Update, Render and EndFrame
 * decides what a pixel check sees. Other tests call the loader directly and count callbacks and
 * warnings, or feed the renderers by hand.
 */
#include "player/scene/particles/particles_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/default_source.h"
#include "common/common_services.h"
#include "common/resource_source.h"
#include "platform/core/world.h"
#include "platform/host/png_file.h"
#include "platform/render/testing/render_test_support.h"
#include "player/engine/resource_cache.h"
#include "player/engine/story_context.h"
#include "player/particles/testing/scripted_random.h"
#include "player/scene/object_node.h"
#include "player/scene/particles/mesh_update_renderer.h"
#include "player/scene/render_binding.h"
#include "player/scene/scene_services.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

namespace fs = std::filesystem;
using Platform::Testing::PixelNear;
using Platform::Testing::Rgba;

// An 8 x 4 picture: red on the left half, green on the right.
constexpr const char* kAtlas = R"({"frames": {
    "red": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}, "pivot": {"x": 0.5, "y": 0.5}},
    "green": {"frame": {"x": 4, "y": 0, "w": 4, "h": 4}, "spriteSourceSize": {"w": 4, "h": 4}, "pivot": {"x": 0.5, "y": 0.5}}},
    "meta": {"image": "atlas.png"}})";

// One particle per emitter that stays where it starts: a box of no size, one burst.
std::string Emitter(int id, const char* name, const char* frame) {
    // Each min equals its max, so random draws cannot change the outcome. A frequency and duration
    // of 100 lie far beyond the time these tests step, so the burst neither repeats nor runs out.
    // `frame` must be a frame name of kAtlas.
    return std::string(R"({"id": )") + std::to_string(id) + R"(, "name": ")" + name +
           R"(", "infinite": true, "spawnFrequencyMin": 100, "spawnFrequencyMax": 100,
        "spawnCountMin": 1, "spawnCountMax": 1, "core": {"type": "box", "params": {}},
        "particleSettings": {"componentType": 0, "componentID": ")" +
           frame + R"(", "durationMin": 100, "durationMax": 100,
            "componentParams": {"anchorX": 0.5, "anchorY": 0.5}}, "childs": []})";
}

// Holds one scene per test: a world with the node component, a parent node for the layers, and a
// cache that loads from the test's own folder.
class ParticlesNodeTest : public Platform::Testing::RenderTest {
protected:
    SceneServices::Scope story_;  // what a test wires ends with it
    void SetUp() override {
        RenderTest::SetUp();
        // The process id and the test name keep runs in parallel from sharing, or deleting, each
        // other's files.
        root_ = fs::temp_directory_path() / ("tw_particles_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_ / "fx");
        Write("fx/sparks.json",
              "{\"emitters\": [" + Emitter(1, "reds", "red") + "," + Emitter(2, "greens", "green") + "]}");
        Write("fx/atlas.json", kAtlas);
        // The split at x = 4 matches the frames in kAtlas, so a drawn colour tells which frame was
        // sampled.
        Platform::PixelImage picture = Platform::Testing::MakeImage(8, 4, [](int x, int) {
            return x < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        });
        // WritePng returns an error text, and an empty one means success.
        ASSERT_EQ(Platform::WritePng((root_ / "fx/atlas.png").string(), picture), "");
        // Saved before the next line replaces it, so TearDown can put back what other tests in the
        // process expect.
        previous_ = App::DefaultResourceSource();
        Common::CommonServices::Current().resourceSource = std::make_shared<Common::FolderResourceSource>(root_);
        node_ = &AddParticlesNode(world_.CreateObject("particles node"));
        parent_ = TransformNodeInstance::Create("scene object", nullptr);
        // The parent has no node above it, so it is told directly which world its layer objects
        // belong to.
        parent_->SetTopWorld(&world_);
    }
    void TearDown() override {
        // The cache and the parent node let go first, then the world's objects are destroyed and a
        // tick follows to complete their removal. The folder goes last, once the default source no
        // longer points at it.
        cache_.Release();
        parent_.reset();
        for (Platform::Object* object : world_.Roots()) world_.Destroy(object);
        world_.Tick(0.0f);
        Common::CommonServices::Current().resourceSource = previous_;
        fs::remove_all(root_);
        RenderTest::TearDown();
    }
    // The stream is a temporary, so the file is closed and complete when the statement ends and a
    // loader can read it straight away.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text; }

    std::shared_ptr<ParticlesNode::Description> Desc(const char* emitter, float x, float y) {
        auto d = std::make_shared<ParticlesNode::Description>();
        d->id = std::string("fx_") + emitter;
        d->path = "fx/sparks.json";
        d->atlasPath = "fx/atlas.json";
        d->emitter = emitter;
        d->layer = "fg";
        d->x = x;
        d->y = y;
        // At scale 2 a frame of 4 x 4 pixels covers 8 x 8 on the target, wide enough to test its
        // middle and its surroundings.
        d->scale = 2.0f;
        return d;
    }
    // Preloads the descriptions, then builds their nodes.
    std::vector<std::shared_ptr<Scene2D::Node>> Build(
        const std::vector<std::shared_ptr<ParticlesNode::Description>>& descs) {
        // Every request is made before the single Load, and nodes are created only after it,
        // because Create finds nothing that is not loaded yet.
        for (const auto& d : descs) node_->Preload(cache_, d);
        bool loaded = false;
        cache_.Load([&] { loaded = true; });
        // Checked right after the call, so the folder source and the cache are expected to finish
        // within Load.
        EXPECT_TRUE(loaded);
        std::vector<std::shared_ptr<Scene2D::Node>> nodes;
        // A failed Create puts a null in the list, so results keep the order of `descs`.
        for (const auto& d : descs) nodes.push_back(node_->Create(&cache_, d, parent_));
        return nodes;
    }

    fs::path root_;
    std::shared_ptr<Common::IResourceSource> previous_;
    Platform::World world_;
    ResourceCache cache_;
    // Owned by its object in `world_`; the pointer is dead once TearDown has destroyed the roots.
    ParticlesNode* node_ = nullptr;
    std::shared_ptr<TransformNodeInstance> parent_;
};

TEST_F(ParticlesNodeTest, ParticlesFromTheBundleAndAtlasReachRealPixels) {
    const auto nodes = Build({Desc("reds", 8.0f, 16.0f), Desc("greens", 24.0f, 16.0f)});
    ASSERT_TRUE(nodes[0] && nodes[1]);
    EXPECT_EQ(cache_.Count(), 1u);  // one loader and one texture for both
    auto target = Target(32, 32);
    auto camera = PixelCamera(target);
    // Update is what submits the draws, so it has to come before Render.
    for (const auto& n : nodes) n->Update(0.016f);
    ASSERT_TRUE(camera->Render());
    Device().EndFrame();
    const Platform::PixelImage image = Device().ReadPixels(target.get());
    // Each picture is 4 x 4 atlas pixels drawn at scale 2 around its emitter.
    EXPECT_TRUE(PixelNear(image, 8, 16, {255, 0, 0, 255}, 8));
    // The quads are 8 wide, so red covers x 4 to 12 and green x 20 to 28, both over y 12 to 20.
    // Pixel (16, 16) lies in the gap between them and (8, 26) beyond the quads' edge, and both
    // must stay fully clear.
    EXPECT_TRUE(PixelNear(image, 24, 16, {0, 255, 0, 255}, 8));
    EXPECT_TRUE(PixelNear(image, 16, 16, {0, 0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(image, 8, 26, {0, 0, 0, 0}, 0));
    // A frame without an update draws nothing: the draws last one frame.
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 8, 16, {0, 0, 0, 0}, 0));
}

TEST_F(ParticlesNodeTest, HiddenNodesFreezeAndTheTintReachesOnlyTheirLayer) {
    const auto nodes = Build({Desc("reds", 8.0f, 16.0f)});
    auto* instance = dynamic_cast<ParticlesNodeInstance*>(nodes[0].get());
    ASSERT_NE(instance, nullptr);
    auto target = Target(32, 32);
    auto camera = PixelCamera(target);
    instance->Update(0.016f);
    // Ends the frame so that the first update's draws are gone; otherwise the check for an empty
    // picture below would see them.
    Device().EndFrame();
    const float age = instance->Effect()->Simulation().Particles().front().age;
    instance->SetActive(false);
    // A whole second is passed in while hidden, so an age that still moved would show clearly in
    // the comparison with `age`.
    instance->Update(1.0f);
    ASSERT_TRUE(camera->Render());
    Device().EndFrame();
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 8, 16, {0, 0, 0, 0}, 0));
    EXPECT_EQ(instance->Effect()->Simulation().Particles().front().age, age);
    instance->SetActive(true);
    // Black for another layer comes first: if it were applied, or the layer name ignored, the
    // pixel would not have the expected tint.
    instance->SetLayerColor("bg", {0, 0, 0, 1}, 1.0f);
    instance->SetLayerColor("fg", {0.5f, 0.5f, 0.5f, 1}, 1.0f);
    instance->Update(0.016f);
    ASSERT_TRUE(camera->Render());
    Device().EndFrame();
    // Red 255 times 0.5 is about 128; the tolerance of 8 absorbs rounding.
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 8, 16, {128, 0, 0, 255}, 8));
    instance->Destroy();
    // The second call checks that tearing down twice does no harm.
    instance->Destroy();
}

TEST_F(ParticlesNodeTest, MissingPartsGiveNoNode) {
    // Each description lacks one part: the atlas, a known emitter name, the layer, the bundle
    // path. The first three still request something, so they fail in Create and not in Preload.
    auto noAtlas = Desc("reds", 0, 0);
    noAtlas->atlasPath.clear();
    auto noEmitter = Desc("blues", 0, 0);
    auto noLayer = Desc("reds", 0, 0);
    noLayer->layer.clear();
    auto noPath = Desc("reds", 0, 0);
    noPath->path.clear();
    const auto nodes = Build({noAtlas, noEmitter, noLayer, noPath});
    for (const auto& n : nodes) EXPECT_FALSE(n);
    // The description without an atlas makes one request, and the two that name both files share
    // another, which gives 2.
    EXPECT_EQ(cache_.Count(), 2u);  // the empty path asks for nothing
}

TEST_F(ParticlesNodeTest, PicturesOutsideTheResourcesAreNotLoaded) {
    struct Case {
        const char* atlas;
        const char* image;
        std::optional<std::string> name;
    };
    // A name with no "/" is joined to the atlas folder before the check. So "a\b.png" is refused
    // for its backslash, and the last case fails because the folder taken from "../fx/stars.json"
    // itself climbs out.
    const std::vector<Case> cases{
        {"fx/stars.json", "stars.png", "fx/stars.png"},    {"fx/stars.json", "other/stars.png", "other/stars.png"},
        {"stars.json", "stars.png", "stars.png"},          {"fx/stars.json", "../stars.png", std::nullopt},
        {"fx/stars.json", "/etc/stars.png", std::nullopt}, {"fx/stars.json", "a/../../stars.png", std::nullopt},
        {"fx/stars.json", "a\\b.png", std::nullopt},       {"../fx/stars.json", "stars.png", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParticleBundleLoader::PictureName(c.atlas, c.image), c.name) << c.image;
    // The explicit length of 7 keeps the NUL and what follows it; built from the plain literal,
    // the string would end after "x".
    EXPECT_EQ(ParticleBundleLoader::PictureName("fx/a.json", std::string("x\0y.png", 7)), std::nullopt);

    // Repeats the refusal through the whole loader, with a bundle that reads well, so the picture
    // name is what stops it.
    Write("fx/escape.json", R"({"frames": {}, "meta": {"image": "../../outside.png"}})");
    int calls = 0;
    std::shared_ptr<Particles::ParticleBundle> loaded;
    ParticleBundleLoader::Load({"fx/sparks.json", "fx/escape.json"}, [&](std::shared_ptr<Particles::ParticleBundle> b) {
        ++calls;
        loaded = std::move(b);
    });
    // The count is read right after Load returns, so it shows that the callback ran once and did
    // so before then.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(loaded);
}

TEST_F(ParticlesNodeTest, TheLoaderReportsEveryFailureOnce) {
    // The id is a string where the reader wants a number, so this text is valid JSON that fails as
    // a bundle.
    Write("fx/broken.json", R"({"emitters": [{"id": "one"}]})");
    Write("fx/noimage.json", R"({"frames": {}})");
    // The cases follow the loader's steps: names missing or empty, then a bundle that is absent or
    // unreadable, then an atlas without a picture name or absent altogether.
    const std::vector<std::vector<std::string>> names{{},
                                                      {"fx/sparks.json"},
                                                      {"", "fx/atlas.json"},
                                                      {"fx/missing.json", "fx/atlas.json"},
                                                      {"fx/broken.json", "fx/atlas.json"},
                                                      {"fx/sparks.json", "fx/noimage.json"},
                                                      {"fx/sparks.json", "fx/missing.json"}};
    for (const auto& n : names) {
        int calls = 0;
        ParticleBundleLoader::Load(n, [&](std::shared_ptr<Particles::ParticleBundle> b) {
            ++calls;
            EXPECT_FALSE(b);
        });
        // The first case has no names, so the message must not call front() on it.
        EXPECT_EQ(calls, 1) << (n.empty() ? "" : n.front());
    }
}

// An atlas that reads but cannot be used says why in one warning naming it.
TEST_F(ParticlesNodeTest, AnAtlasThatCannotBeUsedSaysWhyOnce) {
    struct Case {
        const char* file;
        const char* text;
        const char* warning;
    };
    // The first two cases differ in how the picture name is absent, no "meta" at all and an empty
    // "image", yet both must give the same warning.
    const Case cases[] = {
        {"fx/nopicture.json", R"({"frames": {}})", "particles: fx/nopicture.json names no picture"},
        {"fx/blank.json", R"({"frames": {}, "meta": {"image": ""}})", "particles: fx/blank.json names no picture"},
        {"fx/escape.json", R"({"frames": {}, "meta": {"image": "../../outside.png"}})",
         "particles: fx/escape.json names a picture outside the content: ../../outside.png"},
    };
    auto capture = std::make_shared<Platform::CaptureSink>();
    world_.Log().SetSink(capture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The sink is shared by the cases, so it is emptied before each one to let the counts
        // start at zero.
        capture->Clear();
        Write(c.file, c.text);
        int calls = 0;
        ParticleBundleLoader::Load({"fx/sparks.json", c.file}, [&](std::shared_ptr<Particles::ParticleBundle> b) {
            ++calls;
            EXPECT_FALSE(b);
        });
        EXPECT_EQ(calls, 1);
        // One warning in total and one that matches the text: together they show that the expected
        // warning is the only one.
        EXPECT_EQ(capture->Count(Platform::LogLevel::Warning), 1u);
        EXPECT_EQ(capture->Count(Platform::LogLevel::Warning, c.warning), 1u);
    }
}

TEST_F(ParticlesNodeTest, ABundleThatWouldStartItselfForEverIsRefusedWithItsReason) {
    // Emitter 5 lists itself as its child, the shortest possible cycle. The JSON is well formed,
    // so the loader must take the "is refused" wording and not "does not read".
    Write("fx/loop.json", R"({"emitters": [{"id": 5, "name": "loop", "childs": [{"type": 0, "id": 5}]}]})");
    auto capture = std::make_shared<Platform::CaptureSink>();
    world_.Log().SetSink(capture);
    int calls = 0;
    ParticleBundleLoader::Load({"fx/loop.json", "fx/atlas.json"}, [&](std::shared_ptr<Particles::ParticleBundle> b) {
        ++calls;
        EXPECT_FALSE(b);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capture->Count(Platform::LogLevel::Warning,
                             "particles: fx/loop.json is refused: $.emitters[0].childs: emitter 5 starts itself "
                             "through its children (5 -> 5)"),
              1u);
}

TEST_F(ParticlesNodeTest, TheTextureOutlivesTheBundleWhileAWorldDraws) {
    const auto nodes = Build({Desc("reds", 8.0f, 16.0f)});
    ASSERT_TRUE(nodes[0]);
    // This local pointer keeps the bundle object itself alive after the cache lets go, so its
    // emptied texture member can still be inspected.
    auto bundle = cache_.Get<Particles::ParticleBundle>("fx/sparks.json", {"fx/atlas.json"});
    ASSERT_TRUE(bundle);
    // A weak pointer watches the texture without prolonging its life.
    std::weak_ptr<Platform::Texture> texture = bundle->texture;
    // Releasing the cache reaches the loader's Release, which destroys the bundle's hold on the
    // texture while the node's world goes on.
    cache_.Release();
    EXPECT_FALSE(bundle->texture);
    EXPECT_FALSE(texture.expired());  // the renderer's material still holds it
    auto target = Target(32, 32);
    auto camera = PixelCamera(target);
    nodes[0]->Update(0.016f);
    ASSERT_TRUE(camera->Render());
    Device().EndFrame();
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 8, 16, {255, 0, 0, 255}, 8));
    nodes[0]->Destroy();
    // The renderer's object is gone for certain only after a tick, so the texture is expected to
    // expire here and not directly after Destroy.
    world_.Tick(0.016f);
    EXPECT_TRUE(texture.expired());
}

TEST_F(ParticlesNodeTest, TheDescriptionIsAStoredRecord) {
    const Common::ClassInfo* cls = Common::FindClass("Taleweave.Player.Scene2DNodes.ParticlesNode+Description");
    ASSERT_NE(cls, nullptr);
    // The same pointer for both names proves that the alias is a second key to one record, not a
    // second class.
    EXPECT_EQ(cls, Common::FindClass("Taleweave.Player.ParticlesNode+Description"));
    EXPECT_NE(cls->FindField("atlasPath"), nullptr);
    EXPECT_EQ(ParticlesNode::Description().scale, 1.0f);
    // Nothing installs the support in this test; adding the component in SetUp already enabled the
    // node, which did it.
    EXPECT_EQ(Scene2D::ParticleSupport(), node_);
}

// The demo effect of the test data: falling petals whose emitter runs a sequence of two
// sparkle rings.
class PetalsTest : public ParticlesNodeTest {
protected:
    // The node of the petals bundle `bundle` of the test data, with the log captured.
    ParticlesNodeInstance* Petals(const char* bundle) {
        // Replaces the temporary folder that SetUp installed. `previous_` was saved before that,
        // so TearDown still restores the right source.
        Common::CommonServices::Current().resourceSource =
            std::make_shared<Common::FolderResourceSource>(std::getenv("TW_TEST_DATA"));
        // Installed before Build, so warnings from loading are counted along with those from
        // running.
        world_.Log().SetSink(capture_);
        auto d = std::make_shared<ParticlesNode::Description>();
        d->id = "petals";
        d->path = bundle;
        d->atlasPath = "petals_atlas.json";
        d->emitter = "petals";
        d->layer = "fg";
        d->x = 32.0f;
        d->y = 56.0f;
        d->scale = 0.2f;
        // The nodes are kept in a member because the returned raw pointer is valid only while one
        // of their owners lives. If the node was not made, the cast gives null and the tests stop
        // at their first assertion.
        nodes_ = Build({d});
        return dynamic_cast<ParticlesNodeInstance*>(nodes_[0].get());
    }
    std::shared_ptr<Platform::CaptureSink> capture_ = std::make_shared<Platform::CaptureSink>();
    std::vector<std::shared_ptr<Scene2D::Node>> nodes_;
};

TEST_F(PetalsTest, TheDemoPetalsRunTheirSequenceAndShow) {
    ParticlesNodeInstance* instance = Petals("petals.json");
    ASSERT_NE(instance, nullptr);
    auto target = Target(64, 64);
    auto camera = PixelCamera(target);
    std::size_t mostEffects = 0;
    for (int frame = 0; frame < 45; ++frame) {
        // Ending the frame before each update drops the previous draws but leaves those of the
        // last update, which the Render after the loop needs.
        Device().EndFrame();
        instance->Update(1.0f / 30.0f);
        // The highest count is kept because effects can end again; the number after the last frame
        // might miss the moment when all three ran.
        mostEffects = std::max(mostEffects, instance->Effect()->Simulation().Effects().size());
    }
    EXPECT_GE(mostEffects, 3u);  // the petals, their sequence and a sparkle ring
    EXPECT_GT(instance->Effect()->Simulation().Particles().size(), 5u);
    ASSERT_TRUE(camera->Render());
    const Platform::PixelImage image = Device().ReadPixels(target.get());
    int lit = 0;
    // Counts pixels with any alpha. Where the petals fall depends on random draws, so the test
    // asks for a minimum of lit pixels and not for fixed positions.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) lit += Platform::Testing::PixelAt(image, x, y)[3] > 0 ? 1 : 0;
    }
    EXPECT_GT(lit, 10);
    // A minute of petals meets none of the limits: they draw as the bundle says.
    for (int frame = 0; frame < 1800; ++frame) instance->Update(1.0f / 30.0f);
    Device().EndFrame();
    // 1800 steps of 1/30 s make the 60 seconds. No line with the "particles:" prefix may appear,
    // from the load onwards.
    EXPECT_EQ(capture_->Count("particles:"), 0u);
}

// The petals with bursts of 100,000,000 particles as often as the emitters may and lifetimes
// of 1e9 s: they would keep 250,000 particles alive, drawn in 1,471 draws every frame. The
// effect holds at its bound of live particles, so that its frame costs no more than 13 draws
// of up to 170, and says so once.
TEST_F(PetalsTest, HostilePetalsHoldAtTheBoundOfAFrameAndSaySoOnce) {
    ParticlesNodeInstance* instance = Petals("hostile_petals.json");
    ASSERT_NE(instance, nullptr);
    auto target = Target(64, 64);
    auto camera = PixelCamera(target);
    std::int64_t mostDraws = 0;
    for (int frame = 0; frame < 30; ++frame) {
        instance->Update(1.0f / 30.0f);
        // The statistics are reset just before Render, so each reading covers one frame's draws
        // and the maximum is a cost per frame.
        Device().ResetStats();
        ASSERT_TRUE(camera->Render());
        mostDraws = std::max(mostDraws, Device().Stats().drawCalls);
        Device().EndFrame();
    }
    EXPECT_EQ(instance->Effect()->Simulation().Particles().size(), 2048u);
    // 2048 particles in groups of 170 make 12 full draws, 2040 particles, and a 13th with the
    // remaining 8.
    EXPECT_EQ(mostDraws, 13);
    EXPECT_EQ(capture_->Count(Platform::LogLevel::Warning,
                              "particles: the effect has 2048 live particles; further bursts make only what fits"),
              1u);
    EXPECT_EQ(capture_->Count(Platform::LogLevel::Warning,
                              "particles: a burst asks for more than 2048 particles; it makes that many"),
              1u);
    // Each warning above was counted once over 30 frames; a total of 2 rules out any further
    // message with the prefix.
    EXPECT_EQ(capture_->Count("particles:"), 2u);
}

// The two other renderers draw through the object's mesh renderer with their own shaders.
TEST_F(ParticlesNodeTest, MeshUpdateAndDebugRenderersDrawRealPixels) {
    auto bundle = cache_.Get<Particles::ParticleBundle>("fx/sparks.json", {"fx/atlas.json"});
    EXPECT_FALSE(bundle);  // nothing requested yet
    // The node itself is not needed. Building it loads the bundle into the cache, and because it
    // is never updated it adds no draws to the picture.
    Build({Desc("reds", 8.0f, 16.0f)});
    bundle = cache_.Get<Particles::ParticleBundle>("fx/sparks.json", {"fx/atlas.json"});
    ASSERT_TRUE(bundle);
    Particles::Testing::ScriptedRandom random;
    Particles::ParticleSimulation sim(bundle->bundle, bundle->atlas, random);
    // Emitter 2 uses the green frame, so a green pixel shows that the mesh took its coordinates
    // from the atlas and not from the picture's left edge.
    sim.SpawnEmitter(2);
    sim.Step(0.016f);
    // Both renderers are given this one list, so exactly one particle is required for the single
    // quad and single point checked below.
    ASSERT_EQ(sim.Particles().size(), 1u);

    SceneTransform& meshObject = SceneTransform::Create(world_, "mesh", nullptr);
    // The particle stays at its emitter's origin, so each object's transform alone decides where
    // it shows up: the mesh at (8, 8), the point at (24, 24).
    meshObject.SetLocalPosition({8, 8, 0});
    meshObject.SetLocalScale({2, 2, 1});
    auto& mesh = meshObject.GetObject().AddComponent<Particles::MeshUpdateRenderer>();
    mesh.Init(bundle->texture);
    mesh.UpdateParticles(sim.Particles());
    SceneTransform& pointObject = SceneTransform::Create(world_, "points", nullptr);
    pointObject.SetLocalPosition({24, 24, 0});
    auto& points = pointObject.GetObject().AddComponent<Particles::DebugPointRenderer>();
    points.Init();
    points.UpdateParticles(sim.Particles());
    RenderBinding::SyncAll(world_);

    auto target = Target(32, 32);
    auto camera = PixelCamera(target);
    ASSERT_TRUE(camera->Render());
    const Platform::PixelImage image = Device().ReadPixels(target.get());
    // Rows counted from the top: world (8, 8) is row 24, world (24, 24) row 8.
    EXPECT_TRUE(PixelNear(image, 8, 24, {0, 255, 0, 255}, 8));
    EXPECT_TRUE(PixelNear(image, 24, 8, {255, 255, 255, 255}, 8));
    EXPECT_TRUE(PixelNear(image, 16, 8, {0, 0, 0, 0}, 0));
    // The mesh quad is 4 x 2 = 8 wide around x = 8 and ends at 12, so x = 14 must be clear. A
    // larger quad would reach it.
    EXPECT_TRUE(PixelNear(image, 14, 24, {0, 0, 0, 0}, 0));
}

// Two groups in one call: the second overwrites the arrays before the frame is drawn, so only
// a copy taken at each submission keeps the first group where it belongs.
TEST_F(ParticlesNodeTest, EveryGroupDrawsItsOwnArrays) {
    Build({Desc("reds", 0.0f, 0.0f)});
    auto bundle = cache_.Get<Particles::ParticleBundle>("fx/sparks.json", {"fx/atlas.json"});
    ASSERT_TRUE(bundle);
    const auto red =
        std::make_shared<Particles::SpriteVisual>(*bundle->atlas->FindFrame("red"), Platform::Vector2{0.5f, 0.5f});
    const auto green =
        std::make_shared<Particles::SpriteVisual>(*bundle->atlas->FindFrame("green"), Platform::Vector2{0.5f, 0.5f});
    Particles::Testing::ScriptedRandom random;
    // A reference into the records that `bundle` holds, so it stays valid for the whole test.
    const Particles::BundleData::Emitter& record = *bundle->bundle->FindEmitter(1);
    Particles::ParticleList list;
    // 171 is one more than a group of 170: the red particles fill the first group and the single
    // green one makes a second.
    for (int i = 0; i < 171; ++i) {
        Particles::Particle p(record, i < 170 ? red : green, random);
        // At scale 1 the quads are 4 wide and centred at x = 4 and x = 28, far enough apart that
        // neither can cover the other's test pixel.
        p.position = {i < 170 ? 4.0f : 28.0f, 16.0f};
        p.scale = {1, 1};
        p.color = {1, 1, 1, 1};
        list.push_back(std::move(p));
    }
    SceneTransform& object = SceneTransform::Create(world_, "groups", nullptr);
    auto& renderer = object.GetObject().AddComponent<Particles::ShaderUniformRendrer>();
    renderer.Init(bundle->texture);
    renderer.UpdateParticles(list);
    auto target = Target(32, 32);
    auto camera = PixelCamera(target);
    ASSERT_TRUE(camera->Render());
    const Platform::PixelImage image = Device().ReadPixels(target.get());
    // Had the first group been drawn with arrays changed by the second, red could be missing at x
    // = 4 even though green is right.
    EXPECT_TRUE(PixelNear(image, 4, 16, {255, 0, 0, 255}, 8));
    EXPECT_TRUE(PixelNear(image, 28, 16, {0, 255, 0, 255}, 8));
}

// What the scene's Particles command uses: request, fetch, spawn under a layer, make the node.
TEST_F(ParticlesNodeTest, TheParticleSupportServesTheParticlesCommand) {
    // Calls go through the interface, since that is all the command sees of the node.
    Scene2D::IParticleSupport& support = *node_;
    support.Request(cache_, "fx/sparks.json", "fx/atlas.json");
    // An empty path is ignored, which is why the count stays at 1.
    support.Request(cache_, "", "fx/atlas.json");
    EXPECT_EQ(cache_.Count(), 1u);
    bool loaded = false;
    cache_.Load([&] { loaded = true; });
    ASSERT_TRUE(loaded);
    std::shared_ptr<Player::ParticleBundle> bundle = support.Get(cache_, "fx/sparks.json", "fx/atlas.json");
    ASSERT_TRUE(bundle);
    // The bundle is loaded, but under another atlas name; the lookup needs both names to match.
    EXPECT_FALSE(support.Get(cache_, "fx/sparks.json", "fx/other.json"));
    auto object = Scene2D::ObjectNode::Create("particle_1", nullptr);
    object->SetTopWorld(&world_);
    SceneTransform* layer = object->GetOrAdd("fg");
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(bundle->Spawn("nothing", *layer));
    std::shared_ptr<Player::ParticleWorld> effect = bundle->Spawn("greens", *layer);
    ASSERT_TRUE(effect);
    effect->SetX(24.0f);
    effect->SetY(16.0f);
    effect->SetScale(2.0f);
    // The effect takes radians, so 90 degrees are converted here; the transform reports degrees
    // again further down.
    effect->SetRotation(90.0f * 3.1415927f / 180.0f);
    const auto node = support.MakeNode("particle_1", object, effect, "fg");
    ASSERT_TRUE(node);
    ASSERT_EQ(object->Children().size(), 1u);
    EXPECT_EQ(object->Children().front(), node);
    EXPECT_EQ(std::static_pointer_cast<Particles::ParticleWorld>(effect)->RootObject()->LocalEulerAngles().z, 90.0f);
    // Only the parent is updated. The particles appear because MakeNode attached the node as its
    // child and the parent passes the update on.
    object->Update(0.016f);
    auto target = Target(32, 32);
    auto camera = PixelCamera(target);
    ASSERT_TRUE(camera->Render());
    // A quarter turn of a square around its centre leaves it in place, so the middle pixel is
    // still green.
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 24, 16, {0, 255, 0, 255}, 8));
    object->Destroy();
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
