#include "assets/raw_texture.h"

#include <cstdio>

#include "platform/core/world.h"

namespace Taleweave::App {

bool TextureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
           width * height <= kMaxTexturePixels;
}

std::shared_ptr<Platform::Texture2D> UploadRawTexture(const RawTexture& raw, std::string* error) {
    if (!TextureSizeAllowed(raw.width, raw.height)) {
        if (error != nullptr) *error = "the picture size is out of range";
        return nullptr;
    }
    Platform::Texture2D::Created created = Platform::Texture2D::Create(raw.width, raw.height, raw.format, raw.mipChain);
    if (!created.texture) {
        if (error != nullptr) *error = std::move(created.error);
        return nullptr;
    }
    if (!created.texture->LoadRawTextureData(raw.data, error)) return nullptr;
    if (!created.texture->Apply(false, true, error)) return nullptr;
    return created.texture;
}

namespace {

void Write(Platform::LogLevel level, std::string_view text) {
    if (Platform::World* world = Platform::World::Current(); world != nullptr) {
        world->Log().Write(level, text);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", std::string(Platform::LogLevelName(level)).c_str(),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace

void LogAssetError(std::string_view text) { Write(Platform::LogLevel::Error, text); }
void LogAssetWarning(std::string_view text) { Write(Platform::LogLevel::Warning, text); }

}  // namespace Taleweave::App
