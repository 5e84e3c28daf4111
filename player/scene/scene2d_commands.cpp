// Scene2D: the scene commands. Apply only schedules: events that run once at a moment of the
// batch's timeline and lerps that run every frame over a span; each step looks its object up
// when it runs and does nothing when the object is gone.

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/core/log.h"
#include "platform/core/type_dispatch.h"
#include "platform/core/world.h"
#include "player/engine/animator.h"
#include "player/scene/anchor_node.h"
#include "player/scene/camera_node.h"
#include "player/scene/effect_support.h"
#include "player/scene/layer.h"
#include "player/scene/node_description.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_object.h"

namespace Taleweave::Player {

using namespace Commands::Scene2D;
using Scene2DNodes::AnchorNode;

namespace {

// A time of at most one millisecond acts at once.
bool IsInstant(float time) { return time <= 0.001f; }

// Mixes all four channels, alpha included: from r 1.0 to 0.5 at t 0.5 gives 0.75. It does not
// limit t, so the callers clamp it first.
Platform::Color Lerp(Platform::Color a, Platform::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Lerps with a larger order run later in a frame. Follows read placements that plain object moves
// have just written, the camera reads the result of both, and the shake is laid over the camera's
// final position. Changing the sequence would make the reader use the previous frame's values.
constexpr int kFollowOrder = 1;
constexpr int kCameraOrder = 16;
constexpr int kShakeOrder = 17;

}  // namespace

// ---- targets ----

Scene2D::Placement Scene2D::ResolveTarget(const MoveObjectXY& command) const {
    // The overloads share one name so that the move templates below can resolve any command class,
    // whether its target is fixed or depends on another object.
    return {command.x, command.y, command.scale};
}

Scene2D::Placement Scene2D::ResolveTarget(const MoveObjectID& command) const {
    return ResolveObjectTarget(command.targetID, command.anchor);
}

Scene2D::Placement Scene2D::ResolveTarget(const MoveCameraXY& command) const {
    return {command.x, command.y, command.scale};
}

Scene2D::Placement Scene2D::ResolveTarget(const MoveCameraID& command) const {
    return ResolveCameraTarget(command.targetID, command.anchor);
}

// Gives the placement an object needs to sit on the target or on one of its anchors. It reads the
// target's present state, so callers that want to track a moving target call it again each frame.
Scene2D::Placement Scene2D::ResolveObjectTarget(const std::string& targetId, const std::string& anchorId) const {
    const auto target = FindObject(targetId);
    // A missing target gives the default placement rather than an error, and the caller moves
    // there.
    if (!target) return {};
    const auto& root = target->root;
    // An empty pointer, from an unknown id or from a node that is no anchor, falls through to the
    // target's root below.
    if (auto anchor = std::dynamic_pointer_cast<AnchorNode::Node>(root->FindNode(anchorId))) {
        const auto camera = root->Parent();
        if (SceneTransform* layer = camera ? camera->FindLayerTransform(anchor->AnchorLayer()) : nullptr) {
            const Platform::Vector2 p = anchor->AnchorPosition();
            // The anchor's position is converted into the coordinates of its layer, the space in
            // which the result is used.
            const Platform::Vector3 local = layer->InverseTransformPoint({p.x, p.y, 0.0f});
            // The scales multiply: a target at scale 2 with an anchor of 0.5 gives 1.
            return {local.x, local.y, root->Scale() * anchor->Scale()};
        }
    }
    return {root->X(), root->Y(), root->Scale()};
}

// The counterpart of ResolveObjectTarget for the camera. Subtracting half the canvas puts the
// target in the middle of the view: on a 1920 by 1080 canvas a target at (960, 540) gives (0, 0),
// the position BeginBatch resets the camera to.
Scene2D::Placement Scene2D::ResolveCameraTarget(const std::string& targetId, const std::string& anchorId) const {
    const auto target = FindObject(targetId);
    if (!target) return {};
    const float halfWidth = static_cast<float>(CanvasWidth()) * 0.5f;
    const float halfHeight = static_cast<float>(CanvasHeight()) * 0.5f;
    const auto& root = target->root;
    if (auto anchor = std::dynamic_pointer_cast<AnchorNode::Node>(root->FindNode(anchorId))) {
        const auto camera = root->Parent();
        if (SceneTransform* layer = camera ? camera->FindLayerTransform(anchor->AnchorLayer()) : nullptr) {
            const Platform::Vector2 p = anchor->AnchorPosition();
            const Platform::Vector3 local = layer->InverseTransformPoint({p.x, p.y, 0.0f});
            // The anchor's scale is divided by the layer's overall x scale, so that the layer's
            // own scaling is not counted twice: 1.5 over 0.5 gives 3. The absolute value removes
            // the sign that a negative x scale would bring in.
            return {local.x - halfWidth, local.y - halfHeight,
                    std::fabs(anchor->AnchorScale() / layer->LossyScale().x)};
        }
    }
    return {root->X() - halfWidth, root->Y() - halfHeight, root->Scale()};
}

// ---- dispatch ----

bool Scene2D::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& source) {
    using Table = Platform::TypeDispatch<Scene2D, const std::shared_ptr<Command>&, Animator&, IResourceSource&>;
    // Every handler has the same signature, so supporting a new command class takes a handler and
    // a row here. The two templates are instantiated once for each class listed.
    static const Table kTable{
        Table::On<AddObject, &Scene2D::ScheduleAddObject>(),
        Table::On<SetObjectVars, &Scene2D::ScheduleSetObjectVars>(),
        Table::On<RemoveObject, &Scene2D::ScheduleRemoveObject>(),
        Table::On<MoveObjectXY, &Scene2D::ScheduleMoveObject<MoveObjectXY>>(),
        Table::On<MoveObjectID, &Scene2D::ScheduleMoveObject<MoveObjectID>>(),
        Table::On<FollowObject, &Scene2D::ScheduleFollowObject>(),
        Table::On<FlipObject, &Scene2D::ScheduleFlipObject>(),
        Table::On<PushObjectFront, &Scene2D::SchedulePushObjectFront>(),
        Table::On<SetObjectColor, &Scene2D::ScheduleSetObjectColor>(),
        Table::On<ObjectTransition, &Scene2D::ScheduleObjectTransition>(),
        Table::On<AnimateObject, &Scene2D::ScheduleAnimateObject>(),
        Table::On<SetObjectClickable, &Scene2D::ScheduleSetObjectClickable>(),
        Table::On<MoveCameraXY, &Scene2D::ScheduleMoveCamera<MoveCameraXY>>(),
        Table::On<MoveCameraID, &Scene2D::ScheduleMoveCamera<MoveCameraID>>(),
        Table::On<MoveCameraIDS, &Scene2D::ScheduleMoveCamera<MoveCameraIDS>>(),
        Table::On<CameraFollow, &Scene2D::ScheduleCameraFollow>(),
        Table::On<ShakeCamera, &Scene2D::ScheduleShakeCamera>(),
        Table::On<CameraColor, &Scene2D::ScheduleCameraColor>(),
        Table::On<Particles, &Scene2D::ScheduleParticles>(),
        Table::On<Video, &Scene2D::ScheduleVideo>(),
    };
    resources_ = &source;
    // Nothing is scheduled without a scene. Otherwise the result tells whether the table had a
    // handler for the command's class.
    if (!HasScene()) return false;
    return kTable(*this, command, animator, source);
}

// ---- one handler a command class ----

void Scene2D::ScheduleAddObject(const std::shared_ptr<AddObject>& add, Animator& animator, IResourceSource& source) {
    // The steps run later, when the scene may be gone, so they hold a handle and ask it each time
    // instead of capturing `this`. The command is kept alive by its shared pointer. The resource
    // source is a bare pointer and has to outlive the scheduled step.
    const Platform::Handle<Scene2D> self(this);
    IResourceSource* resources = &source;
    animator.AddEvent(add->id, add->condition, add->startTime, [self, add, resources](float) {
        if (Scene2D* scene = self.Get()) scene->AddObjectStep(*add, resources);
    });
}

void Scene2D::ScheduleSetObjectVars(const std::shared_ptr<SetObjectVars>& vars, Animator& animator,
                                    IResourceSource& source) {
    const Platform::Handle<Scene2D> self(this);
    IResourceSource* resources = &source;
    animator.AddEvent(vars->id, vars->startTime, [self, vars, resources](float) {
        if (Scene2D* scene = self.Get()) scene->SetObjectVarsStep(*vars, resources);
    });
}

void Scene2D::ScheduleRemoveObject(const std::shared_ptr<RemoveObject>& remove, Animator& animator,
                                   IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    animator.AddEvent(remove->id, remove->startTime, [self, remove](float) {
        if (Scene2D* scene = self.Get()) {
            // The object is only hidden and stays in the table, so a later AddObject of the same
            // batch can show it again. It leaves the table when a batch begins that does not add
            // it.
            if (auto object = scene->FindObject(remove->objectID)) object->SetActive(false);
        }
    });
}

// A short move is one event. A longer one is a lerp plus a closing event, with `object->position`
// as the fixed starting point: the lerp reads it and only the closing event writes it.
template <class Move>
void Scene2D::ScheduleMoveObject(const std::shared_ptr<Move>& move, Animator& animator,
                                 IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    const std::string& id = move->id;
    const float start = move->startTime;
    if (IsInstant(move->time)) {
        animator.AddEvent(id, start, [self, move](float) {
            Scene2D* scene = self.Get();
            auto object = scene ? scene->FindObject(move->objectID) : nullptr;
            if (!object) return;
            const Placement target = scene->ResolveTarget(*move);
            object->root->SetPosition({target.x, target.y});
            object->root->SetScale(target.scale);
            // Recorded so that the next move starts from here.
            object->position = target;
        });
        return;
    }
    animator.AddLerp(id, start, move->time, move->easing, [self, move](float t) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(move->objectID) : nullptr;
        // The position is unset until AddObjectStep or an instant move or a follow has filled it;
        // without it there is no point to start from.
        if (!object || !object->position) return;
        // Resolved on every frame, so a move to another object still arrives when that object is
        // moving too.
        const Placement target = scene->ResolveTarget(*move);
        const Placement from = *object->position;
        // With x going from 100 to 300, t 0.25 gives 150. Were `position` updated here, the next
        // frame would start from 150 and the move would run ahead of its easing.
        object->root->SetPosition({from.x + (target.x - from.x) * t, from.y + (target.y - from.y) * t});
        object->root->SetScale(from.scale + (target.scale - from.scale) * t);
    });
    // Makes the target the starting point of whatever follows. The event is added without a
    // command id, since the lerp already carries it.
    animator.AddEvent(std::nullopt, start + move->time, [self, move](float) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(move->objectID) : nullptr;
        if (object) object->position = scene->ResolveTarget(*move);
    });
}

