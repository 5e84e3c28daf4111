/*
 * Checks layers, the camera node, object nodes, whole scene objects and imposters together on a
 * small scene with two layers. The fixture's camera and canvas are chosen so that one canvas unit
 * is 0.01 world units and one pixel, which keeps the expected numbers easy to follow. The imposter
 * tests add a second camera for captures and a renderer that draws nothing and records the
 * requests it gets, so the tests can count copies, textures and rectangles.
 */
#include "player/scene/scene_object.h"

#include <gtest/gtest.h>

#include "player/scene/camera_node.h"
#include "player/scene/imposter.h"
#include "player/scene/layer.h"
#include "player/scene/testing/scene_test_support.h"

namespace Taleweave::Player {
namespace {

using Platform::Vector3;
using Scene2DNodes::TransformNodeInstance;
using Testing::SceneWorld;
using Testing::TestLeafNode;

// Compares within 1e-5, because scaled and shifted float values need not hit the decimal numbers
// exactly. A failure is reported at these lines, not at the caller's.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Layers fitted to a camera, a camera node over them, objects under the camera node.
class SceneGraphTest : public ::testing::Test {
protected:
    SceneGraphTest() {
        // Half the view height is 9.6, so the view is 19.2 world units high and, at 1080 to 1920
        // pixels, 10.8 wide.
        camera_->SetOrthographicSize(9.6f);
        camera_->SetPixelSize(1080, 1920);
        // Camera and canvas are set before the layers are made, since the first test expects
        // fitted layers without calling FitToCamera. The size is no fixture member and one test
        // changes it, so it is set anew for every test.
        Scene2D::SetCanvasSize(1080, 1920);
        sceneRoot_ = &SceneTransform::Create(scene_.World(), "scene", nullptr);
        sceneRoot_->SetRenderLayer(5);
        for (const char* name : {"bg", "fg"}) {
            layers_->push_back(std::make_shared<Scene2D::Layer>(name, camera_, sceneRoot_));
        }
        cameraNode_ = Scene2D::CameraNode::Create(layers_);
    }
    // Declared first, so it is built before the members that use its world and destroyed after
    // them.
    SceneWorld scene_;
    std::shared_ptr<OrthographicSceneCamera> camera_ = std::make_shared<OrthographicSceneCamera>();
    SceneTransform* sceneRoot_ = nullptr;
    std::shared_ptr<Scene2D::LayerList> layers_ = std::make_shared<Scene2D::LayerList>();
    std::shared_ptr<Scene2D::CameraNode> cameraNode_;
};

TEST_F(SceneGraphTest, LayersFitTheCanvasToTheCamera) {
    const Scene2D::Layer& bg = *layers_->at(0);
    SceneTransform* root = bg.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "layer<bg>");
    EXPECT_EQ(root->Parent(), sceneRoot_);
    EXPECT_EQ(root->RenderLayer(), 5);
    // 19.2 world units of view over 1920 canvas units give the scale 0.01. The position moves the
    // canvas origin to the lower-left view corner, at -5.4 and -9.6.
    ExpectNear(root->LocalScale(), {0.01f, 0.01f, 1});
    ExpectNear(root->LocalPosition(), {-5.4f, -9.6f, 0});
    // The canvas' top-right corner lands on the camera's top-right view corner.
    ExpectNear(root->TransformPoint({1080, 1920, 0}), {5.4f, 9.6f, 0});

    layers_->at(0)->SetZ(7);
    Scene2D::SetCanvasSize(1080, 0);  // a height of 0 leaves the fit as it was
    layers_->at(0)->FitToCamera();
    // Only the depth has changed, to the 7 given to SetZ; fitting again does not put it back to 0.
    ExpectNear(root->LocalPosition(), {-5.4f, -9.6f, 7});
    Scene2D::SetCanvasSize(200, 100);
    layers_->at(0)->FitToCamera();
    // The height alone decides the scale: 19.2 / 100 = 0.192. A canvas 200 wide then covers 38.4
    // world units, so its left edge lies at -19.2, well outside the view's -5.4.
    ExpectNear(root->LocalScale(), {0.192f, 0.192f, 1});
    ExpectNear(root->LocalPosition(), {-19.2f, -9.6f, 7});
    EXPECT_FLOAT_EQ(layers_->at(0)->Z(), 7.0f);

