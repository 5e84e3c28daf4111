// Materials and the shader registry (no GL needed).
#include "platform/render/material.h"

#include <gtest/gtest.h>

#include "platform/render/pixel_format.h"

namespace Taleweave::Platform {
namespace {

TEST(ShaderRegistry, FindsBuiltinsByNameAndRefusesDuplicates) {
    const auto sprite = Shader::Find("Taleweave/Sprite");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(Shader::Find("Taleweave/Sprite"), sprite);  // one object per name
    EXPECT_TRUE(Shader::Find("Taleweave/Color"));
    EXPECT_FALSE(Shader::Find("GL-Transitions/WaterDrop"));
    EXPECT_FALSE(Shader::Find(""));
    EXPECT_EQ(sprite->TexturePropertyNames(), std::vector<std::string>{"_MainTex"});
    EXPECT_TRUE(sprite->HasKeyword("SATURATION"));

    std::string error;
    ShaderDefinition again;
    again.name = "Taleweave/Sprite";
    // The name alone decides here: the definition has no sources or properties, and the refusal
    // must name the shader that already exists.
    EXPECT_FALSE(ShaderRegistry::Register(again, &error));
    EXPECT_EQ(error, "the shader \"Taleweave/Sprite\" is already registered");
    ShaderDefinition twice;
    twice.name = "Test/Twice";
    // Two properties share the name _A. Their differing types do not make them distinct.
    twice.properties = {{"_A", ShaderPropertyType::Float, {}, "white"}, {"_A", ShaderPropertyType::Int, {}, "white"}};
    EXPECT_FALSE(ShaderRegistry::Register(twice, &error));
    // A refused definition must leave nothing behind, so its name stays unregistered.
    EXPECT_FALSE(ShaderRegistry::Contains("Test/Twice"));
    EXPECT_FALSE(ShaderRegistry::Register(ShaderDefinition{}, &error));
}

TEST(ShaderPropertyId, IsStableAndNamesItsProperty) {
    const int k = ShaderPropertyId("_k");
    EXPECT_EQ(ShaderPropertyId("_k"), k);
    EXPECT_NE(ShaderPropertyId("progress"), k);
    EXPECT_EQ(ShaderPropertyName(k), "_k");
    // An id that was never handed out gives an empty name instead of failing.
    EXPECT_EQ(ShaderPropertyName(-3), "");
}

TEST(Material, ValuesFallBackToTheShaderDefaults) {
    Material m(Shader::Find("Taleweave/Sprite"));
    // Nothing has been set on the material yet, so this value and those below come from the
    // shader's definition.
    EXPECT_EQ(m.GetInt("_SrcBlend"), 5);
    EXPECT_EQ(m.GetInt("_DstBlend"), 10);
    EXPECT_EQ(m.MainColor(), Color::White());
    EXPECT_FLOAT_EQ(m.GetFloat("_Saturation"), 1.0f);
    EXPECT_EQ(m.GetVector("_MainTex_ST"), (Vector4{1, 1, 0, 0}));
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(m.RenderQueue(), kRenderQueueTransparent);
    EXPECT_TRUE(m.HasProperty("_Saturation"));
    EXPECT_FALSE(m.HasProperty("_ToTexture"));
    // A property that is neither declared nor set reads as zero.
    EXPECT_FLOAT_EQ(m.GetFloat("_Undeclared"), 0.0f);

    m.SetInt("_SrcBlend", 1);
    m.SetFloat("_Saturation", 0.25f);
    m.SetColor("_Color", {1, 0, 0, 0.5f});
    m.SetVector("_direction", {0, 1, 0, 0});
    m.SetRenderQueue(kRenderQueueOverlay);
    EXPECT_EQ(m.GetInt("_SrcBlend"), 1);
    EXPECT_FLOAT_EQ(m.GetFloat("_Saturation"), 0.25f);
    EXPECT_EQ(m.MainColor(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(m.GetVector("_direction"), (Vector4{0, 1, 0, 0}));  // kept though undeclared
    EXPECT_EQ(m.RenderQueue(), kRenderQueueOverlay);
    // A negative queue removes the material's own setting, so the shader's queue shows through
    // again.
    m.SetRenderQueue(-1);
    EXPECT_EQ(m.RenderQueue(), kRenderQueueTransparent);
}

TEST(Material, KeywordsKeepTheirOrderAndCopiesAreIndependent) {
    Material m(Shader::Find("Taleweave/Sprite"));
    // The test relies only on the version growing after changes, not on how far each call moves
    // it.
    const uint64_t version = m.Version();
    m.EnableKeyword("BLEND_OVERLAY");
    m.EnableKeyword("SATURATION");
    m.EnableKeyword("BLEND_OVERLAY");  // already on
    // Enabling BLEND_OVERLAY a second time neither adds an entry nor moves it behind SATURATION.
    EXPECT_EQ(m.ShaderKeywords(), (std::vector<std::string>{"BLEND_OVERLAY", "SATURATION"}));
    EXPECT_GT(m.Version(), version);
    m.SetInt("_BlendOp", 2);

    Material copy(m);
    // A copy takes over values and keywords but has a serial of its own, so the two stay
    // distinguishable.
    EXPECT_NE(copy.Serial(), m.Serial());
    EXPECT_EQ(copy.ShaderKeywords(), m.ShaderKeywords());
    EXPECT_EQ(copy.GetInt("_BlendOp"), 2);
    // Changes to the copy must not reach the source, which keeps its keyword and its _BlendOp of
    // 2.
    copy.DisableKeyword("BLEND_OVERLAY");
    copy.SetInt("_BlendOp", 0);
    EXPECT_TRUE(m.IsKeywordEnabled("BLEND_OVERLAY"));
    EXPECT_EQ(m.GetInt("_BlendOp"), 2);

    // Another shader keeps values and keywords.
    m.SetShader(Shader::Find("Taleweave/Color"));
    EXPECT_EQ(m.GetInt("_BlendOp"), 2);
    EXPECT_TRUE(m.IsKeywordEnabled("SATURATION"));
    // The list of texture properties follows the current shader, unlike the values and keywords,
    // which stay with the material.
    EXPECT_TRUE(m.GetTexturePropertyNames().empty());
}

TEST(PixelFormat, LevelAndChainSizes) {
    // Uncompressed sizes are pixels times bytes, with no row padding: 5 * 3 * 3 = 45.
    EXPECT_EQ(LevelSize(PixelFormat::Rgb24, 5, 3), 45u);
    EXPECT_EQ(LevelSize(PixelFormat::Rgb565, 4, 4), 32u);
    EXPECT_EQ(LevelSize(PixelFormat::Dxt1, 5, 5), 32u);  // 2x2 blocks
    EXPECT_EQ(LevelSize(PixelFormat::Etc2Rgba8, 4, 4), 16u);
    EXPECT_EQ(LevelSize(PixelFormat::PvrtcRgb4, 4, 4), 32u);  // at least 2x2 blocks
    // 12 pixels fill 2 blocks of 6 and 7 pixels need 2, so 2 * 2 * 16 = 64.
    EXPECT_EQ(LevelSize(PixelFormat::Astc6x6, 12, 7), 64u);
    EXPECT_EQ(LevelSize(PixelFormat::Rgba32, 0, 4), 0u);
    EXPECT_EQ(FullMipCount(8, 8), 4);
    EXPECT_EQ(FullMipCount(1, 1), 1);
    // The longer side decides: 20, 10, 5, 2, 1 makes five levels.
    EXPECT_EQ(FullMipCount(20, 5), 5);
    // 8x8, 4x4, 2x2, 1x1 in DXT1: 32 + 8 + 8 + 8.
    EXPECT_EQ(ChainSize(PixelFormat::Dxt1, 8, 8, 4), 56u);
    EXPECT_TRUE(IsCompressed(PixelFormat::Etc1Rgb));
    EXPECT_FALSE(IsCompressed(PixelFormat::Alpha8));
}

}  // namespace
}  // namespace Taleweave::Platform
