// A stored scene (testdata/nodes_e2e/scene.bin) of three layers with images in several blend
// modes, a scrolling image, a camera-faded image and a text node, read through the content
// loader and played by a short chapter on the real story engine; the headless frame at its
// end must match testdata/nodes_e2e/expected.png.
//
// TW_UPDATE_TESTDATA=1 writes the scene, its pictures and the expected frame anew.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/host/png_file.h"
#include "platform/render/testing/render_test_support.h"
#include "player/engine/chapter.h"
#include "player/engine/commands/scene2d.h"
#include "player/engine/engine.h"
#include "player/scene/kinds/testing/scene_e2e_fixture.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/nodes/image_scroll_node.h"
#include "player/scene/nodes/legacy/camera_alpha_node.h"
#include "player/scene/nodes/testing/node_test_support.h"
#include "player/scene/nodes/text_node.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_object.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

using Commands::Scene2D::AddObject;
using Commands::Scene2D::MoveCameraXY;
using Commands::Scene2D::MoveObjectXY;
using Commands::Scene2D::SetObjectColor;
using Commands::Scene2D::SetObjectVars;

// ---- the scene as stored (written only when regenerating) ----

using Platform::Testing::MakeImage;
using Platform::Testing::Rgba;
using Testing::ImageDescription;

// The ASSERT_ macros return from the function they stand in, so this one has to return void, and a
// failed write leaves the pictures after it unwritten.
void WritePictures(const std::filesystem::path& folder) {
    // A sky from blue at the top to a warm glow at the bottom.
    ASSERT_EQ(Platform::WritePng((folder / "sky.png").string(),
                                 MakeImage(9, 16,
                                           [](int, int y) {
                                               // Sixteen rows make y run from 0 to 15, so t covers
                                               // exactly 0 to 1: row 0 is (70, 120, 220) and row 15
                                               // is (250, 200, 150).
                                               const float t = static_cast<float>(y) / 15.0f;
                                               return Rgba{static_cast<int>(70 + 180 * t),
                                                           static_cast<int>(120 + 80 * t),
                                                           static_cast<int>(220 - 70 * t), 255};
                                           })),
              "");
    ASSERT_EQ(
        Platform::WritePng((folder / "sun.png").string(),
                           MakeImage(16, 16,
                                     [](int x, int y) {
                                         // The centre 7.5 lies between pixels 7 and 8, which keeps
                                         // the disc symmetric. Pixel (1, 7) gives 42.25 + 0.25 =
                                         // 42.5 and is filled; pixel (0, 7) gives 56.5 and is not,
                                         // so a transparent border one pixel wide remains on all
                                         // sides.
                                         const float dx = static_cast<float>(x) - 7.5f;
                                         const float dy = static_cast<float>(y) - 7.5f;
                                         return dx * dx + dy * dy < 56.0f ? Rgba{255, 230, 120, 255} : Rgba{0, 0, 0, 0};
                                     })),
        "");
    ASSERT_EQ(Platform::WritePng((folder / "clouds.png").string(),
                                 MakeImage(8, 2,
                                           [](int x, int y) {
                                               // Opaque at x = 0, 3 and 6 in the first row and at x
                                               // = 2 and 5 in the second.
                                               return (x + y) % 3 == 0 ? Rgba{200, 200, 210, 255} : Rgba{0, 0, 0, 0};
                                           })),
              "");
    // A figure: a round head over a body, transparent around them.
    ASSERT_EQ(
        Platform::WritePng((folder / "hero.png").string(), MakeImage(20, 40,
                                                                     [](int x, int y) {
                                                                         const float dx = static_cast<float>(x) - 9.5f;
                                                                         const float dy = static_cast<float>(y) - 7.5f;
                                                                         // The squared radius 36 around (9.5, 7.5) fills rows
                                                                         // 2 to 13, and the body starts at row 14, so head
                                                                         // and body meet without a gap.
                                                                         if (dx * dx + dy * dy < 36.0f)
                                                                             return Rgba{240, 200, 170, 255};
                                                                         if (y >= 14 && y < 38 && x >= 3 && x < 17)
                                                                             return Rgba{60, 90, 160, 255};
                                                                         return Rgba{0, 0, 0, 0};
                                                                     })),
        "");
}

