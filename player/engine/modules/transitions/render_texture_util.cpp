/*
 * Picks a size and pixel format for a temporary texture, then borrows it from the device's pool.
 * PlanFor is plain arithmetic on the limits it is given and needs no device; Create feeds it the
 * current device's limits and passes the plan to the pool, and Release gives the texture back.
 * Nothing is remembered here between calls.
 */
#include "player/engine/modules/transitions/render_texture_util.h"

#include <algorithm>
#include <cstdint>

#include "platform/render/render_device.h"
#include "platform/render/render_texture.h"

namespace Taleweave::Player {

namespace {

// side x other / longer, the product first and the quotient truncated; 64-bit so that no
// request can overflow.
int Scaled(int side, int other, int longer) {
    return static_cast<int>(static_cast<std::int64_t>(side) * other / longer);
}

}  // namespace

RenderTextureUtil::Plan RenderTextureUtil::PlanFor(int width, int height, bool compact, bool keepFullQuality,
                                                   bool withAlpha, const DeviceLimits& limits) {
    const bool lowMemory = limits.systemMemoryMB < kLowMemoryMB;
    const int maxSide = lowMemory ? kLowMemoryMaxSide : std::min(limits.maxTextureSize, kMaxSide);

    Plan plan{width, height, Platform::RenderTextureFormat::Default};
    // A cap of zero, from limits with enough memory but no maximum size, leaves the request
    // unscaled instead of shrinking it to nothing.
    if (maxSide > 0) {
        if (width < height && height > maxSide) {
            plan.width = Scaled(maxSide, width, height);
            plan.height = maxSide;
        } else if (width >= height && width > maxSide) {
            // With a cap of 2048, a request of 2400 x 1080 gets a height of 2048 * 1080 / 2400 =
            // 921.6, truncated to 921.
            plan.height = Scaled(maxSide, height, width);
            plan.width = maxSide;
        }
    }
    // Keeping full quality only holds off the low-memory reduction; an explicit compact request
    // still wins. If the device cannot render the matching 16-bit format, Default stays.
    if (compact || (lowMemory && !keepFullQuality)) {
        if (withAlpha && limits.rendersArgb4444) plan.format = Platform::RenderTextureFormat::Argb4444;
        if (!withAlpha && limits.rendersRgb565) plan.format = Platform::RenderTextureFormat::Rgb565;
    }
    return plan;
}

RenderTextureUtil::DeviceLimits RenderTextureUtil::CurrentLimits() {
    const Platform::RenderDevice* device = Platform::RenderDevice::Current();
    // PlanFor would read these zeros as low memory, but Create returns before planning when there
    // is no device.
    if (device == nullptr) return {};
    return {device->MaxTextureSize(), device->SystemMemoryMB(),
            device->SupportsRenderTextureFormat(Platform::RenderTextureFormat::Rgb565),
            device->SupportsRenderTextureFormat(Platform::RenderTextureFormat::Argb4444)};
}

std::shared_ptr<Platform::RenderTexture> RenderTextureUtil::Create(int width, int height, bool compact,
                                                                   bool keepFullQuality, bool withAlpha) {
    Platform::RenderDevice* device = Platform::RenderDevice::Current();
    if (device == nullptr) return nullptr;
    const Plan plan = PlanFor(width, height, compact, keepFullQuality, withAlpha, CurrentLimits());
    return device->RenderTextures().GetTemporary(plan.width, plan.height, 0, plan.format);
}

void RenderTextureUtil::Release(const std::shared_ptr<Platform::RenderTexture>& texture) {
    if (!texture) return;
    if (Platform::RenderDevice* device = Platform::RenderDevice::Current())
        device->RenderTextures().ReleaseTemporary(texture);
}

}  // namespace Taleweave::Player
