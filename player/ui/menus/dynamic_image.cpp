#include "player/ui/menus/dynamic_image.h"

#include "assets/texture_loader.h"
#include "player/ui/interface_services.h"

namespace Taleweave::Player::UI {

namespace {
std::shared_ptr<Common::IResourceSource>& Packaged() { return InterfaceServices::Current().packagedResources; }
}  // namespace

void DynamicImage::OnEnable() {
    if (texture_) return;
    const auto source = Packaged();
    if (source && !_path.empty()) {
        // Packaged resources answer at once: the texture is here when Load returns.
        App::TextureLoader::Load(
            _path, [this](std::shared_ptr<Platform::Texture2D> texture) { texture_ = std::move(texture); },
            source.get());
    }
    SetTexture(texture_);
}

void DynamicImage::OnDisable() {
    if (!texture_) return;
    SetTexture(nullptr);
    texture_->Destroy();
    texture_.reset();
}

void DynamicImage::SetTexture(const std::shared_ptr<Platform::Texture>& texture) {
    std::shared_ptr<Platform::Texture> shown = texture ? texture : Platform::UI::BlackTexture();
    if (!image_) {
        auto* image = GetComponent<Platform::UI::Image>();
        if (image == nullptr) image = &GetObject().AddComponent<Platform::UI::Image>();
        image_ = Platform::Handle<Platform::UI::Image>(image);
    }
    auto* image = image_.Get();
    if (image == nullptr) return;
    image->SetSprite(Platform::UI::CreateSprite(shown));
    image->SetPreserveAspect(_keepAspect);
}

}  // namespace Taleweave::Player::UI
