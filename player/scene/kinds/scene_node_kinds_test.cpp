// The node kinds' one list, as the app's stage and the end-to-end tests of stored scenes have
// it: every kind serves its descriptions while the object it was added to lives (the particles
// and video types their supports too), its stored classes read back under their names, and
// the kinds say which of their descriptions need a frame that keeps the blend unclamped.

#include "player/scene/kinds/scene_node_kinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "common/binary_serializer.h"
#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "player/scene/anchor_node.h"
#include "player/scene/dragonbones/dragonbones_anchor_node.h"
#include "player/scene/dragonbones/dragonbones_node.h"
#include "player/scene/dragonbones/dragonbones_skin_node.h"
#include "player/scene/dragonbones/dragonbones_tags_node.h"
#include "player/scene/dragonbones/dragonbones_variants_node.h"
#include "player/scene/node_type.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/nodes/image_scroll_node.h"
#include "player/scene/nodes/legacy/breath_node.h"
#include "player/scene/nodes/legacy/camera_alpha_node.h"
#include "player/scene/nodes/testing/node_test_support.h"
#include "player/scene/nodes/text_node.h"
#include "player/scene/particles/particles_node.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/scene_services.h"
#include "player/scene/sequence_node.h"
#include "player/scene/spine/animation_node.h"
#include "player/scene/spine/spine_node.h"
#include "player/scene/spine/spine_skin_node.h"
#include "player/scene/transform_node.h"
#include "player/scene/variants_node.h"
#include "player/scene/video/video_node.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

// A null type gives false, because dynamic_cast of a null pointer is null; a kind that is not
// registered thus shows as a failed expectation and not as a crash.
template <class Type>
bool Is(const Scene2D::INodeType* type) {
    return dynamic_cast<const Type*>(type) != nullptr;
}

// A headless render device and a world of the test's own story, without node types.
class SceneNodeKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::TestHost();
        auto created = Platform::RenderDevice::Create();
        // A fatal failure here ends SetUp before the world is made, and googletest then skips the
        // test body but still runs TearDown, where resetting an empty pointer does nothing.
        ASSERT_TRUE(created.device) << created.error;
        device_ = std::move(created.device);
        world_ = std::make_unique<Platform::World>(log_);
    }
    void TearDown() override {
        // Reverse of the order in SetUp: the world goes while the device still exists.
        world_.reset();
        device_.reset();
    }

    SceneServices::Scope story_;  // first: the world is made and ends in it
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    std::unique_ptr<Platform::RenderDevice> device_;
    std::unique_ptr<Platform::World> world_;
};