// Copies the target's placement on each frame and ignores the progress value, so there is no
// easing in.
void Scene2D::ScheduleFollowObject(const std::shared_ptr<FollowObject>& follow, Animator& animator,
                                   IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    animator.AddLerp(
        follow->id, follow->startTime, follow->time,
        [self, follow](float) {
            Scene2D* scene = self.Get();
            auto object = scene ? scene->FindObject(follow->objectID) : nullptr;
            if (!object) return;
            const Placement target = scene->ResolveObjectTarget(follow->targetID, follow->anchor);
            object->root->SetPosition({target.x, target.y});
            object->root->SetScale(target.scale);
            // Written on every frame, which is why no closing event is needed: a move after the
            // follow starts where the follow left off.
            object->position = target;
        },
        kFollowOrder);
}

void Scene2D::ScheduleFlipObject(const std::shared_ptr<FlipObject>& flip, Animator& animator,
                                 IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    animator.AddEvent(flip->id, flip->startTime, [self, flip](float) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(flip->objectID) : nullptr;
        // Toggles the present state, so two flips in one batch cancel out.
        if (object) object->root->SetFlip(!object->root->Flip());
    });
}

void Scene2D::SchedulePushObjectFront(const std::shared_ptr<PushObjectFront>& push, Animator& animator,
                                      IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    animator.AddEvent(push->id, push->startTime, [self, push](float) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(push->objectID) : nullptr;
        if (!object) return;
        scene->BringToFront(*object);
    });
}

