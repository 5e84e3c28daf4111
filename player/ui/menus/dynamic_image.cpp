#include "player/ui/menus/dynamic_image.h"

#include <span>

#include "platform/host/png_file.h"

namespace Taleweave::Player::UI {

namespace {
std::shared_ptr<Common::IResourceSource>& Packaged() {
    static std::shared_ptr<Common::IResourceSource> source;
    return source;
}
}  // namespace

void DynamicImage::SetPackagedResources(std::shared_ptr<Common::IResourceSource> source) { Packaged() = std::move(source); }

void DynamicImage::OnEnable() {
    if (_texture) return;
    const auto source = Packaged();
    if (source && !_path.empty()) {
        source->LoadData(_path, [this](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
            if (data != nullptr && size >= 16) {
                Platform::PixelImage picture;
                if (Platform::DecodePng(std::span<const std::uint8_t>(data, static_cast<size_t>(size)), picture).empty()) {
                    _texture = Platform::Texture2D::FromImage(picture).texture;
                }
            }
            if (release) release();
        });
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
