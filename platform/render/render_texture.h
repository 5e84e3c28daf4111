#pragma once
// RenderTexture: a texture that cameras and blits draw into (a GL framebuffer with one colour
// texture and an optional depth buffer). RenderTexturePool hands out temporary render
// textures within the device's limits and takes them back for reuse.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/pixel_format.h"
#include "platform/render/texture.h"

namespace Taleweave::Platform {

class RenderTexture final : public Texture {
public:
    struct Created {
        std::shared_ptr<RenderTexture> texture;
        std::string error;
    };
    // Refused for a side below 1 or above the maximum texture size, and for a format the
    // device cannot render to. depthBits: 0 (none), 16 or 24.
    static Created Create(int width, int height, RenderTextureFormat format = RenderTextureFormat::Default,
                          int depthBits = 0);

    ~RenderTexture() override;
    RenderTextureFormat Format() const { return format_; }
    int DepthBits() const { return depthBits_; }
    bool Destroy() override;
    uint32_t GlFramebuffer() const { return framebuffer_; }

private:
    RenderTexture(int width, int height, RenderTextureFormat format, int depthBits);
    std::string Build();

    RenderTextureFormat format_;
    int depthBits_;
    uint32_t framebuffer_ = 0;
    uint32_t depthBuffer_ = 0;
};

// Temporary render textures. Get clamps the size to the device's maximum texture size
// (keeping the aspect: the larger side becomes the maximum, the other shrinks in proportion,
// truncated, at least 1; sides below 1 become 1) and falls back to the default format when
// the device cannot render to the one asked for. A released texture of the same size, format
// and depth is reused by the next Get; released textures unused for `kIdleFrames` frames are
// freed at the end of a frame.
class RenderTexturePool {
public:
    static constexpr int kIdleFrames = 15;

    // Null only when the GL refuses the texture (an error is logged).
    std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                RenderTextureFormat format = RenderTextureFormat::Default);
    // Gives a texture back; null, a destroyed texture or one not from this pool is ignored.
    void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

    // The size Get would give for a request, and the format.
    void ClampSize(int& width, int& height) const;
    RenderTextureFormat ResolveFormat(RenderTextureFormat format) const;

    size_t InUseCount() const { return inUse_.size(); }
    size_t FreeCount() const { return free_.size(); }
    // Ages the free textures by a frame and frees those idle too long.
    void EndFrame();

private:
    friend class RenderDevice;
    explicit RenderTexturePool(RenderDevice& device) : device_(device) {}

    struct FreeEntry {
        std::shared_ptr<RenderTexture> texture;
        int idleFrames = 0;
    };
    RenderDevice& device_;
    std::vector<std::shared_ptr<RenderTexture>> inUse_;
    std::vector<FreeEntry> free_;
};

}  // namespace Taleweave::Platform
