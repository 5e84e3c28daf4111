#pragma once
// TextureLoader: textures from picture resources. The container is told by the first bytes
// (JPEG and PNG, WebP, HEIC, KTX, DDS, BMP, TGA, in that order; the first match decides with no
// second chance), decoded by its reader, named after the resource and handed to a callback.
// As the texture resource kind of the batches' resource cache, one loader loads the texture of
// its first resource name and frees it on Release.
//
// Every texture but the BMP ones is uploaded without a CPU copy; BMP textures stay readable.
// Textures with a mip chain (KTX, DDS) are uploaded under the mipmap limit their loader is
// given (Texture2D::SetMipmapLimit; 0 unless given: every level).
// Data that is present but cannot be decoded gives no texture and one warning line.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_loader.h"
#include "common/resource_source.h"
#include "common/result.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"

namespace Taleweave::App {

enum class TextureContainer { None, JpegOrPng, WebP, Heic, Ktx, Dds, Bmp, Tga, Other };

class TextureLoader : public TypedAssetLoader<Platform::Texture2D> {
public:
    using Callback = std::function<void(std::shared_ptr<Platform::Texture2D>)>;

    // Data shorter than this is no picture.
    static constexpr std::size_t kMinImageBytes = 16;

    TextureLoader() = default;
    // A loader whose textures are uploaded under `mipmapLimit`.
    explicit TextureLoader(int mipmapLimit) : mipmapLimit_(mipmapLimit) {}

    // Reads `name` through `source` (the default resource source when none) and calls
    // `onLoaded` exactly once, possibly before returning, with the texture or with none. Bytes
    // that do not decode have the source check its copy; when it dropped a damaged one, the
    // picture is read once more.
    static void Load(std::string_view name, Callback onLoaded, Common::IResourceSource* source = nullptr,
                     int mipmapLimit = 0);
    // The container the first bytes announce (None for fewer than 16 bytes).
    static TextureContainer Detect(std::span<const std::uint8_t> data);
    // The texture of the bytes, named `name`, or none.
    static std::shared_ptr<Platform::Texture2D> DetectAndDecode(std::span<const std::uint8_t> data,
                                                                std::string_view name, int mipmapLimit = 0);
    // The JPEG or PNG picture size from its header; false with both 0 otherwise.
    static bool GetResolution(std::span<const std::uint8_t> data, int& width, int& height);
    // Frees a texture. The renderer's built-in textures are left alone with the error
    // "Tried to destroy built-in texture" (to `log`, or the process log when none is given);
    // none does nothing.
    static void DestroyTexture(const std::shared_ptr<Platform::Texture>& texture, Platform::Logger* log = nullptr);

    // The texture of names[0]; completions that arrive after the loader is gone do nothing.
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
    // Destroys the texture of the last load (the field keeps its value).
    void Release() override;

private:
    static Common::Result<std::shared_ptr<Platform::Texture2D>> LoadImageTexture(std::span<const std::uint8_t> data);
    static Common::Result<std::shared_ptr<Platform::Texture2D>> LoadBmpTexture(std::span<const std::uint8_t> data);

    int mipmapLimit_ = 0;
    std::shared_ptr<TextureLoader*> self_ = std::make_shared<TextureLoader*>(this);
};

}  // namespace Taleweave::App