void Scene2D::ScheduleAnimateObject(const std::shared_ptr<AnimateObject>& animate, Animator& animator,
                                    IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    const bool instant = IsInstant(animate->time);
    auto step = [self, animate, instant](float t) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(animate->objectID) : nullptr;
        // An instant animation passes -1 in place of the value the animator supplies, which lets
        // Animate tell the two cases apart. One closure serves as both event and lerp step.
        if (object) object->root->Animate(animate->animation, instant ? -1.0f : t);
    };
    if (instant) {
        animator.AddEvent(animate->id, animate->startTime, step);
    } else {
        animator.AddLerp(animate->id, animate->startTime, animate->time, step);
    }
}

void Scene2D::ScheduleSetObjectClickable(const std::shared_ptr<SetObjectClickable>& clickable, Animator& animator,
                                         IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    animator.AddEvent(clickable->id, clickable->startTime, [self, clickable](float) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(clickable->objectID) : nullptr;
        // AddObjectStep clears `nextID`, so this has to run after the object's add to have an
        // effect.
        if (object) object->nextID = clickable->nextID;
    });
}

// Works like ScheduleMoveObject, with `cameraTarget_` as the starting point in place of an
// object's position. It does not change during the lerp, so each frame interpolates from the same
// place.
template <class Move>
void Scene2D::ScheduleMoveCamera(const std::shared_ptr<Move>& camera, Animator& animator,
                                 IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    const std::string& id = camera->id;
    const float start = camera->startTime;
    if (IsInstant(camera->time)) {
        animator.AddEvent(id, start, [self, camera](float) {
            Scene2D* scene = self.Get();
            if (scene == nullptr) return;
            const Placement target = scene->ResolveTarget(*camera);
            scene->SetCamera({target.x, target.y}, target.scale);
            // Keeps the starting point in step with the camera; otherwise the next lerp would jump
            // back to the older target.
            scene->cameraTarget_ = target;
        });
        return;
    }
    // A move to an object runs with the follows, after the object moves of the frame.
    constexpr int kOrder = std::is_base_of_v<MoveCameraID, Move> ? kCameraOrder : 0;
    // The order differs by class because a move to an object reads that object's placement and
    // must see this frame's value. is_base_of also holds for MoveCameraID itself, so it gets the
    // camera order too, while a move to coordinates runs at 0.
    animator.AddLerp(
        id, start, camera->time, camera->easing,
        [self, camera](float t) {
            Scene2D* scene = self.Get();
            if (scene == nullptr) return;
            const Placement target = scene->ResolveTarget(*camera);
            const Placement from = scene->cameraTarget_;
            scene->LerpCamera({from.x, from.y}, from.scale, {target.x, target.y}, target.scale, t);
        },
        kOrder);
    // The target is resolved once more at the end, so the next camera move starts from where the
    // object is then.
    animator.AddEvent(std::nullopt, start + camera->time, [self, camera](float) {
        if (Scene2D* scene = self.Get()) scene->cameraTarget_ = scene->ResolveTarget(*camera);
    });
}

