// The text node on the headless renderer: font size, anchor and scale as built, text from
// variables, colours, bounds and hits, and the text drawn at its size and anchor.

#include "player/scene/nodes/text_node.h"

#include <gtest/gtest.h>

#include "platform/render/renderer.h"
#include "platform/text/font.h"
#include "platform/text/font_library.h"
#include "player/scene/nodes/testing/node_test_support.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

using Testing::PixelFromBottom;

// Leaves the colour at the default opaque black and names no variable; tests change the returned
// description before building.
std::shared_ptr<TextNode::Description> Text(std::string id, std::string text, int fontSize = 16,
                                            TextNode::TextAlignment alignment = TextNode::TextAlignment::Center) {
    auto d = std::make_shared<TextNode::Description>();
    d->id = std::move(id);
    d->layer = "fg";
    d->text = std::move(text);
    d->fontSize = fontSize;
    d->alignment = alignment;
    return d;
}

// Columns and rows of the frame holding ink (alpha above half), from the bottom.
struct Ink {
    // The starting values lie outside any frame drawn here, so the first inked pixel replaces all
    // four, and right stays -1 when there is none.
    int left = 1 << 20, bottom = 1 << 20, right = -1, top = -1;
    bool Any() const { return right >= 0; }
};
Ink InkOf(const Platform::PixelImage& frame) {
    Ink ink;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            // Index 3 is alpha: 127 is skipped, 128 counts as ink.
            if (PixelFromBottom(frame, x, y)[3] < 128) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::min(ink.bottom, y);
            ink.top = std::max(ink.top, y);
        }
    }
    return ink;
}

// Builds texts through the registered node type below one group node, so each test goes through
// TextNode::Create and its refusals.
class TextNodeTest : public Testing::NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        // The text sits on a group in the middle of the canvas.
        group_ = TransformNodeInstance::Create("group", object_->root);
        // The canvas is 64 units wide, so 32 is its middle; the drawing test counts its pixel
        // positions from this point.
        group_->SetPosition({32, 32});
    }
    // A null from Create stays null through the cast, which lets a test check a refusal with
    // EXPECT_FALSE. The resource source can be null because Create ignores it.
    std::shared_ptr<TextNodeInstance> Build(const std::shared_ptr<TextNode::Description>& d) {
        return std::dynamic_pointer_cast<TextNodeInstance>(types_.text->Create(nullptr, d, group_));
    }
    std::shared_ptr<TransformNodeInstance> group_;
};

TEST_F(TextNodeTest, FontSizeAnchorAndScaleAreSetAsBuilt) {
    EXPECT_FALSE(Build(Text("zero", "a", 0)));
    EXPECT_FALSE(Build(Text("negative", "a", -3)));
    auto noLayer = Text("nolayer", "a");
    noLayer->layer = "";
    EXPECT_FALSE(Build(noLayer));
    // An unknown layer name is refused just like an empty one.
    noLayer->layer = "missing";
    EXPECT_FALSE(Build(noLayer));

    const std::pair<int, int> sizes[] = {{1, 2}, {16, 32}, {40, 80}};
    for (const auto& [size, component] : sizes) {
        auto node = Build(Text("size" + std::to_string(size), "a", size));
        ASSERT_TRUE(node);
        // The label carries twice the described size, 1 becoming 2 and 40 becoming 80.
        EXPECT_EQ(node->Label()->FontSize(), component);
    }
    const std::pair<TextNode::TextAlignment, TextLabel::Anchor> anchors[] = {
        {TextNode::TextAlignment::Left, TextLabel::Anchor::MiddleLeft},
        {TextNode::TextAlignment::Center, TextLabel::Anchor::MiddleCenter},
        {TextNode::TextAlignment::Right, TextLabel::Anchor::MiddleRight},
        {static_cast<TextNode::TextAlignment>(7), TextLabel::Anchor::UpperLeft},  // left unset
    };
    // The counter gives each text an id of its own.
    int n = 0;
    for (const auto& [alignment, anchor] : anchors) {
        auto node = Build(Text("anchor" + std::to_string(n++), "a", 16, alignment));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->Label()->GetAnchor(), anchor);
    }

    auto d = Text("plain", "");
    auto node = Build(d);
    ASSERT_TRUE(node);
    const auto* t = node->Label()->GetComponent<SceneTransform>();
    EXPECT_EQ(t->Name(), "plain");
    EXPECT_EQ(t->Parent(), group_->FindLayerTransform("fg"));
    EXPECT_EQ(t->LocalPosition(), (Platform::Vector3{0, 0, 0}));
    // The layer root has scale 0.01 (64 canvas units over 0.64 world units).
    EXPECT_NEAR(t->LocalScale().x, 12.5f, 1e-4f);
    // 0.125 / 0.01 = 12.5, compared with a tolerance because 0.01 has no exact float value.
    EXPECT_NEAR(t->LocalScale().y, 12.5f, 1e-4f);
    EXPECT_EQ(node->Label()->GetColor(), (Platform::Color{0, 0, 0, 1}));
    EXPECT_EQ(node->Label()->Text(), "");

    // Another layer root scale gives another text scale.
    (*layers_)[1]->Root()->SetLocalScale({2, 4, 1});
    // The scale is read when the text is built, so only texts built after the change get it: 0.125
    // / 2 = 0.0625 and 0.125 / 4 = 0.03125, both exact in binary and therefore compared exactly.
    auto scaled = Build(Text("scaled", "a"));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->Label()->GetComponent<SceneTransform>()->LocalScale(), (Platform::Vector3{0.0625f, 0.03125f, 1}));
    (*layers_)[1]->Root()->SetLocalScale({0, 1, 1});
    // One zero axis is enough for a refusal, even with y at 1.
    EXPECT_FALSE(Build(Text("flat", "a")));
}

