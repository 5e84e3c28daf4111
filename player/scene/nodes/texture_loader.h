#pragma once
// TextureLoader: the resource kind of textures in the batches' resource cache. One loader
// loads the texture of its first resource name as a PNG through the content layer's loader
// (assets/png_texture_loader.h), keeping the pixels readable, and frees it on Release.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_loader.h"
#include "platform/render/texture.h"

namespace Taleweave::Player::Scene2DNodes {

class TextureLoader final : public App::TypedAssetLoader<Platform::Texture2D> {
public:
    TextureLoader() = default;

    // `asset` is the texture, or none when the resource is missing or cannot be decoded.
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
    // Destroys the texture of the last load (built-in textures are left alone).
    void Release() override;

private:
    // Completions that arrive after the loader is gone do nothing.
    std::shared_ptr<TextureLoader*> self_ = std::make_shared<TextureLoader*>(this);
};

}  // namespace Taleweave::Player::Scene2DNodes