void Scene2D::ScheduleCameraFollow(const std::shared_ptr<CameraFollow>& follow, Animator& animator,
                                   IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    animator.AddLerp(
        follow->id, follow->startTime, follow->time,
        [self, follow](float) {
            Scene2D* scene = self.Get();
            if (scene == nullptr) return;
            const Placement target = scene->ResolveCameraTarget(follow->targetID, follow->anchor);
            scene->SetCamera({target.x, target.y}, target.scale);
            // A camera move scheduled after the follow starts from the last followed placement.
            scene->cameraTarget_ = target;
        },
        kCameraOrder);
}

void Scene2D::ScheduleShakeCamera(const std::shared_ptr<ShakeCamera>& shake, Animator& animator,
                                  IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    animator.AddLerp(
        shake->id, shake->startTime, shake->time,
        [self, shake](float t) {
            Scene2D* scene = self.Get();
            if (scene == nullptr || !scene->cameraNode_) return;
            Platform::RandomSource& random = scene->GetWorld().Random();
            // The two draws are separate statements, which fixes their order: x first, then y.
            const float dx = random.Range(-shake->amountX, shake->amountX);
            const float dy = random.Range(-shake->amountY, shake->amountY);
            // A new random offset is taken on each frame and fades linearly. With amountX 10 and t
            // 0.75 the x offset lies within 2.5 to either side, and at t 1 it is zero, so the
            // shake ends without leaving the layers displaced.
            scene->cameraNode_->ShakeLayers(shake->layers, {(1.0f - t) * dx, (1.0f - t) * dy});
        },
        kShakeOrder);
}