// Asks the same lookups three times: before the kinds are added, while their object lives, and
// after it is destroyed.
TEST_F(SceneNodeKindsTest, EveryKindServesItsDescriptionsWhileItsObjectLives) {
    // The description's type is the key of the lookup, `is` checks the class of the node type
    // found, and the name only labels a failure.
    struct Kind {
        const char* name;
        const std::type_info* description;
        bool (*is)(const Scene2D::INodeType*);
    };
    // One row for each node type, not for each entry of the kinds' list: the DragonBones entry
    // alone accounts for five rows. The table is not derived from that list, so a new node type is
    // checked only once it has a row here.
    const Kind kinds[] = {
        {"transform", &typeid(TransformNode::Description), &Is<TransformNode>},
        {"variants", &typeid(VariantsNode::Description), &Is<VariantsNode>},
        {"anchor", &typeid(AnchorNode::Description), &Is<AnchorNode>},
        {"sequence", &typeid(SequenceNode::Description), &Is<SequenceNode>},
        {"image", &typeid(ImageNode::Description), &Is<ImageNode>},
        {"image scroll", &typeid(ImageScrollNode::Description), &Is<ImageScrollNode>},
        {"text", &typeid(TextNode::Description), &Is<TextNode>},
        {"breath", &typeid(Legacy::BreathNode::Description), &Is<Legacy::BreathNode>},
        {"camera alpha", &typeid(Legacy::CameraAlphaNode::Description), &Is<Legacy::CameraAlphaNode>},
        {"DragonBones character", &typeid(DragonbonesNode::Description), &Is<DragonbonesNode>},
        {"DragonBones anchor", &typeid(DragonbonesAnchorNode::Description), &Is<DragonbonesAnchorNode>},
        {"DragonBones tags", &typeid(Legacy::DragonbonesTagsNode::Description), &Is<Legacy::DragonbonesTagsNode>},
        {"DragonBones variants", &typeid(DragonbonesVariantsNode::Description), &Is<DragonbonesVariantsNode>},
        {"DragonBones skin", &typeid(DragonbonesSkinNode::Description), &Is<DragonbonesSkinNode>},
        {"Spine character", &typeid(SpineNode::Description), &Is<SpineNode>},
        {"Spine skin", &typeid(SpineSkinNode::Description), &Is<SpineSkinNode>},
        {"Spine animation", &typeid(AnimationNode::Description), &Is<AnimationNode>},
        {"particles", &typeid(ParticlesNode::Description), &Is<ParticlesNode>},
        {"video", &typeid(VideoNode::Description), &Is<VideoNode>},
    };
    // Nothing may be registered yet; otherwise a type left over from elsewhere could satisfy the
    // checks further down.
    for (const Kind& kind : kinds) EXPECT_EQ(Scene2D::FindNodeType(*kind.description), nullptr) << kind.name;
    EXPECT_EQ(Scene2D::ParticleSupport(), nullptr);
    EXPECT_EQ(Scene2D::VideoSupport(), nullptr);

    Platform::Object& types = world_->CreateObject("node types");
    // An empty setup is enough for all the kinds to register, video included, though it has
    // neither a fetcher nor a sound device.
    AddSceneNodeKinds(types, {});
    for (const Kind& kind : kinds) EXPECT_TRUE(kind.is(Scene2D::FindNodeType(*kind.description))) << kind.name;
    // The support interface is served by the node type itself, so the cast from one to the other
    // has to succeed.
    EXPECT_TRUE(dynamic_cast<ParticlesNode*>(Scene2D::ParticleSupport()) != nullptr);
    EXPECT_TRUE(dynamic_cast<VideoNode*>(Scene2D::VideoSupport()) != nullptr);
    // The image scroll node builds through the image node of the same list.
    const auto* scroll = dynamic_cast<ImageScrollNode*>(Scene2D::FindNodeType(typeid(ImageScrollNode::Description)));
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(scroll, nullptr);
    // Compares identity, not just class: the scroll node must hold the very image node that the
    // lookup returns.
    EXPECT_EQ(scroll->_imageNode.Get(), Scene2D::FindNodeType(typeid(ImageNode::Description)));

    // Only asks for the destruction; the tick carries it out. After that tick `types` and `scroll`
    // point to objects that are gone, so the remaining checks go through the lookups alone.
    world_->Destroy(&types);
    world_->Tick(0.0f);  // destroyed at the end of the frame
    // The lookups must return to null, as they were at the start, and not keep pointers to
    // destroyed components.
    for (const Kind& kind : kinds) EXPECT_EQ(Scene2D::FindNodeType(*kind.description), nullptr) << kind.name;
    EXPECT_EQ(Scene2D::ParticleSupport(), nullptr);
    EXPECT_EQ(Scene2D::VideoSupport(), nullptr);
}

