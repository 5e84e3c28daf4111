/*
 * Turns picture bytes from a resource source into a named GPU texture. A load reads the bytes,
 * picks the container from them, runs the matching decoder, hands the buffer back and then calls
 * the callback; a failed decode may go round once more with a fresh copy. HEIC apart, decoders
 * return a reason on failure, which DetectAndDecode turns into one warning line. The instance
 * methods use the same static path and store the outcome in asset, behind a weak handle because an
 * answer can arrive after the loader is gone.
 */
#include "assets/texture_loader.h"

#include "assets/bmp_decoder.h"
#include "assets/dds_reader.h"
#include "assets/default_source.h"
#include "assets/heic_probe.h"
#include "assets/image_decoder.h"
#include "assets/ktx_reader.h"
#include "assets/raw_texture.h"
#include "assets/tga_decoder.h"
#include "assets/webp_reader.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace Taleweave::App {

namespace {

std::string_view ContainerName(TextureContainer container) {
    switch (container) {
        case TextureContainer::None: return "none";
        case TextureContainer::JpegOrPng: return "JPEG/PNG";
        case TextureContainer::WebP: return "WebP";
        case TextureContainer::Heic: return "HEIC";
        case TextureContainer::Ktx: return "KTX";
        case TextureContainer::Dds: return "DDS";
        case TextureContainer::Bmp: return "BMP";
        case TextureContainer::Tga: return "TGA";
        case TextureContainer::Other: return "unknown";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "unknown";
}

}  // namespace

namespace {

// Reads `resource` from `source` and decodes it. Bytes that do not decode may be a damaged
// cached copy: with `mayRetry`, the source checks its copy and, when it dropped one, the
// picture is read (fetched) once more.
void LoadAndDecode(std::string resource, TextureLoader::Callback onLoaded, Common::IResourceSource* source,
                   std::shared_ptr<Common::IResourceSource> keep, int mipmapLimit, bool mayRetry) {
    // The flag is shared because copying a std::function copies its captures: with a plain bool,
    // each copy of the callback would keep its own and could call onLoaded again.
    auto called = std::make_shared<bool>(false);
    Common::IResourceSource::LoadData(
        source, resource,
        [resource, onLoaded = std::move(onLoaded), called, source, keep, mipmapLimit, mayRetry](
            const std::uint8_t* data, std::int32_t size, std::function<void()> release) mutable {
            if (*called) return;
            *called = true;
            const bool hadData = data != nullptr && size > 0;
            std::shared_ptr<Platform::Texture2D> texture;
            if (hadData) {
                texture = TextureLoader::DetectAndDecode(
                    std::span<const std::uint8_t>(data, static_cast<std::size_t>(size)), resource, mipmapLimit);
                // The app's pictures come one at a time: a buffer kept for the next one of the
                // same size would hold a stale copy of this one's pixels for the run.
                ReleaseKeptPixelBuffer();
            }
            // The decoders read straight from the source's buffer, so it is given back only after
            // decoding, and data must not be touched from here on.
            if (release) release();
            // The order of the tests matters: the source checks its copy only after bytes arrived
            // and failed to decode. The second read passes false for mayRetry, so one load makes
            // at most two reads.
            if (!texture && hadData && mayRetry && source != nullptr && source->DropDamagedCopy(resource)) {
                LoadAndDecode(std::move(resource), std::move(onLoaded), source, std::move(keep), mipmapLimit, false);
                return;
            }
            // Without a retry the callback runs even when the texture is null, which is how a
            // caller learns of a failure.
            if (onLoaded) onLoaded(std::move(texture));
        });
}

}  // namespace

void TextureLoader::Load(std::string_view name, Callback onLoaded, Common::IResourceSource* source, int mipmapLimit) {
    std::shared_ptr<Common::IResourceSource> keep;  // the default source lives through the read
    if (source == nullptr) {
        keep = DefaultResourceSource();
        source = keep.get();
    }
    // Moving keep leaves the raw source pointer valid, as ownership passes on into the read's
    // callback. For a source given by the caller keep is empty, so the caller must keep it alive
    // until the answer.
    LoadAndDecode(std::string(name), std::move(onLoaded), source, std::move(keep), mipmapLimit, true);
}

TextureContainer TextureLoader::Detect(std::span<const std::uint8_t> data) {
    // Data of 15 bytes or fewer ends here as None, which also lets the BMP test below index two
    // bytes without a size check of its own.
    if (data.size() < kMinImageBytes) return TextureContainer::None;
    if (IsJpeg(data) || IsPngSignature(data)) return TextureContainer::JpegOrPng;
    if (WebPReader::IsWebP(data)) return TextureContainer::WebP;
    if (HeicProbe::IsHeic(data)) return TextureContainer::Heic;
    if (KtxReader::IsKtx(data)) return TextureContainer::Ktx;
    if (DdsReader::IsDds(data)) return TextureContainer::Dds;
    if (data[0] == 'B' && data[1] == 'M') return TextureContainer::Bmp;
    // TGA is recognised by plausible header fields, not a signature, so bytes of another format
    // could pass by chance. Testing it last keeps it from claiming files the tests above
    // recognise.
    if (TgaDecoder::IsTarga(data)) return TextureContainer::Tga;
    return TextureContainer::Other;
}

namespace {

// The texture of a read, or null with the reason in `error`.
std::shared_ptr<Platform::Texture2D> Take(Common::Result<std::shared_ptr<Platform::Texture2D>> read,
                                          std::string& error) {
    // Exactly one side is filled: on success error stays untouched, on failure the texture is
    // null.
    if (read) return std::move(*read);
    error = read.error();
    return nullptr;
}

}  // namespace

std::shared_ptr<Platform::Texture2D> TextureLoader::DetectAndDecode(std::span<const std::uint8_t> data,
                                                                    std::string_view name, int mipmapLimit) {
    const TextureContainer container = Detect(data);
    std::shared_ptr<Platform::Texture2D> texture;
    std::string error;
    switch (container) {
        case TextureContainer::None:
            Platform::ProcessLog().Warning("Cannot load texture \"" + std::string(name) + "\": fewer than " +
                                           std::to_string(kMinImageBytes) + " bytes");
            return nullptr;
        case TextureContainer::JpegOrPng:
        // Unrecognised bytes still get a try at the general image decoder. Forty bytes of 'x'
        // match no test in Detect, fail there and are logged as "unknown".
        case TextureContainer::Other: texture = Take(LoadImageTexture(data), error); break;
        case TextureContainer::WebP: texture = Take(WebPReader::ReadWebP(data), error); break;
        case TextureContainer::Heic: return HeicProbe::Decode(data);  // logs on its own
        case TextureContainer::Ktx: texture = Take(KtxReader::ReadKtx(data, mipmapLimit), error); break;
        case TextureContainer::Dds: texture = Take(DdsReader::ReadDds(data, mipmapLimit), error); break;
        case TextureContainer::Bmp: texture = Take(LoadBmpTexture(data), error); break;
        case TextureContainer::Tga: texture = Take(TgaDecoder::Decode(data), error); break;
    }
    if (!texture) {
        std::string line =
            "Cannot load texture \"" + std::string(name) + "\" (" + std::string(ContainerName(container)) + ")";
        // The reason can be empty, as when a BMP decodes but gives no texture; the line then ends
        // after the container name.
        if (!error.empty()) line += ": " + error;
        Platform::ProcessLog().Warning(line);
        return nullptr;
    }
    texture->SetName(std::string(name));
    return texture;
}

Common::Result<std::shared_ptr<Platform::Texture2D>> TextureLoader::LoadImageTexture(
    std::span<const std::uint8_t> data) {
    // JPEG is decoded straight into the rows the GPU takes; PNG goes through the host's reader.
    RawTexture raw;
    Platform::PixelImage image;
    // This choice decides which of raw and image is filled; the other stays at its defaults and
    // must not be read.
    const bool jpeg = IsJpeg(data);
    if (jpeg) {
        Common::Result<RawTexture> decoded = DecodeJpegRaw(data);
        if (!decoded) return Common::Fail(decoded.error());
        raw = std::move(*decoded);
    } else {
        Common::Result<Platform::PixelImage> decoded = DecodeImage(data);
        if (!decoded) return Common::Fail(decoded.error());
        image = std::move(*decoded);
    }
    // A decoder may leave an 8 x 8 placeholder for data it cannot read: such a picture counts
    // only when its header says 8 x 8 too.
    if ((jpeg ? raw.width : image.width) == 8 && (jpeg ? raw.height : image.height) == 8) {
        int width = 0;
        int height = 0;
        // For example, a file whose header says 640 x 480 but which decodes to 8 x 8 is refused,
        // while a real 8 x 8 icon passes. A header that yields no size is refused too.
        if (!GetResolution(data, width, height) || width != 8 || height != 8) {
            return Common::Fail("an 8 x 8 picture whose header gives another size");
        }
    }
    if (jpeg) return UploadRawTexture(raw);
    Platform::Texture2D::Created created = Platform::Texture2D::FromImage(image, false);
    if (!created.texture) return Common::Fail(std::move(created.error));
    return std::move(created.texture);
}

Common::Result<std::shared_ptr<Platform::Texture2D>> TextureLoader::LoadBmpTexture(std::span<const std::uint8_t> data) {
    BitmapDecoder decoder;
    decoder.deriveAlphaMask = true;
    Common::Result<DecodedBitmap> bitmap = decoder.Decode(data);
    if (!bitmap) return Common::Fail(bitmap.error());
    std::shared_ptr<Platform::Texture2D> texture = bitmap->ToTexture();
    if (!texture) return Common::Fail("");
    return texture;
}

bool TextureLoader::GetResolution(std::span<const std::uint8_t> data, int& width, int& height) {
    // The App:: qualifier is needed: a plain GetResolution would find this member first and call
    // itself without end.
    return App::GetResolution(data, width, height);
}

void TextureLoader::DestroyTexture(const std::shared_ptr<Platform::Texture>& texture, Platform::Logger* log) {
    if (!texture) return;
    // Built-in textures belong to the renderer and are shared, so destroying one here would take
    // it from its other users.
    if (texture->IsBuiltin()) {
        (log != nullptr ? *log : Platform::ProcessLog()).Error("Tried to destroy built-in texture");
        return;
    }
    texture->Destroy();
}

void TextureLoader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    if (names.empty()) {
        asset.reset();
        if (onComplete) onComplete();
        return;
    }
    // self_ is owned by the loader and dies with it, so lock() fails afterwards and the callback
    // neither touches the loader nor calls onComplete. Capturing this instead would leave a
    // dangling pointer.
    std::weak_ptr<TextureLoader*> self = self_;
    Load(
        names.front(),
        [self, onComplete = std::move(onComplete)](std::shared_ptr<Platform::Texture2D> texture) {
            const std::shared_ptr<TextureLoader*> alive = self.lock();
            if (!alive) return;
            (*alive)->asset = std::move(texture);
            // asset is set before this call, so the completion can read it. After a failed read it
            // is null and the completion still runs.
            if (onComplete) onComplete();
        },
        nullptr, mipmapLimit_);
}

// After a failed or empty load asset is null and this does nothing.
void TextureLoader::Release() { DestroyTexture(asset); }

}  // namespace Taleweave::App