    layers_->at(1)->Destroy();
    EXPECT_EQ(layers_->at(1)->Root(), nullptr);
    layers_->at(1)->Destroy();  // nothing left to destroy
}

TEST_F(SceneGraphTest, CameraTransformsSitUnderTheFirstLayerOfTheirName) {
    // A name that no layer has gives null, so callers must check the result before using it.
    EXPECT_EQ(cameraNode_->GetOrAdd("nowhere"), nullptr);
    layers_->push_back(std::make_shared<Scene2D::Layer>("bg", camera_, sceneRoot_));  // a duplicate name
    SceneTransform* t = cameraNode_->GetOrAdd("bg");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Name(), "camera");
    EXPECT_EQ(t->Parent(), layers_->at(0)->Root());
    // The render layer 5 set on the scene root reaches the transforms made below it.
    EXPECT_EQ(t->RenderLayer(), 5);
}

TEST_F(SceneGraphTest, InfluenceWeightsTheCameraPlacementPerLayer) {
    struct Case {
        float influence;
        Vector3 position;  // of the layer's camera transform, camera node at (-200, -100), scale 2
        Vector3 scale;
    };
    // The position is the camera node's times the influence: 1.5 x -200 = -300. The scale is 1 +
    // (2 - 1) x influence with the influence held to 0..1, so 0.5 gives 1.5, 1.5 gives 2 and -1
    // gives 1.
    const Case cases[] = {
        {0.0f, {0, 0, 0}, {1, 1, 1}},       {0.5f, {-100, -50, 0}, {1.5f, 1.5f, 1}},
        {1.0f, {-200, -100, 0}, {2, 2, 1}}, {1.5f, {-300, -150, 0}, {2, 2, 1}},  // moves further, zooms like 1
        {-1.0f, {200, 100, 0}, {1, 1, 1}},                                       // moves the other way, no zoom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.influence);
        // Setting an influence also binds the layer's camera transform, which is why the lookup
        // below finds one without GetOrAdd.
        cameraNode_->SetInfluence("bg", c.influence);
        cameraNode_->SetPosition({-200, -100});
        cameraNode_->SetScale(2);
        SceneTransform* bg = cameraNode_->FindLayerTransform("bg");
        ASSERT_NE(bg, nullptr);
        ExpectNear(bg->LocalPosition(), c.position);
        ExpectNear(bg->LocalScale(), c.scale);
        // Back to the neutral placement, so that no case can pass on values left over from the one
        // before.
        cameraNode_->SetPosition({0, 0});
        cameraNode_->SetScale(1);
    }
    // A layer made after the influences were bound follows the camera fully.
    SceneTransform* fg = cameraNode_->GetOrAdd("fg");
    cameraNode_->SetPosition({10, 20});
    ExpectNear(fg->LocalPosition(), {10, 20, 0});
    EXPECT_EQ(cameraNode_->GetInfluence("fg"), 1.0f);
    // No layer has this name, so the 0.5 is not kept and the answer stays at the default of 1.
    cameraNode_->SetInfluence("nowhere", 0.5f);
    EXPECT_EQ(cameraNode_->GetInfluence("nowhere"), 1.0f);
}

TEST_F(SceneGraphTest, ShakesStartFromTheUnshakenPlaceAndScaleByInfluence) {
    cameraNode_->SetInfluence("bg", 0.5f);
    cameraNode_->SetPosition({4, 0});
    cameraNode_->ShakeLayers({"bg", "fg"}, {10, 0});  // fg has no camera transform yet
    SceneTransform* bg = cameraNode_->FindLayerTransform("bg");
    // The unshaken place is 4 x 0.5 = 2, and the shake adds 10 x 0.5 = 5.
    ExpectNear(bg->LocalPosition(), {7, 0, 0});
    EXPECT_EQ(cameraNode_->FindLayerTransform("fg"), nullptr);
    cameraNode_->ShakeLayers({"bg"}, {0, -2});
    // The new shake replaces the old one: x returns to 2 instead of staying at 7, and y is -2 x
    // 0.5 = -1.
    ExpectNear(bg->LocalPosition(), {2, -1, 0});
    // With no layers named, the offset goes nowhere, but the earlier shake is still taken back. An
    // empty list therefore ends a shake.
    cameraNode_->ShakeLayers({}, {5, 5});
    ExpectNear(bg->LocalPosition(), {2, 0, 0});
}