TEST_F(TextNodeTest, VariablesReplaceTheTextOnlyWhenOneIsNamed) {
    auto named = Text("named", "start");
    named->variable = "name";
    auto node = Build(named);
    // This one names no variable, so the same map must leave it alone.
    auto plain = Build(Text("plain", "fixed"));
    ASSERT_TRUE(node && plain);
    EXPECT_EQ(node->Label()->Text(), "start");
    Scene2D::Variables vars;
    vars.insert_or_assign("name", "Mira");
    node->SetVariables(vars);
    plain->SetVariables(vars);
    EXPECT_EQ(node->Label()->Text(), "Mira");
    EXPECT_EQ(plain->Label()->Text(), "fixed");
    // The map no longer has the name, and the text turns empty instead of going back to "start" or
    // keeping "Mira".
    node->SetVariables({});
    EXPECT_EQ(node->Label()->Text(), "");
}

TEST_F(TextNodeTest, TheLayerColourTimesTheSaturatedTextColour) {
    auto d = Text("coloured", "a");
    d->r = 1.0f;
    d->a = 0.5f;
    auto node = Build(d);
    ASSERT_TRUE(node);
    // As built, the label has the description's own alpha.
    EXPECT_EQ(node->Label()->GetColor(), (Platform::Color{1, 0, 0, 0.5f}));
    // The text is on "fg", so a colour for "bg" must not reach it, not even a fully clear one.
    node->SetLayerColor("bg", {0, 0, 0, 0}, 0.0f);
    EXPECT_EQ(node->Label()->GetColor(), (Platform::Color{1, 0, 0, 0.5f}));
    // The alpha now comes from the layer colour alone, so the 0.5 of the description gives way to
    // 1.
    node->SetLayerColor("fg", Platform::Color::White(), 1.0f);
    EXPECT_EQ(node->Label()->GetColor(), (Platform::Color{1, 0, 0, 1}));
    node->SetLayerColor("fg", {1, 1, 1, 0.5f}, 1.0f);
    EXPECT_EQ(node->Label()->GetColor(), (Platform::Color{1, 0, 0, 0.5f}));
    // Without saturation the colour collapses to its luminance. Only red is set, so all three
    // channels end at red's weight, 0.299, while alpha stays 1.
    node->SetLayerColor("fg", Platform::Color::White(), 0.0f);
    const Platform::Color grey = node->Label()->GetColor();
    EXPECT_NEAR(grey.r, 0.299f, 1e-6f);
    EXPECT_NEAR(grey.g, 0.299f, 1e-6f);
    EXPECT_NEAR(grey.b, 0.299f, 1e-6f);
    EXPECT_EQ(grey.a, 1.0f);
}