// Builds the three top-level descriptions that ShortChapter adds by id. The ids, the text's
// variable and the fade's target are plain strings that the chapter and the test use again, so a
// name changed here has to change there too, and the stored files have to be regenerated.
Scene2DData StoredScene() {
    Scene2DData data = Testing::SceneOfLayers({"bg", "chara", "ui"});
    // SceneOfLayers keeps the order of the names, so the front entry is "bg"; the other two layers
    // keep their default influence.
    data.layers->front()->influence = 0.5f;

    auto background = std::make_shared<TransformNode::Description>();
    background->id = "background";
    background->AddChild(ImageDescription("sky", "bg", "sky.png", 0, 0, 1080, 1920));
    background->AddChild(ImageDescription("sun", "bg", "sun.png", 700, 1400, 240, 240));
    auto clouds = std::make_shared<ImageScrollNode::Description>();
    clouds->id = "clouds";
    clouds->layer = "bg";
    clouds->path = "clouds.png";
    clouds->y = 1100;
    clouds->w = 1080;
    clouds->h = 240;
    clouds->blendMode = ImageNode::BlendMode::Screen;
    clouds->speedx = 0.2f;
    background->AddChild(clouds);
    auto fade = std::make_shared<Legacy::CameraAlphaNode::Description>();
    fade->id = "sun.fade";
    fade->targets = std::vector<std::string>{"sun"};
    // Alpha falls from 1 to 0 while the camera scale rises from 1.0 to 1.2. The chapter zooms to
    // 1.1, halfway, which gives the sun the alpha of 0.5 that the test expects.
    fade->scaleFrom = 1.0f;
    fade->scaleAlphaFrom = 1.0f;
    fade->scaleTo = 1.2f;
    fade->scaleAlphaTo = 0.0f;
    background->AddChild(fade);

    auto hero = std::make_shared<TransformNode::Description>();
    hero->id = "hero";
    // For the figure, its shade and its glow, x is minus half the width (-200 for 400, -300 for
    // 600, -250 for 500), so all three are centred on the hero object and move with it.
    hero->AddChild(ImageDescription("hero.body", "chara", "hero.png", -200, 100, 400, 800));
    auto shade = ImageDescription("hero.shade", "chara", "", -300, 100, 600, 200, ImageNode::BlendMode::Multiply);
    shade->r = 0.5f;
    shade->g = 0.45f;
    shade->b = 0.7f;
    hero->AddChild(shade);
    auto glow = ImageDescription("hero.glow", "chara", "sun.png", -250, 650, 500, 500, ImageNode::BlendMode::Overlay);
    hero->AddChild(glow);

    auto caption = std::make_shared<TransformNode::Description>();
    caption->id = "caption";
    // 540 is half the canvas width of 1080; the panel's offsets are minus half its size, which
    // centres it on this point.
    caption->x = 540;
    caption->y = 260;
    auto panel = ImageDescription("caption.panel", "ui", "", -480, -110, 960, 220);
    panel->r = 0.08f;
    panel->g = 0.08f;
    panel->b = 0.16f;
    panel->a = 0.8f;
    caption->AddChild(panel);
    auto text = std::make_shared<TextNode::Description>();
    text->id = "caption.text";
    text->layer = "ui";
    // This is the key that the chapter's SetObjectVars command fills on the caption object, not
    // the text to show.
    text->variable = "name";
    text->fontSize = 28;
    text->r = text->g = text->b = 1.0f;
    caption->AddChild(text);

    data.descriptions = Scene2D::DescriptionList{background, hero, caption};
    return data;
}

// ---- the chapter ----

template <class C>
std::shared_ptr<C> At(std::string id, float start) {
    // Returning the concrete command type lets the caller go on to set the fields of that command;
    // id and start time are what all the commands here have in common.
    auto c = std::make_shared<C>();
    c->id = std::move(id);
    c->startTime = start;
    return c;
}

// One state whose commands overlap in time: the walk runs from 0.0 to 0.5 s, the name is set at
// 0.1, the colour at 0.2, and the zoom runs from 0.3 to 0.7. The test must play past 0.7 s before
// it checks end values; a longer command here needs more frames there.
std::shared_ptr<Chapter> ShortChapter() {
    auto addBackground = At<AddObject>("add-background", 0.0f);
    addBackground->objectID = addBackground->descriptionID = "background";
    auto addHero = At<AddObject>("add-hero", 0.0f);
    addHero->objectID = addHero->descriptionID = "hero";
    auto addCaption = At<AddObject>("add-caption", 0.0f);
    addCaption->objectID = addCaption->descriptionID = "caption";
    auto name = At<SetObjectVars>("name", 0.1f);
    name->objectID = "caption";
    name->variables.insert_or_assign("name", "Mira");
    auto walk = At<MoveObjectXY>("walk", 0.0f);
    walk->objectID = "hero";
    walk->x = 540;
    walk->y = 0;
    walk->time = 0.5f;
    auto dusk = At<SetObjectColor>("dusk", 0.2f);
    dusk->objectID = "background";
    dusk->r = 1.0f;
    dusk->g = 0.85f;
    dusk->b = 0.8f;
    dusk->saturation = 0.6f;
    auto zoom = At<MoveCameraXY>("zoom", 0.3f);
    // Has to stay strictly between the fade's 1.0 and 1.2 for the sun to be partly transparent; at
    // either end the test could not tell a working fade from a fixed alpha.
    zoom->scale = 1.1f;
    zoom->time = 0.4f;
    Chapter::CommandState state;
    state.id = "main";
    // The walk starts at 0.0 like the command that adds the hero, and is listed after it.
    state.commands = {addBackground, addHero, addCaption, name, walk, dusk, zoom};
    auto chapter = std::make_shared<Chapter>();
    chapter->states = {state};
    return chapter;
}

