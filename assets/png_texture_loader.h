#pragma once
// PngTextureLoader: textures from PNG resources, read through a resource source (the one
// given, else the default set by the app) and decoded in memory. The textures keep their CPU
// copy, so that what they show can be read back (hit tests sample it). A stand-in for the
// content layer's full texture loader, which will take PNG decoding over from here.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/resource_source.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"

namespace Taleweave::App {

class PngTextureLoader {
public:
    using Callback = std::function<void(std::shared_ptr<Platform::Texture2D>)>;

    // Data shorter than this is no image.
    static constexpr std::size_t kMinImageBytes = 16;

    // The source Load reads from when it is given none (none: nothing can be read).
    static void SetDefaultSource(std::shared_ptr<Common::IResourceSource> source);
    static std::shared_ptr<Common::IResourceSource> DefaultSource();

    // Reads `name` and calls `onLoaded` exactly once (possibly before returning) with the
    // texture, named `name`, or with none when the resource is missing or no decodable PNG,
    // or no render device exists.
    static void Load(std::string_view name, Callback onLoaded, Common::IResourceSource* source = nullptr);
    // The texture of PNG bytes, or none (with `error` set when given).
    static std::shared_ptr<Platform::Texture2D> FromBytes(std::span<const std::uint8_t> data, std::string_view name,
                                                          std::string* error = nullptr);
    // Frees a texture made here. The renderer's built-in textures are left alone with the
    // error "Tried to destroy built-in texture"; none does nothing.
    static void DestroyTexture(const std::shared_ptr<Platform::Texture>& texture, Platform::Logger* log = nullptr);
};

}  // namespace Taleweave::App