void Scene2D::ScheduleParticles(const std::shared_ptr<Particles>& particles, Animator& animator,
                                IResourceSource& source) {
    const Platform::Handle<Scene2D> self(this);
    IResourceSource* resources = &source;
    // The id is made when the command is scheduled, not when the step runs, so a repeated run of
    // the step finds the same object and does not create a second one.
    const std::string objectId = "particle_" + Command::NewID();
    animator.AddEvent(particles->id, particles->startTime, [self, particles, objectId, resources](float) {
        if (Scene2D* scene = self.Get()) scene->ParticlesStep(*particles, objectId, resources);
    });
}

void Scene2D::ScheduleVideo(const std::shared_ptr<Video>& video, Animator& animator, IResourceSource& source) {
    const Platform::Handle<Scene2D> self(this);
    IResourceSource* resources = &source;
    const std::string objectId = "video_" + Command::NewID();
    animator.AddEvent(video->id, video->startTime, [self, video, objectId, resources](float) {
        if (Scene2D* scene = self.Get()) scene->VideoStep(*video, objectId, resources);
    });
}

// ---- object steps ----

void Scene2D::AddObjectStep(const AddObject& command, IResourceSource* resources) {
    auto object = FindObject(command.objectID);
    // BeginBatch registers the batch's objects beforehand; this step fills them in and does not
    // create them.
    if (!object) return;
    DescriptionPtr description = FindDescription(command.descriptionID);
    if (!description) {
        WarnMissingDescription(command);
        description = std::make_shared<PlaceholderDescription>(command.descriptionID);
    }
    // Compared by pointer: the same description keeps the built nodes for reuse, and another one
    // discards them. A placeholder is newly made on each run, so it always counts as a change.
    if (description != object->description) {
        object->Destroy();
        object->description = description;
    }
    object->SetActive(true);
    object->root->ResetTransform();
    object->position = Placement{};
    BringToFront(*object);
    // Cleared before the nodes are built, so that the tree expands without values left from an
    // earlier add.
    object->variables.clear();
    CreateNodes(resources, object->description, object->root, object->variables);
    // Needs the finished tree, since the depth step follows from the number of nodes.
    UpdateZORder(object->root, _objectZSpacing);
    // The current and the starting colour are reset together, so a colour lerp after the add
    // begins at white. Applying it comes after CreateNodes so that new nodes are reached as well.
    object->color = object->fromColor = Platform::Color::White();
    object->saturation = object->fromSaturation = 1.0f;
    ApplyColor(*object);
    object->root->SetVariables(object->variables);
    // An object that is added again does not keep the click target it had before.
    object->nextID.reset();
}

void Scene2D::WarnMissingDescription(const AddObject& command) {
    if (command.descriptionID.empty()) return;
    // One warning for each pair of command and description. The line break keeps the parts apart:
    // without it "a" with "bc" and "ab" with "c" would give the same key.
    if (!missingWarned_.insert(command.id + "\n" + command.descriptionID).second) return;
    const std::string scene = descriptionsSource_.empty() ? std::string("the scene") : descriptionsSource_;
    Platform::ProcessLog().Warning("Scene2D: command " + command.id + " adds the object " + command.objectID +
                                   " with the description " + command.descriptionID + ", which " + scene +
                                   " does not have; nothing of it is drawn");
}

