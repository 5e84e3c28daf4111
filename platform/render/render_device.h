#pragma once
// RenderDevice: the renderer on the current OpenGL ES 3 context (the host's window or its
// offscreen surface; one code path). It knows the device's limits, keeps the built-in plain
// textures, the compiled shader variants and the render-texture pool, draws the cameras and
// renderers, takes immediate mesh draws for the current frame, blits, reads pixels back and
// writes PNG screenshots. One device exists at a time, on the main thread, made after the
// GL context and destroyed before it; textures, meshes, renderers and cameras that outlive it
// stop drawing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/host/pixel_image.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/pixel_format.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace Taleweave::Platform {

struct RenderDeviceOptions {
    // Limits below the GL's own (0: the GL's), so that tests can act as a smaller device.
    int maxTextureSize = 0;
    // System memory in MB to report (0: the machine's).
    int systemMemoryMB = 0;
};

// Counters of the work submitted, since the last ResetStats.
struct RenderStats {
    int64_t cameraRenders = 0;
    int64_t drawCalls = 0;      // glDrawElements calls
    int64_t spriteBatches = 0;  // draws that carried one or more sprites
    int64_t spritesDrawn = 0;
    int64_t meshDraws = 0;
    int64_t materialBinds = 0;  // material set-ups (program, uniforms, textures, blend)
    int64_t programSwitches = 0;
    int64_t variantsCompiled = 0;
    int64_t culled = 0;  // renderers outside a camera's view or mask
};

struct DeviceToken {
    RenderDevice* device = nullptr;
};

class RenderDevice {
public:
    struct Created {
        std::unique_ptr<RenderDevice> device;
        std::string error;
    };
    // Needs a current OpenGL ES 3 context. Refused when one is missing or a device exists.
    static Created Create(const RenderDeviceOptions& options = {}, Logger* log = nullptr);
    // The device that exists, if any. Not a part of the story's context (Platform::Context): like
    // the OpenGL context it draws with, which is current on the thread, there is one at a time
    // in the process, and every story drawn in it uses it.
    static RenderDevice* Current();

    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // ---- limits ----
    int MaxTextureSize() const;
    int SystemMemoryMB() const;
    bool SupportsTextureFormat(PixelFormat format) const;
    bool SupportsRenderTextureFormat(RenderTextureFormat format) const;

    // ---- screen ----
    // The size of the default framebuffer in pixels; the host's drawable size each frame.
    void SetScreenSize(int width, int height);
    int ScreenWidth() const;
    int ScreenHeight() const;

    // ---- built-ins ----
    const std::shared_ptr<Texture2D>& WhiteTexture() const;
    const std::shared_ptr<Texture2D>& BlackTexture() const;
    RenderTexturePool& RenderTextures();

    // ---- drawing ----
    // Renders every enabled camera in depth order, then ends the frame.
    void RenderFrame();
    // Drops the immediate draws of this frame and ages the render-texture pool.
    void EndFrame();
    // Draws `mesh` (sub-mesh `submesh`) with `matrix` and `material` in every camera render
    // of the current frame that sees `layer` (only `camera`'s when given), until EndFrame.
    // The property block is copied at the call.
    void DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material, int layer,
                  const Camera* camera = nullptr, int submesh = 0, const MaterialPropertyBlock* properties = nullptr);
    // Draws `source` over the whole of `destination` (the screen when null), its texture
    // coordinates scaled by `scale` and moved by `offset`, with `material` (default: the
    // sprite shader, no blending) whose "_MainTex" becomes `source`.
    bool Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
              Vector2 scale = {1.0f, 1.0f}, Vector2 offset = {0.0f, 0.0f},
              const std::shared_ptr<Material>& material = nullptr);

    // ---- read-back ----
    // RGBA8 pixels (rows from the top) of a render texture, or of the screen when null; the
    // whole picture, or the rectangle (x, y from the lower-left corner) clipped to it.
    PixelImage ReadPixels(const RenderTexture* source = nullptr) const;
    PixelImage ReadPixels(const RenderTexture* source, int x, int y, int width, int height) const;
    // Writes ReadPixels(source) as a PNG; an empty string on success, else an error line.
    std::string SaveScreenshot(const std::string& path, const RenderTexture* source = nullptr) const;

    const RenderStats& Stats() const;
    void ResetStats();
    Logger& Log();

    // ---- for the renderer's own parts ----
    struct Impl;
    Impl& Internal() { return *impl_; }
    const std::shared_ptr<DeviceToken>& Token() const;

private:
    friend class Renderer;
    friend class Camera;
    explicit RenderDevice(std::unique_ptr<Impl> impl);
    void Register(Renderer& renderer);
    void Unregister(Renderer& renderer);
    void Register(Camera& camera);
    void Unregister(Camera& camera);
    bool RenderCamera(Camera& camera);

    std::unique_ptr<Impl> impl_;
};

}  // namespace Taleweave::Platform
