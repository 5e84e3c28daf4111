/*
 * Builds a small moving picture from two sprites and shows it through one camera. Create makes the
 * sprites, materials and renderers once; Draw then works out each renderer's transform and colour
 * from the given time and size alone and ends in the device's RenderFrame, so equal arguments give
 * an equal layout. The scene holds the device by reference, so the device must outlive it.
 */
#include "platform/render/sprite_test_scene.h"

#include <algorithm>
#include <cmath>

namespace Taleweave::Platform {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kRing = 8;
constexpr int kSquares = 5;
}  // namespace

std::unique_ptr<SpriteTestScene> SpriteTestScene::Create(RenderDevice& device) {
    std::unique_ptr<SpriteTestScene> scene(new SpriteTestScene(device));
    PixelImage image;
    image.width = 32;
    image.height = 32;
    image.rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Cells are 8 pixels wide, four to a side: at (0, 0) the sum is 0 and the cell is
            // light, at (8, 0) it is 1 and the cell is dark.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t* p = image.rgba.data() + (static_cast<size_t>(y) * 32 + static_cast<size_t>(x)) * 4;
            p[0] = light ? 250 : 40;
            p[1] = light ? 220 : 60;
            p[2] = light ? 90 : 160;
            p[3] = (x == 0 || y == 0 || x == 31 || y == 31) ? 0 : 255;
        }
    }
    auto texture = Texture2D::FromImage(image).texture;
    if (!texture) return nullptr;
    texture->SetFilterMode(FilterMode::Point);
    scene->checker_ = Sprite::Create(texture, {0, 0, 32, 32}, {0.5f, 0.5f}, 1.0f);
    // Four pixels at 4 pixels per unit give a quad of 1 x 1 unit, so Draw can use its scale
    // directly as a size in pixels.
    scene->square_ = Sprite::Create(device.WhiteTexture(), {0, 0, 4, 4}, {0.5f, 0.5f}, 4.0f);

    auto spriteMaterial = std::make_shared<Material>(Shader::Find("Taleweave/Sprite"));
    auto colorMaterial = std::make_shared<Material>(Shader::Find("Taleweave/Color"));
    for (int i = 0; i < kRing; ++i) {
        auto r = std::make_unique<SpriteRenderer>();
        r->SetSprite(scene->checker_);
        r->SetSharedMaterial(spriteMaterial);
        scene->sprites_.push_back(std::move(r));
    }
    for (int i = 0; i < kSquares; ++i) {
        auto r = std::make_unique<SpriteRenderer>();
        r->SetSprite(scene->square_);
        r->SetSharedMaterial(colorMaterial);
        scene->squares_.push_back(std::move(r));
    }
    return scene;
}

void SpriteTestScene::Draw(double time, int width, int height) {
    device_.SetScreenSize(width, height);
    // One world unit per pixel, origin at the centre.
    camera_.SetOrthographicSize(static_cast<float>(height) * 0.5f);
    camera_.SetPosition({0.0f, 0.0f, -10.0f});
    // One colour cycle takes 4 seconds. Each channel swings between 0.10 and 0.60, a third of a
    // cycle apart from the others.
    const double phase = 2.0 * kPi * time / 4.0;
    camera_.SetBackgroundColor({static_cast<float>(0.35 + 0.25 * std::sin(phase)),
                                static_cast<float>(0.35 + 0.25 * std::sin(phase + 2.0 * kPi / 3.0)),
                                static_cast<float>(0.35 + 0.25 * std::sin(phase + 4.0 * kPi / 3.0)), 1.0f});

    // At 640x480 a ring sprite is 80 pixels wide and the ring's radius is 144. The floor of 8
    // keeps sprites from shrinking to nothing in a tiny window.
    const float side = static_cast<float>(std::max(8, std::min(width, height) / 6));
    const float radius = static_cast<float>(std::min(width, height)) * 0.3f;
    for (size_t i = 0; i < sprites_.size(); ++i) {
        const double angle = time * 0.5 + 2.0 * kPi * static_cast<double>(i) / static_cast<double>(sprites_.size());
        const Vector3 at{static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle)),
                         static_cast<float>(i)};
        // The checker quad is 32 units wide, so this scale makes it `side` units wide.
        const float scale = side / 32.0f;
        sprites_[i]->SetLocalToWorld(
            Matrix4x4::TRS(at, static_cast<float>(time * 90.0 + 45.0 * static_cast<double>(i)), {scale, scale, 1.0f}));
        sprites_[i]->SetColor({1.0f, 1.0f, 1.0f, 0.6f + 0.4f * static_cast<float>(i % 2)});
    }
    const bool lit = static_cast<long long>(std::floor(time)) % 2 == 0;
    for (size_t i = 0; i < squares_.size(); ++i) {
        // Centres the row on x = 0: with `side` 80 the five squares sit at -128, -64, 0, 64 and
        // 128, each 40 wide.
        const float x = (static_cast<float>(i) - static_cast<float>(squares_.size() - 1) * 0.5f) * side * 0.8f;
        squares_[i]->SetLocalToWorld(
            Matrix4x4::TRS({x, -static_cast<float>(height) * 0.4f, -1.0f}, 0.0f, {side * 0.5f, side * 0.5f, 1.0f}));
        // In even seconds squares 0, 2 and 4 are bright, in odd seconds 1 and 3.
        const float level = lit == (i % 2 == 0) ? 1.0f : 0.15f;
        squares_[i]->SetColor({level, level * 0.5f, 1.0f - level * 0.5f, 1.0f});
    }
    device_.RenderFrame();
}

}  // namespace Taleweave::Platform