TEST_F(SceneGraphTest, DestroyingTheCameraNodeForgetsBindingsButKeepsInfluences) {
    cameraNode_->SetInfluence("bg", 0.5f);
    EXPECT_EQ(cameraNode_->Bindings().size(), 1u);
    // Destroying drops the transforms but not the weights, so a layer's influence need not be set
    // again afterwards.
    cameraNode_->Destroy();
    EXPECT_TRUE(cameraNode_->Bindings().empty());
    EXPECT_EQ(cameraNode_->GetInfluence("bg"), 0.5f);
}

TEST_F(SceneGraphTest, ObjectNodeOffsetAndFactorApplyOnTopOfItsOwnValues) {
    Scene2D::SceneObject object("hero", cameraNode_);
    Scene2D::ObjectNode& root = *object.root;
    SceneTransform* t = root.GetOrAdd("fg");
    ASSERT_NE(t, nullptr);
    root.SetPosition({2, 3});
    root.SetOffset(10, 5);
    // The node's own position plus the offset: 2 + 10 and 3 + 5.
    ExpectNear(t->LocalPosition(), {12, 8, 0});
    root.SetZ(-4);
    ExpectNear(t->LocalPosition(), {12, 8, -4});
    // The getter answers the node's own position, without the offset; the scale getter below
    // likewise leaves out the factor.
    EXPECT_EQ(root.Position(), (Platform::Vector2{2, 3}));

    root.SetScale(2);
    root.SetFlip(true);
    root.SetScaleFactor(0, 1);
    // The scale 2 is multiplied by the factor on each axis. The x factor of 0 flattens the object
    // whatever the flip does, and y stays at 2.
    ExpectNear(t->LocalScale(), {0, 2, 1});
    EXPECT_EQ(root.ScaleFactor(), (Platform::Vector2{0, 1}));
    EXPECT_EQ(root.Scale(), 2.0f);

    root.ResetTransform();  // offset and factor are cleared first, so the reset shows at once
    // The depth of -4 survives, because the reset covers position, scale and flip but not z.
    ExpectNear(t->LocalPosition(), {0, 0, -4});
    ExpectNear(t->LocalScale(), {1, 1, 1});
}

TEST_F(SceneGraphTest, ANewSceneObjectIsWhiteAndHangsUnderTheCameraNode) {
    Scene2D::SceneObject object("hero", cameraNode_);
    EXPECT_EQ(object.color, Platform::Color::White());
    EXPECT_EQ(object.fromColor, Platform::Color::White());
    EXPECT_EQ(object.saturation, 1.0f);
    EXPECT_EQ(object.fromSaturation, 1.0f);
    EXPECT_FALSE(object.description);
    EXPECT_EQ(object.order, 0);
    EXPECT_FALSE(object.position.has_value());
    EXPECT_FALSE(object.imposter);
    // With create false the lookup cannot register the text itself, so a number is found only if
    // the constructor did so.
    EXPECT_EQ(object.root->rid, Scene2D::Node::GetRid("Object<hero>", false));
    EXPECT_EQ(object.root->Parent(), cameraNode_);
    EXPECT_EQ(cameraNode_->Children().back(), object.root);
    EXPECT_TRUE(object.Active());
}

