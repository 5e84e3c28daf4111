/*
 * Turns PNG bytes into named textures. Load picks a source, asks it for the bytes and passes them
 * to FromBytes, whose failures reach the callback as an empty pointer. The default source is the
 * state shared between calls, and a mutex guards it.
 */
#include "assets/png_texture_loader.h"

#include <mutex>

#include "platform/host/png_file.h"

namespace Taleweave::App {

namespace {

struct DefaultSourceSlot {
    std::mutex mutex;
    std::shared_ptr<Common::IResourceSource> source;
};

// Built on first use, so static initialisers elsewhere may already call in.
DefaultSourceSlot& Slot() {
    static DefaultSourceSlot slot;
    return slot;
}

}  // namespace

void PngTextureLoader::SetDefaultSource(std::shared_ptr<Common::IResourceSource> source) {
    std::lock_guard lock(Slot().mutex);
    Slot().source = std::move(source);
}

// The copy is made under the lock, so a source replaced meanwhile lives on until the caller lets
// go.
std::shared_ptr<Common::IResourceSource> PngTextureLoader::DefaultSource() {
    std::lock_guard lock(Slot().mutex);
    return Slot().source;
}

void PngTextureLoader::Load(std::string_view name, Callback onLoaded, Common::IResourceSource* source) {
    std::shared_ptr<Common::IResourceSource> keep;  // the default source lives through the read
    if (source == nullptr) {
        keep = DefaultSource();
        source = keep.get();
    }
    const std::string resource(name);
    // Copies of the callback share this one flag, so a second answer through any of them is
    // dropped.
    auto called = std::make_shared<bool>(false);
    Common::IResourceSource::LoadData(
        source, resource,
        [resource, onLoaded = std::move(onLoaded), called](const std::uint8_t* data, std::int32_t size,
                                                           std::function<void()> release) {
            if (*called) return;
            *called = true;
            std::shared_ptr<Platform::Texture2D> texture;
            // A negative size must stop here: cast to size_t, -1 would become a huge span.
            if (data != nullptr && size > 0) {
                texture = FromBytes(std::span<const std::uint8_t>(data, static_cast<std::size_t>(size)), resource);
            }
            // Only after decoding, since `data` belongs to the source until released.
            if (release) release();
            if (onLoaded) onLoaded(std::move(texture));
        });
}

std::shared_ptr<Platform::Texture2D> PngTextureLoader::FromBytes(std::span<const std::uint8_t> data,
                                                                 std::string_view name, std::string* error) {
    auto fail = [&](std::string text) -> std::shared_ptr<Platform::Texture2D> {
        if (error != nullptr) *error = std::move(text);
        return nullptr;
    };
    // 15 bytes fail here, 16 go on to the decoder.
    if (data.size() < kMinImageBytes) return fail("the image data is too short");
    Platform::PixelImage image;
    if (std::string decodeError = Platform::DecodePng(data, image); !decodeError.empty()) return fail(std::move(decodeError));
    Platform::Texture2D::Created created = Platform::Texture2D::FromImage(image, true);
    if (!created.texture) return fail(std::move(created.error));
    created.texture->SetName(std::string(name));
    return created.texture;
}

// Works on the texture itself, so other holders of the pointer see it destroyed too.
void PngTextureLoader::DestroyTexture(const std::shared_ptr<Platform::Texture>& texture, Platform::Logger* log) {
    if (!texture) return;
    if (texture->IsBuiltin()) {
        if (log != nullptr) log->Error("Tried to destroy built-in texture");
        return;
    }
    texture->Destroy();
}

}  // namespace Taleweave::App
