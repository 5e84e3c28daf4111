#include "player/engine/modules/transitions/testing/transition_scene.h"

#include "platform/render/render_device.h"
#include "platform/render/render_texture.h"

namespace Taleweave::Player::Testing {

namespace {

// Channels must lie in 0 to 255, as the cast to a byte would turn 256 into 0.
std::shared_ptr<Platform::Texture2D> Solid(std::array<int, 4> color) {
    Platform::PixelImage image;
    image.width = 1;
    image.height = 1;
    image.rgba = {static_cast<std::uint8_t>(color[0]), static_cast<std::uint8_t>(color[1]),
                  static_cast<std::uint8_t>(color[2]), static_cast<std::uint8_t>(color[3])};
    return Platform::Texture2D::FromImage(image).texture;
}

}  // namespace

void FillTexture(const std::shared_ptr<Platform::RenderTexture>& target, std::array<int, 4> color) {
    // Without a device the target keeps its contents.
    if (Platform::RenderDevice* device = Platform::RenderDevice::Current()) device->Blit(Solid(color), target);
}

void SolidScene::RenderTo(Platform::RenderTexture& target) {
    // Counted even when there is no device to draw with.
    ++*renders;
    if (colorOf) color = colorOf();
    // The renderer takes its targets by shared pointer; this one is only borrowed.
    FillTexture(std::shared_ptr<Platform::RenderTexture>(std::shared_ptr<void>(), &target), color);
}

}  // namespace Taleweave::Player::Testing
