#pragma once
// A stand-in for the scene in transition tests: a component that renders "the scene as drawn"
// as one solid colour into the texture it is given, and counts how often it was asked.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/not_copied.h"
#include "platform/render/texture.h"
#include "platform/render/vector_math.h"
#include "player/engine/engine.h"

namespace Taleweave::Player::Testing {

class SolidScene final : public Platform::Cloneable<SolidScene>, public Engine::IRenderable {
public:
    SolidScene() = default;

    std::int32_t CameraDepth() override { return 0; }
    void RenderTo(Platform::RenderTexture& target) override;
    void SetVisible(bool) override {}

    // The colour drawn (RGBA 0..255); colorOf, when set, is asked at every render.
    std::function<std::array<int, 4>()> colorOf;
    std::array<int, 4> color{0, 0, 0, 255};
    Platform::NotCopied<int> renders;  // by this scene (a copy counts its own)
};

// Draws `color` over the whole of `target`, the way the live scene is drawn beneath the
// overlays in a frame.
void FillTexture(const std::shared_ptr<Platform::RenderTexture>& target, std::array<int, 4> color);

}  // namespace Taleweave::Player::Testing
