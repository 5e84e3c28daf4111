/*
 * Keeps textures in two places, a CPU copy in `data_` and a GL texture object, and moves pixels
 * from the first to the second. Create or LoadRawTextureData fills `data_`, and nothing reaches
 * the GL until Apply; UploadRgba is a separate path that sends pixels straight to the GL and
 * leaves `data_` alone. Rows are stored bottom first, while PixelImage has them top first, so
 * FromImage and GetPixels turn them over. A texture may outlive its device: GL work first looks
 * the device up through a weak token and is left out when it is gone.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/render/render_device_impl.h"

namespace Taleweave::Platform {

namespace {

// Numbers textures 1, 2, 3 and so on as they are constructed, atomically across threads. The GL
// may reuse a deleted texture's name, whereas the counter just moves on.
std::atomic<uint64_t> g_textureSerial{1};

// Puts the low byte first whatever the machine's byte order: the bytes 34 12 (hex) read as 0x1234.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Write16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// One pixel of an uncompressed format as RGBA8.
std::array<uint8_t, 4> DecodePixel(PixelFormat format, const uint8_t* p) {
    // Widens 4 bits to 8 by repeating the digit, since 17 is 0x11: 0x8 becomes 0x88 and 0xF
    // becomes 255, so full intensity stays full.
    auto n4 = [](unsigned v) { return static_cast<uint8_t>((v & 0xF) * 17); };
    switch (format) {
        case PixelFormat::Alpha8: return {0, 0, 0, p[0]};
        case PixelFormat::Rgb24: return {p[0], p[1], p[2], 255};
        case PixelFormat::Rgba32: return {p[0], p[1], p[2], p[3]};
        case PixelFormat::Argb32: return {p[1], p[2], p[3], p[0]};
        case PixelFormat::Bgra32: return {p[2], p[1], p[0], p[3]};
        // Red has the top 5 bits, green the middle 6 and blue the low 5. Scaling by 255/31 and
        // 255/63 maps the largest value to 255; a 5-bit 16 becomes 131, rounded down.
        case PixelFormat::Rgb565: {
            const unsigned w = Read16(p);
            return {static_cast<uint8_t>(((w >> 11) & 0x1F) * 255 / 31),
                    static_cast<uint8_t>(((w >> 5) & 0x3F) * 255 / 63), static_cast<uint8_t>((w & 0x1F) * 255 / 31),
                    255};
        }
        case PixelFormat::Rgba4444: {
            const unsigned w = Read16(p);
            return {n4(w >> 12), n4(w >> 8), n4(w >> 4), n4(w)};
        }
        // Alpha is in the top four bits: 0xF123 decodes to red 0x11, green 0x22, blue 0x33 and
        // alpha 255.
        case PixelFormat::Argb4444: {
            const unsigned w = Read16(p);
            return {n4(w >> 8), n4(w >> 4), n4(w), n4(w >> 12)};
        }
        // Compressed formats have no bytes for a single pixel. The callers rule them out first, so
        // this is not a usable colour.
        default: return {0, 0, 0, 0};
    }
}

// Level data in the byte order the GL upload of the format takes.
const uint8_t* ConvertForUpload(PixelFormat format, const uint8_t* data, size_t size, std::vector<uint8_t>& scratch) {
    // The result is either `data` itself or the contents of `scratch`. In the second case it holds
    // only until `scratch` is next resized, so UploadLevels passes it to the GL before converting
    // another level.
    switch (format) {
        case PixelFormat::Argb32:
            scratch.resize(size);
            for (size_t i = 0; i + 3 < size; i += 4) {
                scratch[i] = data[i + 1];
                scratch[i + 1] = data[i + 2];
                scratch[i + 2] = data[i + 3];
                scratch[i + 3] = data[i];
            }
            return scratch.data();
        case PixelFormat::Bgra32:
            scratch.resize(size);
            for (size_t i = 0; i + 3 < size; i += 4) {
                scratch[i] = data[i + 2];
                scratch[i + 1] = data[i + 1];
                scratch[i + 2] = data[i];
                scratch[i + 3] = data[i + 3];
            }
            return scratch.data();
        case PixelFormat::Argb4444:
            scratch.resize(size);
            for (size_t i = 0; i + 1 < size; i += 2) {
                const uint16_t w = Read16(data + i);
                // Rotates the word by four bits so that alpha moves from the top to the bottom:
                // 0xA123 becomes 0x123A.
                Write16(scratch.data() + i, static_cast<uint16_t>((w << 4) | (w >> 12)));
            }
            return scratch.data();
        default: return data;
    }
}

// Null once the device is gone, or if there was none when the texture was made. Callers take null
// to mean that no GL call may be made.
RenderDevice::Impl* DeviceOf(const std::weak_ptr<DeviceToken>& token) {
    const auto locked = token.lock();
    return locked && locked->device != nullptr ? &locked->device->Internal() : nullptr;
}

}  // namespace

// The internal format, the pixel format and type for the upload, and whether the data is
// compressed. Compressed entries leave format and type at 0 because glCompressedTexImage2D takes
// neither.
GlFormat GlTextureFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::Alpha8: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, false};
        case PixelFormat::Rgb24: return {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, false};
        // These three share one entry because ConvertForUpload has put the bytes into RGBA order
        // by the time the GL reads them. Rgba4444 and Argb4444 share theirs for the same reason,
        // so a change here has to be matched there.
        case PixelFormat::Rgba32:
        case PixelFormat::Argb32:
        case PixelFormat::Bgra32: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false};
        case PixelFormat::Rgb565: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false};
        case PixelFormat::Rgba4444:
        case PixelFormat::Argb4444: return {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, false};
        case PixelFormat::Dxt1: return {0x83F1, 0, 0, true};
        case PixelFormat::Dxt5: return {0x83F3, 0, 0, true};
        case PixelFormat::PvrtcRgb4: return {0x8C00, 0, 0, true};
        case PixelFormat::PvrtcRgb2: return {0x8C01, 0, 0, true};
        case PixelFormat::PvrtcRgba4: return {0x8C02, 0, 0, true};
        case PixelFormat::PvrtcRgba2: return {0x8C03, 0, 0, true};
        // ETC1 data is valid ETC2 RGB8 data.
        case PixelFormat::Etc1Rgb:
        case PixelFormat::Etc2Rgb: return {GL_COMPRESSED_RGB8_ETC2, 0, 0, true};
        case PixelFormat::Etc2Rgba1: return {GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, true};
        case PixelFormat::Etc2Rgba8: return {GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, true};
        case PixelFormat::Astc4x4: return {0x93B0, 0, 0, true};
        case PixelFormat::Astc6x6: return {0x93B4, 0, 0, true};
        case PixelFormat::Astc8x8: return {0x93B7, 0, 0, true};
    }
    return {};
}

// `mips` must be true only if the texture really has its levels. With a mipmap filter and levels
// missing, a GL texture is incomplete and does not sample its image. Without mips, Trilinear comes
// to the same as Bilinear.
GLenum GlMinFilter(FilterMode mode, bool mips) {
    switch (mode) {
        case FilterMode::Point: return mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        case FilterMode::Bilinear: return mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        case FilterMode::Trilinear: return mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    }
    return GL_LINEAR;
}

// The GL has no mipmap modes for magnification, so Bilinear and Trilinear both become linear.
GLenum GlMagFilter(FilterMode mode) { return mode == FilterMode::Point ? GL_NEAREST : GL_LINEAR; }

GLenum GlWrap(TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Repeat: return GL_REPEAT;
        case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
    }
    return GL_REPEAT;
}

// ---- Texture ----

Texture::Texture(int width, int height) : width_(width), height_(height), serial_(g_textureSerial++) {
    // Without a current device the token stays empty, and the methods that need the GL then fail
    // or do nothing.
    if (RenderDevice* device = RenderDevice::Current()) device_ = device->Token();
}

Texture::~Texture() { ReleaseGl(); }

// 0 is the GL's name for no texture, returned before the first upload and after Destroy.
uint32_t Texture::GlName() const { return destroyed_ ? 0 : gl_; }

// Makes the GL name on first need and keeps it for later calls. A destroyed texture is refused, so
// it cannot come back to life through Apply or UploadRgba.
bool Texture::EnsureGlTexture() {
    RenderDevice::Impl* impl = DeviceOf(device_);
    if (impl == nullptr || destroyed_) return false;
    if (gl_ == 0) glGenTextures(1, &gl_);
    return gl_ != 0;
}

// Filter and wrap modes are state of the GL texture object, so they can be set only once it
// exists. Before that the setters just store the modes, and Apply or UploadRgba brings them over
// after the upload. It leaves this texture bound to unit 0.
void Texture::ApplySampler() {
    RenderDevice::Impl* impl = DeviceOf(device_);
    if (impl == nullptr || gl_ == 0) return;
    impl->state.BindTexture(0, gl_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GlMinFilter(filter_, HasMips())));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GlMagFilter(filter_)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(GlWrap(wrapU_)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(GlWrap(wrapV_)));
}

void Texture::SetFilterMode(FilterMode mode) {
    filter_ = mode;
    ApplySampler();
}

void Texture::SetWrapModes(TextureWrapMode u, TextureWrapMode v) {
    wrapU_ = u;
    wrapV_ = v;
    ApplySampler();
}

void Texture::ReleaseGl() {
    if (gl_ == 0) return;
    // With the device gone there is nothing left to delete through it, so only the stored name is
    // cleared.
    if (RenderDevice::Impl* impl = DeviceOf(device_)) {
        // Forget comes before the delete because the GL may hand the freed name to the next
        // texture, which must not be taken for this one.
        impl->state.Forget(gl_);
        glDeleteTextures(1, &gl_);
    }
    gl_ = 0;
}

// Built-in textures refuse and stay usable. For others a repeated call is harmless: ReleaseGl
// returns at once when the name is 0, and the result is true again.
bool Texture::Destroy() {
    if (builtin_) return false;
    ReleaseGl();
    destroyed_ = true;
    return true;
}

// ---- Texture2D ----

Texture2D::Texture2D(int width, int height, PixelFormat format, int mipCount)
    : Texture(width, height), format_(format), mipCount_(mipCount) {}

Texture2D::Created Texture2D::Create(int width, int height, PixelFormat format, bool mipChain) {
    Created created = Empty(width, height, format, mipChain);
    // Zero-fills the whole chain, using the level count Empty settled on. The GL texture is not
    // made here but in the first Apply.
    if (Texture2D* texture = created.texture.get())
        texture->data_.assign(ChainSize(format, width, height, texture->mipCount_), 0);
    return created;
}

// Checks device, size and format before constructing anything, so a failure gives a null texture
// and a message. `data_` is left without contents: Create and FromImage fill it themselves, which
// saves FromImage a zero-fill it would overwrite.
Texture2D::Created Texture2D::Empty(int width, int height, PixelFormat format, bool mipChain) {
    RenderDevice* device = RenderDevice::Current();
    if (device == nullptr) return {nullptr, "no render device"};
    const int maxSide = device->MaxTextureSize();
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        return {nullptr, "the texture size " + std::to_string(width) + "x" + std::to_string(height) +
                             " is out of range (1 to " + std::to_string(maxSide) + ")"};
    }
    if (!device->SupportsTextureFormat(format)) {
        return {nullptr, "the texture format " + std::string(PixelFormatName(format)) + " is not supported by this GL"};
    }
    const int mips = mipChain ? FullMipCount(width, height) : 1;
    return {std::shared_ptr<Texture2D>(new Texture2D(width, height, format, mips)), {}};
}

Texture2D::Created Texture2D::FromImage(const PixelImage& image, bool keepCpuCopy) {
    // Also turns away an image whose buffer is shorter than its size calls for, since the row copy
    // below relies on width * height * 4 bytes. Bytes beyond that are ignored.
    if (image.Empty() || image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        return {nullptr, "the image is empty"};
    }
    Created created = Empty(image.width, image.height, PixelFormat::Rgba32, false);
    if (!created.texture) return created;
    // The image's rows, bottom first as GL takes them, into a copy not cleared first.
    Texture2D& texture = *created.texture;
    const size_t row = static_cast<size_t>(image.width) * 4;
    texture.data_.reserve(row * static_cast<size_t>(image.height));
    for (int y = image.height - 1; y >= 0; --y) {
        const auto from = image.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row);
        texture.data_.insert(texture.data_.end(), from, from + static_cast<std::ptrdiff_t>(row));
    }
    std::string error;
    // There is a single level, so no mipmaps are asked for. Unless the caller keeps the CPU copy,
    // Apply drops it after the upload; if Apply fails, the half-made texture is released on
    // return.
    if (!texture.Apply(false, !keepCpuCopy, &error)) return {nullptr, error};
    return created;
}

// Replaces the CPU copy only; the picture in the GL changes with the next Apply. The data must
// hold all levels one after another, largest first, without padding. Longer input is cut to the
// needed size, and shorter input leaves the old contents in place.
bool Texture2D::LoadRawTextureData(std::span<const uint8_t> data, std::string* error) {
    if (!readable_) {
        if (error != nullptr) *error = "the texture is not readable";
        return false;
    }
    const size_t need = ChainSize(format_, width_, height_, mipCount_);
    if (data.size() < need) {
        if (error != nullptr) {
            *error = "raw texture data of " + std::to_string(data.size()) + " bytes is too short for " +
                     std::to_string(width_) + "x" + std::to_string(height_) + " " +
                     std::string(PixelFormatName(format_)) + " with " + std::to_string(mipCount_) + " levels (" +
                     std::to_string(need) + " bytes)";
        }
        return false;
    }
    data_.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(need));
    return true;
}

// Sends `data_` to the GL level by level. The caller must have made the GL name, and the texture
// stays bound to unit 0 on return, which Apply relies on.
bool Texture2D::UploadLevels(std::string* error) {
    RenderDevice::Impl* impl = DeviceOf(device_);
    if (impl == nullptr) {
        if (error != nullptr) *error = "no render device";
        return false;
    }
    const GlFormat gl = GlTextureFormat(format_);
    // Leaves out the largest levels. With 5 levels and a limit of 2, levels 2, 3 and 4 become GL
    // levels 0, 1 and 2; a limit of 9 is clamped to 4, so the smallest level still goes up. A
    // texture with one level ignores the limit.
    const int skip = mipCount_ > 1 ? std::clamp(mipmapLimit_, 0, mipCount_ - 1) : 0;
    std::vector<uint8_t> scratch;
    // Rows are packed without padding. With the GL's default alignment of 4, an Rgb24 row of 3
    // pixels would be read as 12 bytes instead of 9 and the picture would skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    impl->state.BindTexture(0, gl_);
    size_t offset = 0;
    int uploaded = 0;
    // Clears errors left by earlier GL calls, so that the check at the end speaks only for this
    // upload. The count keeps the loop finite if the GL goes on reporting errors.
    for (int drained = 0; drained < 16 && glGetError() != GL_NO_ERROR; ++drained) {
    }
    for (int level = 0; level < mipCount_; ++level) {
        // A side stops at 1 while the other keeps halving: 8x2 goes to 4x1, 2x1 and 1x1.
        const int w = std::max(1, width_ >> level);
        const int h = std::max(1, height_ >> level);
        const size_t size = LevelSize(format_, w, h);
        if (level >= skip) {
            const GLint target = level - skip;
            const uint8_t* levelData = data_.data() + offset;
            if (gl.compressed) {
                glCompressedTexImage2D(GL_TEXTURE_2D, target, gl.internalFormat, w, h, 0, static_cast<GLsizei>(size),
                                       levelData);
            } else {
                glTexImage2D(GL_TEXTURE_2D, target, static_cast<GLint>(gl.internalFormat), w, h, 0, gl.format, gl.type,
                             ConvertForUpload(format_, levelData, size, scratch));
            }
            ++uploaded;
        }
        // Skipped levels advance the offset too, because they still take up room in `data_`.
        offset += size;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The GL's default maximum level is far above the chain's end, and a mipmap filter would then
    // expect levels down to 1x1. Capping it at the last uploaded level keeps a partial chain
    // complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(0, uploaded - 1));
    mipLevels_ = uploaded;
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        if (error != nullptr) {
            *error = "the GL refused the " + std::string(PixelFormatName(format_)) + " texture data (GL error " +
                     std::to_string(status) + ")";
        }
        return false;
    }
    return true;
}

// Uploads the CPU copy and, on request, gives it up afterwards. Without a readable copy there is
// nothing to upload, so a texture made unreadable once refuses each later call.
bool Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable, std::string* error) {
    if (!readable_) {
        if (error != nullptr) *error = "the texture is not readable";
        return false;
    }
    if (!EnsureGlTexture()) {
        if (error != nullptr) *error = destroyed_ ? "the texture is destroyed" : "no render device";
        return false;
    }
    if (updateMipmaps && mipCount_ > 1 && !IsCompressed(format_)) {
        const int levels = mipCount_;
        // UploadLevels goes by `mipCount_`, so setting it to 1 sends just the base level and also
        // keeps the mipmap limit out of it. The real count is put back before the result is
        // tested, so a failed upload does not leave the texture with the wrong count.
        mipCount_ = 1;
        const bool ok = UploadLevels(error);
        mipCount_ = levels;
        if (!ok) return false;
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        mipLevels_ = levels;
    } else if (!UploadLevels(error)) {
        return false;
    }
    // Comes after the upload because the minifying filter depends on whether the texture now has
    // mips.
    ApplySampler();
    if (makeNoLongerReadable) {
        // Must run before `data_` is cleared, since it reads the alpha from there. IsCovered needs
        // the mask once the pixels are gone.
        KeepAlphaMask();
        readable_ = false;
        data_.clear();
        data_.shrink_to_fit();
    }
    return true;
}

// For pictures that are replaced again and again. `data_` is not touched, so GetPixel and
// GetPixels do not show what was sent here. Input that is too short, another format, a destroyed
// texture or a missing device gives false with the GL picture unchanged.
bool Texture2D::UploadRgba(std::span<const uint8_t> rgba, bool rowsFromTop) {
    if (format_ != PixelFormat::Rgba32 || destroyed_) return false;
    const size_t row = static_cast<size_t>(width_) * 4;
    const size_t need = row * static_cast<size_t>(height_);
    if (rgba.size() < need) return false;
    RenderDevice::Impl* impl = DeviceOf(device_);
    if (impl == nullptr || !EnsureGlTexture()) return false;
    const uint8_t* pixels = rgba.data();
    if (rowsFromTop) {
        // GL counts rows from the bottom.
        flip_.resize(need);
        for (int y = 0; y < height_; ++y) {
            // In a picture of 3 rows, row 0 goes to 2, row 1 stays and row 2 goes to 0. `flip_` is
            // a member, so later calls of the same size reuse its memory.
            std::memcpy(flip_.data() + static_cast<size_t>(height_ - 1 - y) * row,
                        pixels + static_cast<size_t>(y) * row, row);
        }
        pixels = flip_.data();
    }
    impl->state.BindTexture(0, gl_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The first call allocates the storage and sets the sampler; later ones only overwrite the
    // pixels, which works because size and format are the same each time.
    if (!streamed_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        mipLevels_ = 1;
        streamed_ = true;
        ApplySampler();
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    return true;
}

// Row 0 is the bottom one. Only the base level is read, which comes first in `data_`. The clear
// colour also stands for unreadable, compressed and out of range, so it alone does not prove a
// transparent pixel.
Color Texture2D::GetPixel(int x, int y) const {
    if (!readable_ || IsCompressed(format_) || x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const int bpp = BytesPerBlock(format_);
    const auto p = DecodePixel(
        format_, data_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                                    static_cast<size_t>(bpp));
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

PixelImage Texture2D::GetPixels() const {
    if (!readable_ || IsCompressed(format_)) return {};
    PixelImage image;
    image.width = width_;
    image.height = height_;
    image.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    const int bpp = BytesPerBlock(format_);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* src =
            data_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) * static_cast<size_t>(bpp);
        // Writes the rows in reverse, undoing the turn FromImage made, so the image comes out top
        // row first.
        uint8_t* dst = image.rgba.data() + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) * 4;
        for (int x = 0; x < width_; ++x) {
            const auto p = DecodePixel(format_, src + x * bpp);
            std::memcpy(dst + x * 4, p.data(), 4);
        }
    }
    return image;
}

// Keeps one bit per base-level pixel, set where alpha is above 0. A 100x100 Rgba32 picture of
// 40000 bytes shrinks to 157 words, or 1256 bytes. An empty mask means that every pixel counts as
// covered, so formats without alpha can return early.
void Texture2D::KeepAlphaMask() {
    alphaMask_.clear();
    int alphaAt = -1;  // byte of the alpha in a pixel, for the formats that read it directly
    switch (format_) {
        case PixelFormat::Rgba32:
        case PixelFormat::Bgra32: alphaAt = 3; break;
        case PixelFormat::Argb32:
        case PixelFormat::Alpha8: alphaAt = 0; break;
        // Alpha is half a byte here, so `alphaAt` stays -1 and the loop goes through DecodePixel.
        case PixelFormat::Argb4444:
        case PixelFormat::Rgba4444: break;
        default: return;  // no alpha, or compressed
    }
    const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    const size_t bpp = static_cast<size_t>(BytesPerBlock(format_));
    if (data_.size() < pixels * bpp) return;
    // Rounds up to whole words: 100 pixels need 2. Pixel 70 is then bit 6 of word 1.
    std::vector<uint64_t> mask((pixels + 63) / 64, 0);
    bool anyClear = false;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = data_.data() + i * bpp;
        const uint8_t alpha = alphaAt >= 0 ? p[alphaAt] : DecodePixel(format_, p)[3];
        if (alpha > 0) {
            mask[i / 64] |= uint64_t{1} << (i % 64);
        } else {
            anyClear = true;
        }
    }
    // A picture without a clear pixel stores no mask, as IsCovered gives the same answer for an
    // empty one.
    if (anyClear) alphaMask_ = std::move(mask);
}

// Takes y from the bottom, like GetPixel. While the texture is readable it asks the pixel itself,
// afterwards the mask. Compressed textures count as covered everywhere inside their bounds in both
// states, so dropping the CPU copy does not change their answer.
bool Texture2D::IsCovered(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    if (readable_) return IsCompressed(format_) || GetPixel(x, y).a > 0.0f;
    if (alphaMask_.empty()) return true;
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    return ((alphaMask_[i / 64] >> (i % 64)) & 1u) != 0;
}

}  // namespace Taleweave::Platform
