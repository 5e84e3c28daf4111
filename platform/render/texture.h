#pragma once
// Textures. Texture is the GL texture common to Texture2D (pixels given by the app: RGBA8,
// RGB24, 16-bit and the GPU-compressed formats) and RenderTexture (render_texture.h).
// Textures belong to the main thread and the render device; a texture that outlives the
// device keeps its sizes but no longer draws. Destroy frees the GL texture at once; a
// destroyed texture draws as the device's plain white texture.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/host/pixel_image.h"
#include "platform/render/pixel_format.h"
#include "platform/render/vector_math.h"

namespace Taleweave::Platform {

class RenderDevice;
struct DeviceToken;

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    void SetFilterMode(FilterMode mode);
    TextureWrapMode WrapU() const { return wrapU_; }
    void SetWrapMode(TextureWrapMode mode) { SetWrapModes(mode, mode); }
    void SetWrapModes(TextureWrapMode u, TextureWrapMode v);

    // Frees the GL texture. Built-in textures refuse (false).
    virtual bool Destroy();
    bool IsDestroyed() const { return destroyed_; }
    bool IsBuiltin() const { return builtin_; }
    // The GL name, 0 when destroyed or not yet uploaded. For the renderer and for tests.
    uint32_t GlName() const;
    uint64_t Serial() const { return serial_; }

protected:
    Texture(int width, int height);
    // Makes the GL texture if needed and applies sampler settings; false without a device.
    bool EnsureGlTexture();
    void ApplySampler();
    void ReleaseGl();
    bool HasMips() const { return mipLevels_ > 1; }

    int width_;
    int height_;
    int mipLevels_ = 1;  // levels held by the GL texture
    std::string name_;
    FilterMode filter_ = FilterMode::Bilinear;
    TextureWrapMode wrapU_ = TextureWrapMode::Repeat;
    TextureWrapMode wrapV_ = TextureWrapMode::Repeat;
    bool destroyed_ = false;
    bool builtin_ = false;
    uint32_t gl_ = 0;
    std::weak_ptr<DeviceToken> device_;
    uint64_t serial_;

    friend class RenderDevice;
};

class Texture2D final : public Texture {
public:
    struct Created {
        std::shared_ptr<Texture2D> texture;  // empty when refused
        std::string error;                   // one line when refused
    };
    // A texture of the size and format, with a full mip chain when asked, its CPU pixels all
    // zero. Refused for a side below 1 or above the device's maximum texture size, and for a
    // format the GL of the device cannot sample (e.g. PVRTC). Needs a render device.
    static Created Create(int width, int height, PixelFormat format, bool mipChain);
    // An RGBA32 texture holding `image` (rows from the top), uploaded; the CPU copy is kept
    // when `keepCpuCopy`.
    static Created FromImage(const PixelImage& image, bool keepCpuCopy = false);

    PixelFormat Format() const { return format_; }
    int MipCount() const { return mipCount_; }
    // The CPU copy exists: the pixels can be read and changed.
    bool IsReadable() const { return readable_; }

    // Replaces the CPU copy with raw level data: every level one after another, the largest
    // first, tightly packed, rows from the bottom as GL takes them. Refused when the data is
    // shorter than the levels need (longer data is cut) or the texture is not readable.
    bool LoadRawTextureData(std::span<const uint8_t> data, std::string* error = nullptr);
    // The largest levels Apply leaves out when it uploads the stored levels of a mip chain
    // (0, the default: none; at most all but the smallest). Set before Apply by whoever
    // uploads the texture.
    int MipmapLimit() const { return mipmapLimit_; }
    void SetMipmapLimit(int levels) { mipmapLimit_ = std::max(0, levels); }
    // Uploads the CPU copy. Without `updateMipmaps` the levels are uploaded as stored (less
    // the first MipmapLimit() levels); with it level 0 is uploaded and the others generated
    // (uncompressed formats). `makeNoLongerReadable` then drops the CPU copy.
    bool Apply(bool updateMipmaps = false, bool makeNoLongerReadable = false, std::string* error = nullptr);

    // Fast path for streaming pictures (video frames): uploads level 0 of an RGBA32 texture
    // from tightly packed RGBA rows (top row first, or bottom row first as GL takes them)
    // without touching the CPU copy.
    bool UploadRgba(std::span<const uint8_t> rgba, bool rowsFromTop = true);

    // Colour of a pixel of level 0 (x from the left, y from the bottom) from the CPU copy;
    // clear (0, 0, 0, 0) for an unreadable texture, a compressed format or a point outside.
    Color GetPixel(int x, int y) const;
    // Level 0 as RGBA rows from the top, from the CPU copy; empty when unreadable/compressed.
    PixelImage GetPixels() const;
    // Whether the pixel of level 0 (x from the left, y from the bottom) has an alpha above 0:
    // from the CPU copy while there is one, else from the alpha mask (one bit a pixel) kept
    // when Apply dropped it. Every pixel of a format without alpha is covered, and so is every
    // pixel of a compressed texture without its copy (its blocks are not decoded for a mask);
    // a point outside is not.
    bool IsCovered(int x, int y) const;
    // Bytes the alpha mask takes: 0 when none is kept (no transparent pixel, or no alpha).
    size_t AlphaMaskBytes() const { return alphaMask_.size() * sizeof(uint64_t); }
    // The raw CPU copy (all levels).
    const std::vector<uint8_t>& RawData() const { return data_; }

private:
    Texture2D(int width, int height, PixelFormat format, int mipCount);
    // Create's checks and texture, its CPU copy not made yet.
    static Created Empty(int width, int height, PixelFormat format, bool mipChain);
    bool UploadLevels(std::string* error);
    // The alpha mask of level 0 of the CPU copy: left empty when every pixel is covered.
    void KeepAlphaMask();

    PixelFormat format_;
    int mipCount_;
    int mipmapLimit_ = 0;
    bool readable_ = true;
    bool streamed_ = false;  // level 0 allocated for UploadRgba
    std::vector<uint8_t> data_;
    std::vector<uint8_t> flip_;
    std::vector<uint64_t> alphaMask_;  // a bit a pixel of level 0, rows from the bottom
};

}  // namespace Taleweave::Platform