// ---- the test ----

class SceneNodesEndToEndTest : public Testing::StoredSceneTest {
protected:
    SceneNodesEndToEndTest() : StoredSceneTest("nodes_e2e") {}
};

TEST_F(SceneNodesEndToEndTest, AStoredSceneIsDrawnByItsNodesAsTheChapterPlays) {
    // The pictures are written here because StoreScene writes only scene.bin. Both happen before
    // loading, so a regenerating run reads back what it has just stored.
    if (Testing::Regenerating()) {
        std::filesystem::create_directories(folder_);
        WritePictures(folder_);
    }
    // Without regeneration this writes nothing and returns true, so an ordinary run tests the
    // stored file and not the descriptions built above.
    ASSERT_TRUE(StoreScene(StoredScene()));

    // The scene data as the app flow reads it.
    const std::shared_ptr<Scene2DData> data = LoadStoredScene();
    ASSERT_TRUE(data) << "no scene data in " << folder_;

    // The flag is checked directly after Load, with no frame in between, so the load has to finish
    // within the call.
    bool ready = false;
    Engine::SetChapter(ShortChapter(), [] {});
    Engine::Load(std::nullopt, [&] { ready = true; });
    ASSERT_TRUE(ready);
    // 12 frames of 0.1 s play 1.2 s, well past the end of the zoom at 0.7 s, so the checks below
    // see settled values.
    for (int i = 0; i < 12; ++i) Frame(0.1f);

    // The story got where it should: nodes built from the stored descriptions.
    const auto caption = scene_->FindObject("caption");
    const auto hero = scene_->FindObject("hero");
    const auto background = scene_->FindObject("background");
    ASSERT_TRUE(caption && hero && background);
    // The cast gives null both for a missing node and for a node of another kind, so the one
    // assertion covers the two cases.
    const auto text = std::dynamic_pointer_cast<TextNodeInstance>(caption->root->FindNode("caption.text"));
    ASSERT_TRUE(text && text->Label());
    EXPECT_EQ(text->Label()->Text(), "Mira");
    EXPECT_EQ(hero->root->X(), 540.0f);
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageScrollNodeInstance>(background->root->FindNode("clouds")));
    const auto sun = std::dynamic_pointer_cast<ImageNodeInstance>(background->root->FindNode("sun"));
    ASSERT_TRUE(sun);
    EXPECT_NEAR(sun->GetMaterials()->front()->MainColor().a, 0.5f, 0.02f);  // zoomed to 1.1
    const auto glow = std::dynamic_pointer_cast<ImageNodeInstance>(hero->root->FindNode("hero.glow"));
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->GetMaterials()->size(), 2u);
    // Covers what was logged up to this point, loading and playing included; the screenshot comes
    // after it.
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error), 0u);

    const Platform::PixelImage frame = Screenshot();
    ASSERT_EQ(frame.width, kScreenWidth);
    Platform::PixelImage expected;
    ASSERT_EQ(ExpectedPicture(frame, expected), "");
    // The loop below indexes both pictures with offsets taken from the frame, so a smaller
    // expected picture would be read past its end. These checks must stay fatal and come first.
    ASSERT_EQ(expected.width, frame.width);
    ASSERT_EQ(expected.height, frame.height);
    // Every channel within 6, except for a few pixels of text edges (at most 0.5 %).
    int off = 0;
    int worst = 0;
    for (size_t i = 0; i < frame.rgba.size(); i += 4) {
        int d = 0;
        // A pixel counts by its worst colour channel: differences of 2, 7 and 1 give d = 7, which
        // is over the limit of 6. The fourth byte, alpha, is not compared.
        for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int{frame.rgba[i + c]} - int{expected.rgba[i + c]}));
        worst = std::max(worst, d);
        if (d > 6) ++off;
    }
    // 180 * 320 / 200 = 288 pixels, which is 0.5 % of the 57600 in the frame.
    const int allowed = kScreenWidth * kScreenHeight / 200;
    if (off > allowed) {
        // The frame is saved only on failure, under a fixed name, so a later failing run replaces
        // the picture of an earlier one.
        const auto actualPath = std::filesystem::temp_directory_path() / "tw_scene_nodes_e2e_actual.png";
        Platform::WritePng(actualPath.string(), frame);
        ADD_FAILURE() << off << " pixels differ by more than 6 (worst " << worst << "); this frame is in "
                      << actualPath;
    }
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