void Scene2D::SetObjectVarsStep(const SetObjectVars& command, IResourceSource* resources) {
    auto object = FindObject(command.objectID);
    if (!object) return;
    // Merges by name, so variables that the command does not mention keep their values.
    for (const auto& [name, value] : command.variables) object->variables.insert_or_assign(name, value);
    object->root->SetVariables(object->variables);
    // The new values may expand to other children. CreateNodes hides those no longer chosen and
    // creates or shows the others, after which depths and colour have to be applied again.
    CreateNodes(resources, object->description, object->root, object->variables);
    UpdateZORder(object->root, _objectZSpacing);
    ApplyColor(*object);
}

// Uses the same pattern as the moves: `fromColor` and `fromSaturation` hold the start and stay
// fixed while the lerp changes `color` and `saturation`.
void Scene2D::ScheduleSetObjectColor(const std::shared_ptr<SetObjectColor>& command, Animator& animator,
                                     IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    // The command gives no alpha, so the target is fully opaque.
    const Platform::Color target{command->r, command->g, command->b, 1.0f};
    const float start = command->startTime;
    if (IsInstant(command->time)) {
        animator.AddEvent(command->id, start, [self, command, target](float) {
            Scene2D* scene = self.Get();
            auto object = scene ? scene->FindObject(command->objectID) : nullptr;
            if (!object) return;
            // Both values are set, so a later lerp starts from this colour and not from an older
            // one.
            object->color = object->fromColor = target;
            object->saturation = object->fromSaturation = command->saturation;
            scene->ApplyColor(*object);
        });
        return;
    }
    animator.AddLerp(command->id, start, command->time, [self, command, target](float t) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(command->objectID) : nullptr;
        if (!object) return;
        // Keeps the colour between its two ends even if the progress value goes beyond them.
        const float k = std::clamp(t, 0.0f, 1.0f);
        object->color = Lerp(object->fromColor, target, k);
        // From saturation 1 to 0 at k 0.25 this gives 0.75.
        object->saturation = object->fromSaturation + (command->saturation - object->fromSaturation) * k;
        scene->ApplyColor(*object);
    });
    // Moves the starting values to the target once the span is over; doing so inside the lerp
    // would make each frame start from the last one.
    animator.AddEvent(std::nullopt, start + command->time, [self, command, target](float) {
        Scene2D* scene = self.Get();
        auto object = scene ? scene->FindObject(command->objectID) : nullptr;
        if (!object) return;
        object->fromColor = target;
        object->fromSaturation = command->saturation;
    });
}

// The object colour scheme applied to layers. Each layer has its own starting values, so layers of
// different colours can fade to one target together. BeginBatch returns them all to white, so a
// tint does not carry over into the next batch.
void Scene2D::ScheduleCameraColor(const std::shared_ptr<CameraColor>& command, Animator& animator,
                                  IResourceSource& /*resources*/) {
    const Platform::Handle<Scene2D> self(this);
    const Platform::Color target{command->r, command->g, command->b, 1.0f};
    const float start = command->startTime;
    // The scene's layers named by the command, in layer order.
    auto named = [command](Scene2D& scene) {
        std::vector<std::shared_ptr<Layer>> out;
        // Without layers the list is empty and the steps do nothing. The lookup is repeated on
        // every run, so the steps work with the layers the scene has at that moment.
        if (!scene.layers_) return out;
        for (const auto& layer : *scene.layers_) {
            if (std::find(command->layers.begin(), command->layers.end(), layer->Name()) != command->layers.end()) {
                out.push_back(layer);
            }
        }
        return out;
    };
    if (IsInstant(command->time)) {
        animator.AddEvent(command->id, start, [self, command, target, named](float) {
            Scene2D* scene = self.Get();
            if (scene == nullptr) return;
            for (const auto& layer : named(*scene)) {
                layer->color = layer->fromColor = target;
                layer->saturation = layer->fromSaturation = command->saturation;
                scene->ApplyColor(*layer);
            }
        });
        return;
    }
    animator.AddLerp(command->id, start, command->time, [self, command, target, named](float t) {
        Scene2D* scene = self.Get();
        if (scene == nullptr) return;
        const float k = std::clamp(t, 0.0f, 1.0f);
        for (const auto& layer : named(*scene)) {
            layer->color = Lerp(layer->fromColor, target, k);
            layer->saturation = layer->fromSaturation + (command->saturation - layer->fromSaturation) * k;
            scene->ApplyColor(*layer);
        }
    });
    // Touches only the starting values of the named layers, so that the next colour command fades
    // on from this target.
    animator.AddEvent(std::nullopt, start + command->time, [self, command, target, named](float) {
        Scene2D* scene = self.Get();
        if (scene == nullptr) return;
        for (const auto& layer : named(*scene)) {
            layer->fromColor = target;
            layer->fromSaturation = command->saturation;
        }
    });
}