// Records what an imposter asks of the renderer. Materials and textures stay null: the
// imposter only passes them along.
class RecordingImposterRenderer final : public Scene2D::ImposterRenderer {
public:
    std::shared_ptr<Platform::Material> CopyMaterial(const std::shared_ptr<Platform::Material>&) override {
        ++copies;
        return nullptr;
    }
    // Only "_k" gets 42, so a 42 among the recorded floats shows which property was written.
    int PropertyId(std::string_view name) override { return name == "_k" ? 42 : 0; }
    void SetFloat(const std::shared_ptr<Platform::Material>&, int id, float value) override {
        floats.emplace_back(id, value);
    }
    void SetMainTexture(const std::shared_ptr<Platform::Material>&,
                        const std::shared_ptr<Platform::RenderTexture>&) override {
        ++mainTextures;
    }
    std::shared_ptr<Platform::RenderTexture> TakeTexture(int width, int height) override {
        sizes.emplace_back(width, height);
        ++taken;
        return nullptr;
    }
    void ReturnTexture(const std::shared_ptr<Platform::RenderTexture>&) override { ++returned; }
    void AddRectangle(SceneTransform& owner, Platform::Vector2 low, Platform::Vector2 high,
                      const std::shared_ptr<Platform::Material>&) override {
        rectangles.push_back({&owner, low, high});
    }

    struct Rectangle {
        SceneTransform* owner;
        Platform::Vector2 low;
        Platform::Vector2 high;
    };
    int copies = 0;
    int mainTextures = 0;
    // Compared with returned, this shows whether each texture taken was also given back.
    int taken = 0;
    int returned = 0;
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::pair<int, float>> floats;
    std::vector<Rectangle> rectangles;
};

class ImposterTest : public SceneGraphTest {
protected:
    // The capture camera sees the same view at the same pixel size as the scene's camera, so
    // canvas units and pixels stay equal. Its render layer 31 differs from the scene's 5, so a
    // drawing left on the capture layer would be noticed.
    ImposterTest() {
        capture_->SetPixelSize(1080, 1920);
        capture_->SetOrthographicSize(9.6f);
        capture_->SetPosition({0, 0, -10});
        capture_->SetRenderLayer(31);
    }
    std::shared_ptr<OrthographicSceneCamera> capture_ = std::make_shared<OrthographicSceneCamera>();
    RecordingImposterRenderer renderer_;
};

TEST_F(ImposterTest, CapturesEveryLayerAndGivesEveryTextureBack) {
    Scene2D::SceneObject object("hero", cameraNode_);
    // The two leaves draw in different layers, so the imposter needs two of everything: material
    // copies, textures and rectangles.
    auto bgLeaf = TestLeafNode::Create("body", object.root, "bg", 108, 192);
    auto fgLeaf = TestLeafNode::Create("face", object.root, "fg", 54, 96);
    object.root->SetPosition({100, 200});
    object.SetZ(-2);

    Scene2D::Imposter imposter("hero", object, nullptr, capture_.get(), false, renderer_);
    ASSERT_TRUE(imposter.Node());
    EXPECT_EQ(imposter.Node()->rid, Scene2D::Node::GetRid("Imposter<hero>", false));
    EXPECT_EQ(imposter.Node()->Parent(), cameraNode_);
    EXPECT_EQ(imposter.Node()->Position(), object.root->Position());
    EXPECT_EQ(imposter.Node()->Z(), -2.0f);
    EXPECT_EQ(renderer_.copies, 2);
    EXPECT_EQ(renderer_.taken, 2);
    EXPECT_EQ(renderer_.mainTextures, 2);
    ASSERT_EQ(renderer_.rectangles.size(), 2u);
    EXPECT_EQ(renderer_.rectangles[0].owner, imposter.Node()->FindLayerTransform("bg"));
    // The box (1.08 x 1.92 world units: 108 x 192 canvas units) is 108 x 192 pixels here.
    ASSERT_EQ(renderer_.sizes.size(), 2u);
    // The size passes through float world units before it becomes whole pixels, so a difference of
    // one pixel is allowed.
    EXPECT_NEAR(renderer_.sizes[0].first, 108, 1);
    EXPECT_NEAR(renderer_.sizes[0].second, 192, 1);
    // The capture camera is given back its place and size, and the object its render layer.
    EXPECT_EQ(capture_->Position(), (Vector3{0, 0, -10}));
    EXPECT_EQ(capture_->OrthographicSize(), 9.6f);
    EXPECT_EQ(object.root->FindLayerTransform("bg")->RenderLayer(), 5);
    // The leaf's drawing has a render layer of its own, so it is checked separately from the layer
    // transform above it.
    EXPECT_EQ(bgLeaf->Drawing()->RenderLayer(), 5);

    imposter.SetProgress(1.5f);
    imposter.SetProgress(-0.2f);
    // Progress is held to 0..1 and written to both materials: 1.5 arrives as 1 twice, then -0.2 as
    // 0 twice.
    EXPECT_EQ(renderer_.floats, (std::vector<std::pair<int, float>>{{42, 1.0f}, {42, 1.0f}, {42, 0.0f}, {42, 0.0f}}));
    imposter.Destroy();
    EXPECT_EQ(renderer_.returned, 2);
    // The imposter's node can still be reached after Destroy, but it no longer has layer
    // transforms.
    EXPECT_EQ(imposter.Node()->FindLayerTransform("bg"), nullptr);
    (void)fgLeaf;
}

