/*
 * Drags bones by the pointer and lets them spring back. Step handles pointer input first and then
 * runs the spring of the bones no pointer holds, so a bone let go starts back in that same call.
 * The parts meet in a state's pointerId: TouchStart sets it, TouchMove acts only while it is 0 or
 * more, and the spring runs only while it is negative. MakeStates has to come first, since it
 * makes the offsets additive and fixes the order in which TouchStart tries the bones.
 */
#include "player/scene/dragonbones/dragonbones_interaction.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "player/scene/scene2d.h"

namespace Taleweave::Player::Scene2DNodes {

namespace DB = DragonBones;

namespace {

// A limit or radius has to exceed this to count: with limitR at 0.01 the bone does not rotate.
constexpr float kThreshold = 0.01f;
// Slows translation only; rotation follows the pointer by the entry's weight alone.
constexpr float kDragGain = 0.3f;
constexpr float kSpringStep = 1.0f / 60.0f;
constexpr float kMaxFrameTime = 1.0f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// iOS is told by the compiler's own target macro (no SDK header needed).
#if defined(__ANDROID__) || (defined(__APPLE__) && defined(__ENVIRONMENT_IPHONE_OS_VERSION_MIN_REQUIRED__)) || \
    defined(TW_TOUCH_PLATFORM)
constexpr DragonbonesNode::PointerSource kDefaultPointerSource = DragonbonesNode::PointerSource::Touch;
#else
constexpr DragonbonesNode::PointerSource kDefaultPointerSource = DragonbonesNode::PointerSource::Mouse;
#endif

}  // namespace

DragonbonesNode::PointerSource DragonbonesNode::DefaultPointerSource() { return kDefaultPointerSource; }

std::vector<DragonbonesInteraction::State> DragonbonesInteraction::MakeStates(
    DB::Armature& armature, const std::vector<DragonbonesNode::Description::Interaction>& entries) {
    std::vector<State> states;
    for (const auto& entry : entries) {
        DB::Bone* bone = armature.FindBone(entry.bone);
        // An entry whose bone is not in the armature gets no state, so a state's index does not
        // lead back to its entry.
        if (bone == nullptr) continue;
        bone->offsetMode = DB::OffsetMode::Additive;
        State state;
        state.bone = bone;
        state.params = entry;
        states.push_back(state);
    }
    std::reverse(states.begin(), states.end());
    return states;
}

// fmod keeps the sign of its first operand, so a negative remainder needs a full turn more, hence
// + pi in place of - pi. For a = 4 the remainder is 0.858 and the result -2.283; for a = -4 they
// are -0.858 and 2.283.
float DragonbonesInteraction::NormalizeAngle(float a) {
    const float b = std::fmod(a + kPi, kTwoPi);
    return b >= 0.0f ? b - kPi : b + kPi;
}

Platform::Vector2 DragonbonesInteraction::Rotate(Platform::Vector2 v, float sa, float ca) {
    return {v.x * ca - v.y * sa, v.x * sa + v.y * ca};
}

Platform::Vector2 DragonbonesInteraction::ToArmatureSpace(const SceneTransform* o, const DragonbonesNode* type,
                                                          Platform::Vector2 screen) {
    const Platform::Vector2 world =
        type != nullptr && type->screenToWorld ? type->screenToWorld(screen) : Scene2D::ScreenToWorld(screen);
    // Without an armature object the world position serves as the armature position.
    if (o == nullptr) return world;
    const Platform::Vector3 p = o->InverseTransformPoint({world.x, world.y, 0.0f});
    return {p.x, p.y};
}

void DragonbonesInteraction::Step(std::vector<State>& states, SceneTransform* o, const DragonbonesNode* type, float dt,
                                  bool pointer) {
    // The input is read from the object's world, so without an object only the springs run.
    if (pointer && o != nullptr) {
        const Platform::InputSnapshot& input = o->GetWorld().Input();
        const DragonbonesNode::PointerSource source =
            type != nullptr ? type->pointerSource : DragonbonesNode::DefaultPointerSource();
        if (source == DragonbonesNode::PointerSource::Touch) {
            for (std::size_t index = 0; index < input.touches.size(); ++index) {
                const Platform::Touch& touch = input.touches[index];
                // A resting touch keeps its claim; it has no travel to apply.
                if (touch.phase == Platform::TouchPhase::Stationary) continue;
                const auto id = static_cast<std::int32_t>(touch.id);
                const Platform::Vector2 pos{touch.x, touch.y};
                // A new touch goes on to the lookup below, so the bone it claims gets a TouchMove
                // at once. Its travel is zero, but the offset is still clamped to the limits.
                if (touch.phase == Platform::TouchPhase::Began) TouchStart(states, o, type, id, pos);
                auto state =
                    std::find_if(states.begin(), states.end(), [id](const auto& s) { return s.pointerId == id; });
                if (state == states.end()) continue;
                if (touch.phase == Platform::TouchPhase::Ended || touch.phase == Platform::TouchPhase::Canceled) {
                    state->pointerId = -1;
                } else {
                    TouchMove(*state, o, type, pos);
                }
            }
        } else {
            const Platform::PointerState& button = input.buttons[0];
            const Platform::Vector2 mouse{input.pointerX, input.pointerY};
            if (button.down) {
                // Only a press has to be on screen; the release below is taken anywhere, so a drag
                // that ends outside still frees its bone. With no render device every press counts
                // as inside.
                bool inside = true;
                if (const Platform::RenderDevice* device = Platform::RenderDevice::Current()) {
                    inside = mouse.x >= 0.0f && mouse.x < static_cast<float>(device->ScreenWidth()) &&
                             mouse.y >= 0.0f && mouse.y < static_cast<float>(device->ScreenHeight());
                }
                if (inside) TouchStart(states, o, type, 0, mouse);
            }
            // Freed before the moves, so the bones do not follow the pointer's travel in the frame
            // of the release.
            if (button.up) {
                for (auto& s : states) s.pointerId = -1;
            }
            for (auto& s : states) TouchMove(s, o, type, mouse);
        }
    }
    for (auto& s : states) {
        if (s.pointerId >= 0) continue;
        // The cap bounds the loop below to about 60 steps for one long frame. A held bone is
        // skipped above, so its step time and velocity stand still meanwhile.
        s.stepTime += std::min(dt, kMaxFrameTime);
        DB::Transform& offset = s.bone->offset;
        // Whole steps only, the rest waits for the next call: 0.04 s gives two steps and leaves
        // about 0.007 s. Velocity changes before the offset it moves. With factor 0.5, speed 0.1
        // and an offset of 10 at rest, the velocities are -1 and -1.4 and the offsets 9 and 7.6.
        while (s.stepTime > kSpringStep) {
            s.velocityX = s.velocityX * s.params.wobbleFactor - offset.x * s.params.wobbleSpeed;
            s.velocityY = s.velocityY * s.params.wobbleFactor - offset.y * s.params.wobbleSpeed;
            s.velocityRotation = s.velocityRotation * s.params.wobbleFactor - offset.rotation * s.params.wobbleSpeed;
            offset.x += s.velocityX;
            offset.y += s.velocityY;
            offset.rotation += s.velocityRotation;
            s.stepTime -= kSpringStep;
        }
    }
}

void DragonbonesInteraction::TouchStart(std::vector<State>& states, const SceneTransform* o,
                                        const DragonbonesNode* type, std::int32_t pointerId,
                                        Platform::Vector2 pointerPos) {
    const Platform::Vector2 p = ToArmatureSpace(o, type, pointerPos);
    // The first free bone that is hit takes the press and ends the search, so the order of the
    // states decides between overlapping bones.
    for (auto& s : states) {
        if (s.pointerId >= 0) continue;
        // A root bone has no parent: its limits are taken along the armature's own axes.
        if (DB::Bone* parent = s.bone->Parent()) parent->RefreshGlobal();
        const float gx = s.bone->Global().x;
        const float gy = s.bone->Global().y;
        bool claim = false;
        if (const auto& area = s.params.interactArea) {
            // The area is centred on the bone's origin plus its own x and y; the low edges belong
            // to it, the high ones do not. With gx = 100, x = 10 and w = 40 it takes 90 up to, but
            // not including, 130.
            const float left = gx + area->x - area->w * 0.5f;
            const float bottom = gy + area->y - area->h * 0.5f;
            claim = p.x >= left && p.x < left + area->w && p.y >= bottom && p.y < bottom + area->h;
        }
        // The radius is a second chance: it is tried when there is no area and also when the area
        // was missed.
        if (!claim && s.params.interactRadius > kThreshold) {
            const float dx = p.x - gx;
            const float dy = p.y - gy;
            claim = dx * dx + dy * dy < s.params.interactRadius * s.params.interactRadius;
        }
        if (claim) {
            s.pointerId = pointerId;
            s.lastPointerPos = p;
            return;
        }
    }
}

void DragonbonesInteraction::TouchMove(State& i, const SceneTransform* armatureObject, const DragonbonesNode* type,
                                       Platform::Vector2 pointerPos) {
    if (i.pointerId < 0) return;
    const Platform::Vector2 p = ToArmatureSpace(armatureObject, type, pointerPos);
    DB::Bone* parent = i.bone->Parent();
    if (parent != nullptr) parent->RefreshGlobal();
    DB::Transform& offset = i.bone->offset;
    const auto& params = i.params;
    const Platform::Vector2 last = i.lastPointerPos;
    // One usable limit is enough to enter; an axis whose limit is 0 is then held at 0 by the
    // clamp.
    if (params.limitX > kThreshold || params.limitY > kThreshold) {
        const float theta = parent != nullptr ? parent->Global().rotation : 0.0f;
        const float s = std::sin(theta);
        const float c = std::cos(theta);
        // Turned back by the parent's rotation, so that each limit applies along one axis of the
        // parent; the result is turned forward again before it is stored.
        const Platform::Vector2 o = Rotate({offset.x, offset.y}, -s, c);
        const float k = params.weight * kDragGain;
        // The pull fades evenly from full at the centre to nothing at the limit. With limitX 20,
        // weight 1, an offset of 10 and 30 of travel, fx is 0.5 and the offset becomes 10 + 30 *
        // 0.5 * 0.3 = 14.5.
        const float fx = params.limitX > 0.0f ? 1.0f - std::fabs(o.x / params.limitX) : 0.0f;
        const float fy = params.limitY > 0.0f ? 1.0f - std::fabs(o.y / params.limitY) : 0.0f;
        const float nx = Clamp(o.x + fx * (p.x - last.x) * k, -params.limitX, params.limitX);
        const float ny = Clamp(o.y - fy * (p.y - last.y) * k, -params.limitY, params.limitY);
        const Platform::Vector2 n = Rotate({nx, ny}, s, c);
        offset.x = n.x;
        offset.y = n.y;
    }
    if (params.limitR > kThreshold) {
        const float gx = i.bone->Global().x;
        const float gy = i.bone->Global().y;
        // Angles about the bone's origin, measured from the negative y axis towards positive x.
        const float a1 = std::atan2(last.x - gx, -(last.y - gy));
        const float a2 = std::atan2(p.x - gx, -(p.y - gy));
        const float r = NormalizeAngle(offset.rotation - (a2 - a1) * params.weight);
        // limitR is in degrees, the offset in radians: 90 becomes about 1.571. Above 180 the clamp
        // has no effect, since r already lies within half a turn.
        const float limit = params.limitR * kPi / 180.0f;
        offset.rotation = Clamp(r, -limit, limit);
    }
    // Each move works on the travel since the one before, so this has to come after both uses of
    // the old position.
    i.lastPointerPos = p;
}

}  // namespace Taleweave::Player::Scene2DNodes
