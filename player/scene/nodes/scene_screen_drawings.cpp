/*
 * Lists what one camera would draw, by walking the render bindings of the component's world rather
 * than by rendering. Each binding passes a chain of visibility tests, then its world box is
 * projected through the camera and scaled to the screen size the caller gives. The survivors are
 * sorted with their sort keys beside them, and the keys are dropped when the drawings move to the
 * result. Nothing is cached, so a call reflects the scene as it stands at that moment.
 */
#include "player/scene/nodes/scene_screen_drawings.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "player/scene/nodes/text_label.h"
#include "player/scene/render_binding.h"
#include "player/scene/renderer_scene_camera.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

std::string PathOf(const Platform::Object& object) {
    std::string path = object.Name();
    for (const Platform::Object* o = object.Parent(); o != nullptr; o = o->Parent()) {
        // Unnamed parents add no segment: "caption" under an unnamed group under "scene" gives
        // "scene/caption".
        if (!o->Name().empty()) path = o->Name() + "/" + path;  // the scene's groups are unnamed
    }
    return path;
}

}  // namespace

std::vector<SceneScreenDrawings::Drawing> SceneScreenDrawings::ScreenDrawings(int screenWidth, int screenHeight) const {
    std::vector<Drawing> out;
    // Without a camera, or with one that has no pixels, the list is empty; this also keeps the
    // divisions below from dividing by zero.
    const Platform::Camera* camera = camera_ ? camera_->Camera().get() : nullptr;
    if (camera == nullptr || camera->PixelWidth() <= 0 || camera->PixelHeight() <= 0) return out;
    // The camera's pixels to the screen's (the same unless the screen was resized since).
    const float sx = static_cast<float>(screenWidth) / static_cast<float>(camera->PixelWidth());
    // With a camera 64 pixels high and a screen of 128 the factor is 2, so a box at 40 with height
    // 16 lands at 80 with height 32.
    const float sy = static_cast<float>(screenHeight) / static_cast<float>(camera->PixelHeight());
    const Platform::Bounds view = camera->ViewBounds();
    // The camera's own order: render queue, sorting order, farther first, then as made.
    struct Entry {
        int queue;
        int sortingOrder;
        float depth;
        uint64_t serial;
        Drawing drawing;
    };
    std::vector<Entry> entries;
    for (const RenderBinding* binding : GetWorld().FindComponents<RenderBinding>()) {
        const Platform::Renderer* renderer = binding->Renderer().get();
        if (!binding->IsActiveAndEnabled() || renderer == nullptr || !renderer->Enabled()) continue;
        if (!camera->Sees(renderer->Layer()) || !renderer->SharedMaterial()) continue;
        float alpha = 1.0f;
        if (const auto* sprite = dynamic_cast<const Platform::SpriteRenderer*>(renderer)) {
            // A sprite renderer without a sprite or texture has no picture to show, as with a
            // label whose text is empty. Renderers of other kinds skip this test and keep an
            // opacity of 1.
            if (!sprite->GetSprite() || !sprite->GetSprite()->GetTexture()) continue;
            alpha = sprite->GetColor().a;
        }
        const Platform::Bounds bounds = renderer->WorldBounds();
        if (!bounds.Intersects(view)) continue;
        const Platform::Vector3 low = camera->WorldToScreenPoint(bounds.Min());
        const Platform::Vector3 high = camera->WorldToScreenPoint(bounds.Max());
        Drawing drawing;
        drawing.path = PathOf(binding->GetObject());
        // Projection may swap which corner is lower, so the smaller coordinate is the origin and
        // the size is taken as an absolute difference.
        drawing.rect = Platform::Rect{std::min(low.x, high.x) * sx, std::min(low.y, high.y) * sy,
                                      std::abs(high.x - low.x) * sx, std::abs(high.y - low.y) * sy};
        drawing.alpha = alpha;
        // Words are attached just when the label on the object owns this very renderer, so another
        // renderer bound to the same object is not reported as text.
        if (const auto* label = binding->GetObject().GetComponent<TextLabel>();
            label != nullptr && label->Renderer().get() == renderer) {
            drawing.text = label->Text();
        }
        entries.push_back({renderer->SharedMaterial()->RenderQueue(), renderer->SortingOrder(), bounds.center.z,
                           renderer->Serial(), std::move(drawing)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        // A larger z counts as farther and comes first: a plate at -0.1 precedes its text at -0.2.
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.serial < b.serial;
    });
    out.reserve(entries.size());
    for (Entry& entry : entries) out.push_back(std::move(entry.drawing));
    return out;
}

}  // namespace Taleweave::Player::Scene2DNodes
