// Scene2D: object transitions. A material transition hides the object behind an imposter (a
// snapshot of it) whose material runs from hidden to shown, or back; a transform transition
// squashes or slides the object's own root node. Either way only events and a lerp go on the
// batch's timeline, and each step looks its object up when it runs.

#include <cmath>
#include <functional>
#include <utility>

#include "platform/render/material.h"
#include "platform/render/shader.h"
#include "player/engine/animator.h"
#include "player/scene/imposter.h"
#include "player/scene/object_transition_shaders.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_camera.h"
#include "player/scene/scene_object.h"

namespace Taleweave::Player {

using namespace Commands::Scene2D;

namespace {

constexpr float kHalfPi = 3.14159265f / 2.0f;

// Below one millisecond (strictly) the transition is a plain show or hide.
bool IsInstantTransition(float time) { return time < 0.001f; }

// A step of the transform path: the object and the progress v (0 out of place, 1 in place).
using TransformStep = std::function<void(Scene2D& scene, Scene2D::SceneObject& object, float v)>;

}  // namespace

void Scene2D::SetShaderLookup(ShaderLookup lookup) {
    shaderLookup_ = std::move(lookup);
    // Entries made with the former lookup, empty ones included, must not answer for the new one.
    shaderCache_.clear();
}

std::shared_ptr<Platform::Material> Scene2D::CreateMaterial(std::string_view shaderName) {
    auto it = shaderCache_.find(shaderName);
    if (it == shaderCache_.end()) {
        std::shared_ptr<Platform::Shader> shader;
        if (shaderLookup_) {
            shader = shaderLookup_(shaderName);
        } else {
            RegisterObjectTransitionShaders();
            shader = Platform::Shader::Find(shaderName);
        }
        // A null shader is stored as well, so a name that was not found is looked up once and then
        // answered with null until SetShaderLookup clears the cache.
        it = shaderCache_.emplace(std::string(shaderName), std::move(shader)).first;
    }
    // The shader is shared through the cache but the material is new on each call, so one wipe can
    // set its own _direction without changing another's.
    return it->second ? std::make_shared<Platform::Material>(it->second) : nullptr;
}

void Scene2D::PopObject(SceneObject& object, Platform::Vector2 direction, Platform::Vector2 offset) const {
    Platform::Bounds bounds;
    if (!object.root->GetBounds(bounds)) bounds = {};
    const Platform::Vector3 size = bounds.Size();
    // World units to canvas units; a camera of no size gives no movement rather than infinity.
    const float orthographicSize = _mainCamera ? _mainCamera->OrthographicSize() : 0.0f;
    // With a canvas height of 1920 and an orthographic size of 9.6, k is 1920 / 19.2 = 100, so an
    // object 2 world units wide counts as 200 canvas units.
    const float k = orthographicSize != 0.0f ? static_cast<float>(CanvasHeight()) / (2.0f * orthographicSize) : 0.0f;
    object.root->SetOffset(direction.x * (offset.x + k * size.x), direction.y * (offset.y + k * size.y));
}

void Scene2D::BeginMaterialTransition(const std::string& objectId, SceneObject& object,
                                      const std::shared_ptr<Platform::Material>& material) {
    // An earlier transition of the same object may still have its imposter up; it goes first so
    // that two of them do not stand for one object.
    if (object.imposter) {
        object.imposter->Destroy();
        object.imposter.reset();
    }
    // The object is active while the imposter is built from it, even if it was hidden before, as
    // at the start of an in transition. Without an imposterRenderer there is no imposter, and the
    // object stays hidden until the closing event.
    object.SetActive(true);
    if (imposterRenderer) {
        object.imposter = std::make_shared<Imposter>(objectId, object, material, _imposterRenderCamera.get(), false,
                                                     *imposterRenderer);
    }
    object.SetActive(false);  // the imposter draws it now
}

void Scene2D::ScheduleObjectTransition(const std::shared_ptr<ObjectTransition>& command, Animator& animator,
                                       IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    const std::string& id = command->id;
    const float start = command->startTime;
    const float time = command->time;
    const bool out = command->outTransition;
    const std::string objectId = command->objectID;
    auto show = [self, objectId](bool shown) {
        return [self, objectId, shown](float) {
            Scene2D* scene = self.Get();
            if (auto object = scene ? scene->FindObject(objectId) : nullptr) object->SetActive(shown);
        };
    };

    if (IsInstantTransition(time)) {
        animator.AddEvent(id, start, show(!out));
        return;
    }

    using Type = ObjectTransition::Type;
    TransformStep transform;
    std::shared_ptr<Platform::Material> material;
    auto wipe = [this](Platform::Vector4 direction) {
        auto made = CreateMaterial(kObjectWipeShader);
        // A shader that is not found gives null here, and the check after the switch then turns
        // the wipe into a fade.
        if (made) made->SetVector("_direction", direction);
        return made;
    };
    switch (command->type) {
        case Type::Fade: material = std::make_shared<Platform::Material>(_objectFadeShader); break;
        case Type::Blur: material = CreateMaterial(kObjectBlurShader); break;
        case Type::Flip:
            transform = [](Scene2D&, SceneObject& object, float v) {
                // A progress of 0, 0.5 and 1 gives a width factor of 0, 0.71 and 1, so the object
                // opens fast and slows towards full width. The height factor is kept.
                object.root->SetScaleFactor(std::sin(std::fabs(v) * kHalfPi), object.root->ScaleFactor().y);
            };
            break;
        case Type::PopBottom:
            transform = [](Scene2D& scene, SceneObject& object, float v) {
                scene.PopObject(object, {0.0f, v - 1.0f}, {0.0f, 0.0f});
            };
            break;
        case Type::PopLeft:
            transform = [](Scene2D& scene, SceneObject& object, float v) {
                scene.PopObject(object, {v - 1.0f, 0.0f}, {object.root->X(), 0.0f});
            };
            break;
        case Type::PopRight:
            transform = [](Scene2D& scene, SceneObject& object, float v) {
                // At v = 0 an object at x = 800 on a canvas 1080 wide, itself 200 units wide, is
                // moved right by 280 + 200 = 480. At v = 1 the direction is 0 and it stands in
                // place.
                scene.PopObject(object, {1.0f - v, 0.0f}, {static_cast<float>(CanvasWidth()) - object.root->X(), 0.0f});
            };
            break;
        case Type::WipeBottom: material = wipe({0.0f, 1.0f, 0.0f, 0.0f}); break;
        case Type::WipeLeft: material = wipe({1.0f, 0.0f, 0.0f, 0.0f}); break;
        case Type::WipeRight: material = wipe({-1.0f, 0.0f, 0.0f, 0.0f}); break;
        default:  // FadeIn and FadeOut that missed their fix: a plain fade below
            break;
    }
    // Blur and the wipes also end up here when their shader was not found, so a material
    // transition is scheduled with a material in hand.
    if (!transform && !material) material = std::make_shared<Platform::Material>(_objectFadeShader);

    if (transform) {
        animator.AddEvent(id, start, show(true));
        animator.AddLerp(id, start, time, [self, objectId, out, transform](float t) {
            Scene2D* scene = self.Get();
            auto object = scene ? scene->FindObject(objectId) : nullptr;
            // An out transition runs the same step backwards, from in place to out of place.
            if (object) transform(*scene, *object, out ? 1.0f - t : t);
        });
        // An in transition needs no closing event on this path, since the object was shown at the
        // start and stays so.
        if (out) animator.AddEvent(id, start + time, show(false));
        return;
    }

    // The imposter is made when the event runs, not while scheduling, so it takes the object as it
    // is at the start time. The lerp below skips its step while there is no imposter.
    animator.AddEvent(id, start, [self, objectId, material](float) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(objectId) : nullptr;
        if (object) scene->BeginMaterialTransition(objectId, *object, material);
    });
    animator.AddLerp(id, start, time, [self, objectId, out](float t) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(objectId) : nullptr;
        if (object && object->imposter) object->imposter->SetProgress(out ? 1.0f - t : t);
    });
    animator.AddEvent(id, start + time, [self, objectId, out](float) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(objectId) : nullptr;
        if (!object) return;
        if (object->imposter) {
            object->imposter->Destroy();
            object->imposter.reset();
        }
        // BeginMaterialTransition hid the object, so an out transition is finished once the
        // imposter is gone, while an in transition still has to show the object itself.
        if (!out) object->SetActive(true);
    });
}

}  // namespace Taleweave::Player
