/*
 * Fills the loader's asset with the texture of the first name and reports completion through a
 * callback; Release hands that texture back for destruction.
 */
#include "player/scene/nodes/texture_loader.h"

#include "assets/png_texture_loader.h"
#include "platform/core/world.h"

namespace Taleweave::Player::Scene2DNodes {

void TextureLoader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    if (names.empty()) {
        asset.reset();
        if (onComplete) onComplete();
        return;
    }
    std::weak_ptr<TextureLoader*> self = self_;
    // The callback holds only a weak reference: if the loader is gone by then, neither the asset
    // nor onComplete is touched.
    App::PngTextureLoader::Load(names.front(), [self, onComplete = std::move(onComplete)](
                                                   std::shared_ptr<Platform::Texture2D> texture) {
        const std::shared_ptr<TextureLoader*> alive = self.lock();
        if (!alive) return;
        (*alive)->asset = std::move(texture);
        if (onComplete) onComplete();
    });
}

void TextureLoader::Release() {
    Platform::World* world = Platform::World::Current();
    App::PngTextureLoader::DestroyTexture(asset, world != nullptr ? &world->Log() : nullptr);
}

}  // namespace Taleweave::Player::Scene2DNodes