// ---- particles and video ----

std::shared_ptr<Scene2D::SceneObject> Scene2D::MakeEffectObject(const std::string& objectId) {
    // Effect objects are registered in the same table as the others, so BringToFront and
    // FindObject work on them. PrepareObjects makes no entry for an effect command, so the next
    // BeginBatch finds none under the generated id and destroys the object.
    if (!objects_) objects_.emplace();
    auto object = std::make_shared<SceneObject>(objectId, cameraNode_);
    objects_->insert_or_assign(objectId, object);
    return object;
}

void Scene2D::ParticlesStep(const Particles& command, const std::string& objectId, IResourceSource* resources) {
    // Keeps a repeated run from spawning the effect twice, and from replacing the object that
    // MakeEffectObject would overwrite.
    if (FindObject(objectId)) return;
    IParticleSupport* support = ParticleSupport();
    if (support == nullptr || resources == nullptr) return;
    // Fetched before the object is made, so a missing support or bundle leaves nothing behind in
    // the table.
    auto bundle = support->Get(*resources, command.path, command.atlasPath);
    if (!bundle) return;
    auto object = MakeEffectObject(objectId);
    // The emitter is spawned under the layer's transform, so that transform must exist first.
    SceneTransform* layer = object->root->GetOrAdd(command.layer);
    if (layer == nullptr) return;
    auto effect = bundle->Spawn(command.emitter, *layer);
    if (!effect) return;
    effect->SetX(command.x);
    effect->SetY(command.y);
    effect->SetScale(command.scale);
    // The command's rotation is in degrees; the effect takes radians.
    effect->SetRotation(command.rotation * 3.1415927f / 180.0f);
    // Ownership of the effect passes on here, so its position, scale and rotation have to be set
    // before this call.
    support->MakeNode(objectId, object->root, std::move(effect), command.layer);
    BringToFront(*object);
}

void Scene2D::VideoStep(const Video& command, const std::string& objectId, IResourceSource* resources) {
    if (FindObject(objectId)) return;
    auto object = MakeEffectObject(objectId);
    if (object->root->GetOrAdd(command.layer) == nullptr) return;
    // The video is played through an ordinary node description filled in by hand, so CreateNodes
    // builds it like any other node and no separate path is needed.
    auto description = std::make_shared<Scene2DNodes::VideoNodeDescription>();
    description->path = command.path;
    description->layer = command.layer;
    description->loop = false;
    // Centred horizontally and as high as the canvas: on 1920 by 1080 this gives x 960 and height
    // 1080.
    description->x = static_cast<float>(CanvasWidth() / 2);
    description->y = 0.0f;
    description->w = 0.0f;
    description->h = static_cast<float>(CanvasHeight());
    description->separateAlpha = Scene2DNodes::SeparateAlpha::Interleaved;
    // The description exists only for this step and depends on no variables, so an empty set is
    // passed.
    CreateNodes(resources, description, object->root, Variables{});
    UpdateZORder(object->root, _objectZSpacing);
    BringToFront(*object);
}

}  // namespace Taleweave::Player
