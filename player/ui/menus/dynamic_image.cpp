#include "player/ui/menus/dynamic_image.h"

#include "assets/texture_loader.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player::UI {

namespace {
struct PackagedResources {
    std::shared_ptr<Common::IResourceSource> source;
};
// The running story's.
std::shared_ptr<Common::IResourceSource>& Packaged() { return StoryContext::Current().Part<PackagedResources>().source; }
}  // namespace

void DynamicImage::SetPackagedResources(std::shared_ptr<Common::IResourceSource> source) { Packaged() = std::move(source); }

void DynamicImage::OnEnable() {
    if (_texture) return;
    const auto source = Packaged();
    if (source && !_path.empty()) {
        // Packaged resources answer at once: the texture is here when Load returns.
        App::TextureLoader::Load(_path, [this](std::shared_ptr<Platform::Texture2D> texture) { _texture = std::move(texture); },
                                 source.get());
    }
    SetTexture(_texture);
}

void DynamicImage::OnDisable() {
    if (!_texture) return;
    SetTexture(nullptr);
    _texture->Destroy();
    _texture.reset();
}

void DynamicImage::SetTexture(const std::shared_ptr<Platform::Texture>& texture) {
    std::shared_ptr<Platform::Texture> shown = texture ? texture : Platform::UI::BlackTexture();
    if (!_image) {
        auto* image = GetComponent<Platform::UI::Image>();
        if (image == nullptr) image = &GetObject().AddComponent<Platform::UI::Image>();
        _image = Platform::Handle<Platform::UI::Image>(image);
    }
    auto* image = _image.Get();
    if (image == nullptr) return;
    image->SetSprite(Platform::UI::CreateSprite(shown));
    image->SetPreserveAspect(_keepAspect);
}

}  // namespace Taleweave::Player::UI
