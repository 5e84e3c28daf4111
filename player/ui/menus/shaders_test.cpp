// Every shader the player draws with, as the GPU gets it: registered under its name, and
// compiled and linked on the real GL ES 3 context in each keyword variant (none, each keyword
// alone, all of them together), with nothing logged.
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/shader.h"
#include "platform/render/testing/render_test_support.h"
#include "player/engine/modules/transitions/transition_shaders.h"
#include "player/scene/nodes/image_shaders.h"
#include "player/scene/object_transition_shaders.h"
#include "player/scene/particles/particle_shaders.h"
#include "player/scene/spine/spine_shaders.h"
#include "player/scene/video/video_shaders.h"
#include "player/ui/menus/rounded_corners.h"

namespace Taleweave::Player {
namespace {

using Platform::Material;
using Platform::Shader;
using Platform::ShaderRegistry;

class ShadersTest : public Platform::Testing::RenderTest {
protected:
    // Has to run before a test looks for a shader. It returns void because ASSERT_TRUE needs that;
    // a failed one leaves only this helper, so the registrations after it are skipped while the
    // calling test goes on.
    static void RegisterEveryShader() {
        Scene2DNodes::RegisterImageShaders();
        RegisterObjectTransitionShaders();
        ASSERT_TRUE(Scene2DNodes::VideoShader());
        ASSERT_TRUE(Scene2DNodes::SpineTwoColorShader());
        ASSERT_TRUE(Particles::RegisterParticleShaders());
        RegisterTransitionShaders();
        UI::RegisterRoundedCornersShader();
    }
};

// The names content, scene set-up and the renderers find the shaders by.
const std::vector<std::string_view> kShaderNames = {
    "Taleweave/Sprite",
    "Taleweave/Color",
    Scene2DNodes::kImageShaderName,
    Scene2DNodes::kImageScrollShaderName,
    Scene2DNodes::kBreathShaderName,
    kObjectFadeShader,
    kObjectBlurShader,
    kObjectWipeShader,
    Scene2DNodes::kVideoShaderName,
    Scene2DNodes::kSpineTwoColorShaderName,
    Particles::kShaderUniformShaderName,
    Particles::kMeshUpdateShaderName,
    Particles::kDebugShaderName,
    kFadeTransitionShader,
    kMaskTransitionShader,
    kBlendTransitionShader,
    kPageCurlShader,
    kWaterDropShader,
    kSimpleZoomShader,
    kLibraryFadeShader,
    kDirectionalShader,
    UI::kRoundedCornersShaderName,
};

TEST_F(ShadersTest, EveryShaderIsFoundByItsName) {
    RegisterEveryShader();
    // EXPECT lets the loop go on, so one run lists all the names that are missing.
    for (std::string_view name : kShaderNames) EXPECT_TRUE(Shader::Find(name)) << name;
}

// Draws one quad per variant with a fresh material, then checks the device's compile count and the
// error log before the next variant.
TEST_F(ShadersTest, EveryShaderCompilesAndLinksInEveryKeywordVariant) {
    RegisterEveryShader();
    auto target = Target(4, 4);
    auto camera = PixelCamera(target);
    auto quad = std::make_shared<Platform::Mesh>();
    // Corners 0 to 3 span 4 by 4 units, like the target's size; the two triangles share the edge
    // between corners 1 and 2 and wind the same way.
    quad->SetVertices({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}});
    quad->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    quad->SetIndices({0, 2, 1, 2, 3, 1});

    // Goes through the registry rather than kShaderNames, so a registered shader missing from that
    // list is drawn too.
    for (const std::string& name : ShaderRegistry::Names()) {
        const std::shared_ptr<Shader> shader = Shader::Find(name);
        ASSERT_TRUE(shader) << name;
        const std::vector<std::string>& keywords = shader->Definition().keywords;
        std::vector<std::vector<std::string>> variants{{}};
        for (const std::string& k : keywords) variants.push_back({k});
        // One keyword gives two variants, none and itself; three give five: none, each alone and
        // all together. With a single keyword the full set would repeat the variant before it, and
        // the count below expects a new compilation each time.
        if (keywords.size() > 1) variants.push_back(keywords);
        for (const std::vector<std::string>& variant : variants) {
            std::string what = name;
            for (const std::string& k : variant) what += " " + k;
            SCOPED_TRACE(what);
            auto material = std::make_shared<Material>(shader);
            for (const std::string& k : variant) material->EnableKeyword(k);
            const int64_t compiled = Device().Stats().variantsCompiled;
            Device().DrawMesh(quad, Platform::Matrix4x4::Identity(), material, 0);
            ASSERT_TRUE(camera->Render());
            Device().EndFrame();
            // Exactly one: no increase would mean the draw brought no new variant, a larger one
            // that others were compiled along with it.
            EXPECT_EQ(Device().Stats().variantsCompiled, compiled + 1);
            EXPECT_EQ(logSink_->Count(Platform::LogLevel::Error), 0u);
            // Emptied so that an error is counted for the variant that caused it and not for the
            // following ones too.
            logSink_->Clear();
        }
    }
}

}  // namespace
}  // namespace Taleweave::Player
