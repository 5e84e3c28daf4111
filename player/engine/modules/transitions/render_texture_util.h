#pragma once
// RenderTextureUtil: temporary render textures from the render device's pool, at a size and
// pixel format suited to the device (the longer side capped, 16-bit pixels where asked for
// or where memory is low), and their return. Used for the scene snapshots of transitions and
// for the scene's object imposters. Main thread only.

#include <memory>

#include "platform/render/pixel_format.h"

namespace Taleweave::Platform {
class RenderTexture;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {

class RenderTextureUtil {
public:
    // What the choice of size and format depends on.
    struct DeviceLimits {
        int maxTextureSize = 0;
        int systemMemoryMB = 0;
        bool rendersRgb565 = false;
        bool rendersArgb4444 = false;
    };
    // The size and format Create asks the pool for.
    struct Plan {
        int width = 0;
        int height = 0;
        Platform::RenderTextureFormat format = Platform::RenderTextureFormat::Default;
        friend bool operator==(const Plan&, const Plan&) = default;
    };

    // Devices with less system memory than this get 1024-pixel textures and 16-bit pixels.
    static constexpr int kLowMemoryMB = 1900;
    static constexpr int kMaxSide = 2048;
    static constexpr int kLowMemoryMaxSide = 1024;

    static Plan PlanFor(int width, int height, bool compact, bool keepFullQuality, bool withAlpha,
                        const DeviceLimits& limits);
    // The limits of the current render device; all zero without one.
    static DeviceLimits CurrentLimits();

    // A temporary texture without depth buffer from the current device's pool; none without
    // a render device or when the GL refuses it. The caller owns it until Release.
    static std::shared_ptr<Platform::RenderTexture> Create(int width, int height, bool compact, bool keepFullQuality,
                                                           bool withAlpha);
    // Gives a texture back to the pool; nothing for none.
    static void Release(const std::shared_ptr<Platform::RenderTexture>& texture);
};

}  // namespace Taleweave::Player
