/*
 * Checks a decoded picture's size, then creates, fills and uploads its texture, passing on the
 * first error met.
 */
#include "assets/raw_texture.h"

namespace Taleweave::App {

// The sides are checked first, which keeps the product small. 16384 x 4096 is exactly the cap and
// passes; 16384 x 4097 does not.
bool TextureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
           width * height <= kMaxTexturePixels;
}

Common::Result<std::shared_ptr<Platform::Texture2D>> UploadRawTexture(const RawTexture& raw, int mipmapLimit) {
    if (!TextureSizeAllowed(raw.width, raw.height)) return Common::Fail("the picture size is out of range");
    Platform::Texture2D::Created created = Platform::Texture2D::Create(raw.width, raw.height, raw.format, raw.mipChain);
    if (!created.texture) return Common::Fail(std::move(created.error));
    // Set before Apply, because the limit decides which levels that upload leaves out.
    created.texture->SetMipmapLimit(mipmapLimit);
    std::string error;
    if (!created.texture->LoadRawTextureData(raw.data, &error)) return Common::Fail(std::move(error));
    if (!created.texture->Apply(false, true, &error)) return Common::Fail(std::move(error));
    return std::move(created.texture);
}

}  // namespace Taleweave::App