// Compares three views of one text: the pixels drawn, the box that the font's layout predicts, and
// the bounds and hits the node reports. Pixel rows count from the bottom, as World and the ink do.
TEST_F(TextNodeTest, TheTextIsDrawnAtItsSizeAroundItsAnchor) {
    const auto font = Platform::FontLibrary::Default();
    ASSERT_TRUE(font);
    const TextNode::TextAlignment alignments[] = {TextNode::TextAlignment::Left, TextNode::TextAlignment::Center,
                                                  TextNode::TextAlignment::Right};
    int n = 0;
    for (TextNode::TextAlignment alignment : alignments) {
        SCOPED_TRACE(static_cast<int>(alignment));
        auto d = Text("t" + std::to_string(n++), "HH", 8, alignment);
        // The helper's default is black; white is set here on all three channels.
        d->r = d->g = d->b = 1.0f;
        auto node = Build(d);
        ASSERT_TRUE(node);
        const Ink ink = InkOf(Draw());
        // Without ink the starting values of Ink would go into the arithmetic below.
        ASSERT_TRUE(ink.Any());
        // Font size 8 is 16 on the label: an em of 1.6 label units, 0.2 world units, 20 pixels.
        // DejaVu's capital H is 0.729 em high and sits on the baseline.
        const int height = ink.top - ink.bottom + 1;
        // 0.729 x 20 is 14.58 pixels; the tolerance allows for edges that fall between pixels.
        EXPECT_NEAR(height, 0.729f * 20.0f, 1.5f);
        // The layout is made at 16, the label's size, not at the 8 of the description.
        const Platform::TextLayout layout = Platform::TextLayout::Make(*font, "HH", 16);
        const float scale = 20.0f / 16.0f;  // pixels on screen per layout pixel
        // All three anchors are vertically in the middle, so the box reaches half its height above
        // the group's y of 32.
        const float boxTop = 32.0f + layout.height * scale / 2.0f;
        // The baseline lies one ascender below the top of the box, and the lowest ink of an H
        // rests on it.
        EXPECT_NEAR(static_cast<float>(ink.bottom), boxTop - layout.metrics.ascender * scale, 1.5f);
        const float width = layout.width * scale;
        // The anchor point stays at x 32: the box starts there, is centred on it, or ends there.
        const float left = alignment == TextNode::TextAlignment::Left     ? 32.0f
                           : alignment == TextNode::TextAlignment::Center ? 32.0f - width / 2.0f
                                                                          : 32.0f - width;
        // The ink lies within the box, less the side bearings.
        EXPECT_GE(static_cast<float>(ink.left), left - 0.5f);
        EXPECT_LE(static_cast<float>(ink.left), left + 3.0f);
        EXPECT_LE(static_cast<float>(ink.right + 1), left + width + 0.5f);
        EXPECT_GE(static_cast<float>(ink.right + 1), left + width - 3.0f);

        Platform::Bounds bounds;
        ASSERT_TRUE(node->GetBounds(bounds));
        // The lower left corner of the predicted box, turned into world units to match the bounds.
        const Platform::Vector2 boxLow = World(left, boxTop - layout.height * scale);
        EXPECT_NEAR(bounds.Min().x, boxLow.x, 1e-4f);
        EXPECT_NEAR(bounds.Min().y, boxLow.y, 1e-4f);
        // 64 canvas units cover 0.64 world units, hence the division by 100.
        EXPECT_NEAR(bounds.Size().x, width / 100.0f, 1e-4f);
        // One pixel inside the left edge hits and one pixel outside misses, which also proves that
        // the alignment moves the hit area.
        EXPECT_TRUE(node->HitTest(World(left + 1.0f, 32.0f)));
        EXPECT_FALSE(node->HitTest(World(left - 1.0f, 32.0f)));
        node->SetActive(false);
        // The same point that hit before now misses, because GetBounds reports false for an
        // inactive text.
        EXPECT_FALSE(node->HitTest(World(left + 1.0f, 32.0f)));
        node->Destroy();
        // Null at once, before EndFrame runs, since Destroy resets the node's handle itself.
        EXPECT_EQ(node->Label(), nullptr);
        EXPECT_FALSE(node->GetBounds(bounds));
        EndFrame();
    }
}

TEST_F(TextNodeTest, ACopyOfTheLabelDrawsTheSameTextWithARendererOfItsOwn) {
    auto node = Build(Text("copied", "HH", 8, TextNode::TextAlignment::Right));
    ASSERT_TRUE(node);
    TextLabel& label = *node->Label();
    // Changed after building, so the copy has to take over the label's current red and not the
    // description's black.
    label.SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    // Makes sure the original has a texture, so that the inequality at the end compares two real
    // ones.
    ASSERT_TRUE(label.Texture());
    Platform::Object* copied = world_->Instantiate(label.GetObject());
    ASSERT_NE(copied, nullptr);
    const auto* copy = copied->GetComponent<TextLabel>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Text(), "HH");
    EXPECT_EQ(copy->FontSize(), label.FontSize());
    EXPECT_EQ(copy->GetAnchor(), TextLabel::Anchor::MiddleRight);
    EXPECT_EQ(copy->GetFont(), label.GetFont());
    EXPECT_EQ(copy->GetColor(), label.GetColor());
    // The colour has to reach the copy's own renderer too, not just its label.
    EXPECT_EQ(copy->Renderer()->GetColor(), label.GetColor());
    EXPECT_NE(copy->Renderer(), label.Renderer());
    EXPECT_EQ(copy->LocalBounds(), label.LocalBounds());
    ASSERT_TRUE(copy->Texture());
    EXPECT_NE(copy->Texture(), label.Texture());
}

TEST_F(TextNodeTest, DepthMovesOnlyZ) {
    auto node = Build(Text("z", "a"));
    ASSERT_TRUE(node);
    // A negative depth; x and y must come through SetZ untouched.
    node->SetZ(-0.5f);
    EXPECT_EQ(node->Label()->GetComponent<SceneTransform>()->LocalPosition(), (Platform::Vector3{0, 0, -0.5f}));
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
