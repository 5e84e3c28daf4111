// The burn and dodge blend modes of the image shader, drawn as the scene draws: the shader
// hands the blend stage values below 0 or above 1, which an 8-bit target clamps before
// blending; a half-float target blends them as they are, giving the modes themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/render/sprite.h"
#include "platform/render/testing/render_test_support.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/nodes/image_shaders.h"

namespace Taleweave::Player {
namespace {

using Platform::Testing::PixelNear;
using Platform::Testing::Rgba;
using Scene2DNodes::ImageNode;

class BurnAndDodgeTest : public Platform::Testing::RenderTest {};

// Draws a quad over a known backdrop for each mode and source, then compares one pixel with the
// mode computed on the CPU.
TEST_F(BurnAndDodgeTest, BlendExactlyIntoAHalfFloatTarget) {
    ASSERT_TRUE(Device().SupportsRenderTextureFormat(Platform::RenderTextureFormat::Half));
    auto made = Platform::RenderTexture::Create(4, 4, Platform::RenderTextureFormat::Half);
    ASSERT_TRUE(made.texture) << made.error;
    const std::shared_ptr<Platform::RenderTexture> target = made.texture;
    // Must equal the colour given to the camera below, since the expected values take it as d.
    const std::array<double, 3> backdrop{0.2, 0.6, 0.8};
    auto camera = PixelCamera(target, {0.2f, 0.6f, 0.8f, 1.0f});
    auto sprite = Platform::Sprite::Create(Device().WhiteTexture());
    auto material = std::make_shared<Platform::Material>(Scene2DNodes::FindNodeShader(Scene2DNodes::kImageShaderName));
    auto quad = Quad(sprite, material, {0, 0, 4, 4});
    struct Mode {
        ImageNode::BlendMode mode;
        double (*blend)(double s, double a, double d);  // the mode, the source's alpha mixing it in
    };
    const Mode modes[] = {
        {ImageNode::BlendMode::ColorBurn,
         [](double s, double a, double d) { return d + a * ((1.0 - (1.0 - d) / s) - d); }},
        {ImageNode::BlendMode::LinearBurn, [](double s, double a, double d) { return d + a * (s - 1.0); }},
        {ImageNode::BlendMode::ColorDodge, [](double s, double a, double d) { return d + a * (d / (1.0 - s) - d); }},
    };
    // Every colour channel stays strictly between 0 and 1, because colour burn divides by s and
    // colour dodge by 1 - s. The second source repeats the first colour at alpha 0.6 to exercise
    // the mixing.
    const std::array<std::array<double, 4>, 3> sources{
        {{0.9, 0.3, 0.5, 1.0}, {0.9, 0.3, 0.5, 0.6}, {0.4, 0.7, 0.95, 1.0}}};
    for (const Mode& mode : modes) {
        const ImageNode::BlendSetup* setup = ImageNode::FindBlendSetup(static_cast<std::int32_t>(mode.mode));
        ASSERT_NE(setup, nullptr);
        // Only `first` is applied below, so a mode with a second pass would be drawn incompletely.
        ASSERT_FALSE(setup->second);  // one pass
        for (const auto& s : sources) {
            SCOPED_TRACE(std::string(setup->first.keyword) + " alpha " + std::to_string(s[3]) + " red " +
                         std::to_string(s[0]));
            // One material serves every case, so the last mode's keyword has to go first. The loop
            // walks a copy of the list, which disabling cannot disturb.
            for (const std::string& k : std::vector<std::string>(material->ShaderKeywords()))
                material->DisableKeyword(k);
            material->EnableKeyword(std::string(setup->first.keyword));
            material->SetInt("_SrcBlend", setup->first.source);
            material->SetInt("_DstBlend", setup->first.destination);
            material->SetInt("_BlendOp", setup->first.operation);
            quad->SetColor({static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]),
                            static_cast<float>(s[3])});
            ASSERT_TRUE(camera->Render());
            const Platform::PixelImage image = Device().ReadPixels(target.get());
            // Starts as the pixel just read and has only its three colours replaced, so alpha
            // matches by construction and is not tested.
            Rgba expected = Platform::Testing::PixelAt(image, 1, 1);
            for (size_t i = 0; i < 3; ++i) {
                // The modes can leave 0 to 1: dodge with s = 0.9 over d = 0.2 gives 0.2 / 0.1 = 2,
                // expected as 255. Burn with s = 0.9 over the same d gives 1 - 0.8 / 0.9 = 0.111,
                // expected as 28.
                const double v = std::clamp(mode.blend(s[i], s[3], backdrop[i]), 0.0, 1.0);
                expected[i] = static_cast<int>(std::lround(v * 255.0));
            }
            EXPECT_TRUE(PixelNear(image, 1, 1, expected, 2));
        }
    }
}

}  // namespace
}  // namespace Taleweave::Player