// Which descriptions need a frame that keeps the blend unclamped, as the kinds of the list
// answer: the burning and dodging images, and every grouping kind that holds one.
TEST_F(SceneNodeKindsTest, TheKindsSayWhichDescriptionsNeedAnUnclampedFrame) {
    // The kinds themselves give the answers, so they have to be in place before the first
    // question.
    AddSceneNodeKinds(world_->CreateObject("node types"), {});
    // Makes a fresh description on each call, so no two parents below share a child.
    const auto image = [](ImageNode::BlendMode mode) {
        auto d = std::make_shared<ImageNode::Description>();
        d->id = "image";
        d->blendMode = mode;
        return d;
    };
    auto burnScroll = std::make_shared<ImageScrollNode::Description>();
    // The scroll description has a blend mode of its own, so this case does not pass through an
    // image description.
    burnScroll->blendMode = ImageNode::BlendMode::LinearBurn;
    auto variants = std::make_shared<VariantsNode::Description>();
    variants->name = "look";
    variants->values->insert_or_assign("plain", image(ImageNode::BlendMode::Multiply));
    // One dodging value beside a multiplying one is enough for the whole set to need the unclamped
    // frame.
    variants->values->insert_or_assign("dodge", image(ImageNode::BlendMode::ColorDodge));
    auto group = std::make_shared<TransformNode::Description>();
    // A group whose children are both expected not to need it, which shows that grouping alone
    // does not turn the answer to true.
    group->AddChild(std::make_shared<DragonbonesNode::Description>());
    group->AddChild(image(ImageNode::BlendMode::Screen));
    auto burning = std::make_shared<TransformNode::Description>();
    // The dodging image now lies two levels down, group to variants to image, so a true answer
    // requires the search to go on through nested groups.
    burning->AddChild(variants);

    // `what` only labels a failure; `needs` is the expected answer.
    struct Case {
        const char* what;
        Scene2D::DescriptionPtr description;
        bool needs;
    };
    const Case cases[] = {
        {"a plain image", image(ImageNode::BlendMode::Normal), false},
        {"an overlay image", image(ImageNode::BlendMode::Overlay), false},
        {"a burning image", image(ImageNode::BlendMode::ColorBurn), true},
        {"a burning scroll", burnScroll, true},
        {"a dodge among the variants", variants, true},
        {"a group of a character and a screen", group, false},
        {"a group with the variants", burning, true},
        {"a breath", std::make_shared<Legacy::BreathNode::Description>(), false},
        {"a Spine character", std::make_shared<SpineNode::Description>(), false},
        {"a video", std::make_shared<VideoNode::Description>(), false},
        {"particles", std::make_shared<ParticlesNode::Description>(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Scene2D::NeedsUnclampedBlend(c.description), c.needs) << c.what;
}

// The list registers every kind's stored classes, each under its nested and its top-level
// name.
TEST(SceneNodeKindsStoredTest, EveryNodeDescriptionReadsBackUnderItsStoredName) {
    // Uses no fixture: storing and reading descriptions needs the registered classes but no world,
    // device or node component. The registration comes first, as both directions below depend on
    // it.
    RegisterSceneNodeKinds();
    auto image = std::make_shared<ImageNode::Description>();
    image->id = "bg";
    image->path = "pics/bg.png";
    image->layer = "back";
    image->w = 1080;
    image->blendMode = ImageNode::BlendMode::SoftLight;
    // Of the colour only green is changed, so the checks below can tell a stored value (g) from an
    // untouched default (r).
    image->g = 0.5f;
    auto scroll = std::make_shared<ImageScrollNode::Description>();
    scroll->id = "sea";
    scroll->speedx = 0.25f;
    scroll->scaley = 2.0f;
    scroll->blendMode = static_cast<ImageNode::BlendMode>(14);  // outside the table, kept
    auto text = std::make_shared<TextNode::Description>();
    text->id = "label";
    text->text = "Hello";
    text->alignment = TextNode::TextAlignment::Right;
    text->variable = "name";
    auto breath = std::make_shared<Legacy::BreathNode::Description>();
    breath->id = "breath";
    breath->target = "bg";
    breath->weightAY = 0.5f;
    auto fade = std::make_shared<Legacy::CameraAlphaNode::Description>();
    fade->id = "fade";
    fade->targets = std::vector<std::string>{"bg", "sea"};
    fade->scaleTo = 2.0f;

    Scene2DData data;
    // The list holds the five by their base type, so the concrete class of each has to survive
    // through its stored name. Their order matters too, since the checks below go by index.
    data.descriptions = Scene2D::DescriptionList{image, scroll, text, breath, fade};
    const auto bytes = Common::BinarySerializer::Serialize(data);
    // Fatal, because the bytes are dereferenced on the next line.
    ASSERT_TRUE(bytes);
    const auto read = Common::BinarySerializer::Deserialize<Scene2DData>(*bytes).value();
    // Checks the object, then its list, then the count, each guarding the one after it; the
    // indexes 0 to 4 below rely on the five.
    ASSERT_TRUE(read && read->descriptions && read->descriptions->size() == 5);
    const auto& list = *read->descriptions;
    const auto* i = dynamic_cast<const ImageNode::Description*>(list[0].get());
    // The cast alone would also accept a derived class, so the exact type is compared as well. The
    // null test stands first because typeid of a dereferenced null pointer throws.
    ASSERT_TRUE(i != nullptr && typeid(*i) == typeid(ImageNode::Description));
    EXPECT_EQ(i->path, "pics/bg.png");
    EXPECT_EQ(i->blendMode, ImageNode::BlendMode::SoftLight);
    EXPECT_EQ(i->g, 0.5f);
    // Never assigned above, so it must come back as the 1 of a fresh description.
    EXPECT_EQ(i->r, 1.0f);
    const auto* s = dynamic_cast<const ImageScrollNode::Description*>(list[1].get());
    ASSERT_NE(s, nullptr);
    // Exact comparison of floats works here, as 0.25, 0.5, 1 and 2 are all represented exactly in
    // binary.
    EXPECT_EQ(s->speedx, 0.25f);
    EXPECT_EQ(s->scalex, 1.0f);
    EXPECT_EQ(s->scaley, 2.0f);
    // Compared as a number, since 14 has no enumerator: reading must neither reject the value nor
    // replace it with a known mode.
    EXPECT_EQ(static_cast<int>(s->blendMode), 14);
    const auto* t = dynamic_cast<const TextNode::Description*>(list[2].get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "Hello");
    // Another untouched field; 16 is the size a text description has when none is set.
    EXPECT_EQ(t->fontSize, 16);
    EXPECT_EQ(t->alignment, TextNode::TextAlignment::Right);
    EXPECT_EQ(t->variable, "name");
    const auto* b = dynamic_cast<const Legacy::BreathNode::Description*>(list[3].get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->weightAY, 0.5f);
    // Only weightAY was set on the breath, so this too checks a default next to a stored value.
    EXPECT_EQ(b->speedB, 1.0f);
    const auto* f = dynamic_cast<const Legacy::CameraAlphaNode::Description*>(list[4].get());
    ASSERT_NE(f, nullptr);
    // Compares the contents and order of the list, so a lost, added or swapped target fails.
    EXPECT_EQ(f->targets, (std::vector<std::string>{"bg", "sea"}));

    // The main name is the nested form, with a plus sign between the node class and its
    // description; the legacy kinds carry a further namespace part.
    EXPECT_EQ(Common::ClassOf<ImageNode::Description>().Name(), "Taleweave.Player.Scene2DNodes.ImageNode+Description");
    EXPECT_EQ(Common::ClassOf<Legacy::CameraAlphaNode::Description>().Name(),
              "Taleweave.Player.Scene2DNodes.Legacy.CameraAlphaNode+Description");
    // The second, shorter names leave out the inner namespaces, for legacy kinds too. They are
    // only looked up here: a missing one would leave data that uses that name without a class to
    // read into.
    for (const char* name : {"Taleweave.Player.ImageNode+Description", "Taleweave.Player.ImageScrollNode+Description",
                             "Taleweave.Player.TextNode+Description", "Taleweave.Player.BreathNode+Description",
                             "Taleweave.Player.CameraAlphaNode+Description"}) {
        // The name is printed because the loop would otherwise not tell which of the five failed.
        EXPECT_NE(Common::FindClass(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
