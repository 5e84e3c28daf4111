/*
 * Ties the life of a packaged picture to the time its component is enabled. OnEnable loads the
 * texture and puts it on the object's image; OnDisable swaps in black and frees it. Both go
 * through SetTexture, which shows black for a null texture.
 */
#include "player/ui/menus/dynamic_image.h"

#include "assets/texture_loader.h"
#include "platform/core/world.h"

namespace Taleweave::Player::UI {

void DynamicImage::OnEnable() {
    if (texture_) return;
    if (!packaged_ && !_path.empty() && !unpackagedLogged_) {
        unpackagedLogged_ = true;
        GetWorld().Log().Warning("DynamicImage: made without the packaged resources; \"" + _path + "\" shows black");
    }
    if (packaged_ && !_path.empty()) {
        // Packaged resources answer at once: the texture is here when Load returns.
        App::TextureLoader::Load(
            _path, [this](std::shared_ptr<Platform::Texture2D> texture) { texture_ = std::move(texture); },
            packaged_.get());
    }
    SetTexture(texture_);
}

void DynamicImage::OnDisable() {
    if (!texture_) return;
    // The image must let go of the texture before it is destroyed, or it would go on showing a
    // freed one.
    SetTexture(nullptr);
    texture_->Destroy();
    texture_.reset();
}

void DynamicImage::SetTexture(const std::shared_ptr<Platform::Texture>& texture) {
    std::shared_ptr<Platform::Texture> shown = texture ? texture : Platform::UI::BlackTexture();
    if (!image_) {
        auto* image = GetComponent<Platform::UI::Image>();
        // An object without an Image gets one on first use, and the handle is kept for later
        // calls.
        if (image == nullptr) image = &GetObject().AddComponent<Platform::UI::Image>();
        image_ = Platform::Handle<Platform::UI::Image>(image);
    }
    auto* image = image_.Get();
    if (image == nullptr) return;
    image->SetSprite(Platform::UI::CreateSprite(shown));
    image->SetPreserveAspect(_keepAspect);
}

}  // namespace Taleweave::Player::UI