TEST_F(ImposterTest, KeepsTheObjectsShownStateAndSkipsUndefinedLayers) {
    Scene2D::SceneObject object("hero", cameraNode_);
    auto leaf = TestLeafNode::Create("body", object.root, "bg", 108, 192);
    leaf->boundsWhenHidden = true;
    // A layer the scene does not define: reported, but no transform can be made for it.
    auto orphan = TransformNodeInstance::Attach(std::make_shared<TestLeafNode>("ghost", "void", *leaf->Drawing(), 1, 1),
                                                object.root);
    object.SetActive(false);
    Scene2D::Imposter imposter("hero", object, nullptr, capture_.get(), false, renderer_);
    // The capture must leave a hidden object hidden, even though it has to draw it.
    EXPECT_FALSE(object.Active());
    ASSERT_TRUE(imposter.Materials().has_value());
    EXPECT_EQ(imposter.Materials()->size(), 2u);  // one copy more than rectangles
    EXPECT_EQ(renderer_.rectangles.size(), 1u);
    EXPECT_EQ(leaf->updates, 1);  // updated once with 0 before the capture
    (void)orphan;
}

TEST_F(ImposterTest, AnObjectThatDrawsNothingGivesAnEmptyImposter) {
    Scene2D::SceneObject object("hero", cameraNode_);
    Scene2D::Imposter imposter("hero", object, nullptr, capture_.get(), false, renderer_);
    // With nothing to capture there is neither a node nor a material list, so callers must test
    // Node() before using it. The later calls return without asking anything of the renderer.
    EXPECT_FALSE(imposter.Node());
    EXPECT_FALSE(imposter.Materials().has_value());
    imposter.SetProgress(0.5f);
    imposter.Destroy();
    EXPECT_TRUE(renderer_.floats.empty());
    EXPECT_EQ(renderer_.taken, 0);
}

TEST_F(ImposterTest, DestroyingAnObjectDestroysItsTreeAndItsImposter) {
    Scene2D::SceneObject object("hero", cameraNode_);
    auto leaf = TestLeafNode::Create("body", object.root, "bg", 108, 192);
    // The imposter is complete before it is stored, so object.imposter is still null while the
    // object is being captured.
    object.imposter = std::make_shared<Scene2D::Imposter>("hero", object, nullptr, capture_.get(), false, renderer_);
    object.SetZ(-3);
    EXPECT_EQ(object.imposter->Node()->Z(), -3.0f);
    object.Destroy();
    EXPECT_EQ(leaf->destroyed, 1);
    EXPECT_FALSE(object.imposter);
    EXPECT_EQ(renderer_.returned, 1);
    // The first call dropped the imposter, so the second has none to destroy and the count of
    // returned textures stays at 1.
    object.Destroy();
    EXPECT_EQ(renderer_.returned, 1);
}

}  // namespace
}  // namespace Taleweave::Player
