/*
 * Declares the scene commands as plain records: public members with defaults, and no behaviour of
 * their own except ObjectTransition::LegacyFix. What the moves of objects share sits in one
 * abstract base, and what the camera moves share in another. The Describe overloads at the end
 * stand in the same namespace as the commands, so a call with a builder for one of these types
 * finds the right overload by its argument.
 */
#pragma once
// The scene commands: objects, their moves, colours and transitions, the camera, particles
// and video, carried out by the scene module.

#include <cstdint>
#include <string>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "player/engine/commands/command.h"
#include "player/engine/commands/easing.h"

namespace Taleweave::Player::Commands::Scene2D {

class AddObject final : public Command {
public:
    std::string objectID;
    std::string descriptionID;
    std::string condition;
};

class RemoveObject final : public Command {
public:
    std::string objectID;
};

class MoveObject : public Command {
public:
    // Pure only to keep the class abstract, so that a move is always one of the derived kinds; the
    // body is in the source file.
    ~MoveObject() override = 0;
    std::string objectID;
    float time = 0.0f;
    Easing easing = Easing::Linear;
};

class MoveObjectXY final : public MoveObject {
public:
    float x = 0.0f;
    float y = 0.0f;
    // One, not zero, is the neutral factor, so a move that leaves it unset does not ask for a size
    // of nothing.
    float scale = 1.0f;
};

class MoveObjectID final : public MoveObject {
public:
    std::string targetID;
    std::string anchor;
};

class FollowObject final : public Command {
public:
    std::string objectID;
    std::string targetID;
    std::string anchor;
    float time = 0.0f;
};

class AnimateObject final : public Command {
public:
    std::string objectID;
    std::string animation;
    float time = 0.0f;
};

class SetObjectVars final : public Command {
public:
    std::string objectID;
    // Names and values are both text; a number is stored here as its written form.
    Common::OrderedMap<std::string, std::string> variables;
};

class SetObjectColor final : public Command {
public:
    std::string objectID;
    // The three channels and the saturation start at 1, which is white at full saturation, and
    // time starts at 0.
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float saturation = 1.0f;
    float time = 0.0f;
};

class FlipObject final : public Command {
public:
    std::string objectID;
};

class PushObjectFront final : public Command {
public:
    std::string objectID;
};

class ObjectTransition final : public Command, public LegacyCommand {
public:
    // The width and every number are written out, so the values do not depend on the order of the
    // lines. Give a new kind an unused number instead of renumbering: the existing numbers are
    // what stored integers would refer to. LegacyFix replaces 0 and 1 by 2.
    enum class Type : std::int32_t {
        FadeIn = 0,
        FadeOut = 1,
        Fade = 2,
        Blur = 3,
        Flip = 4,
        PopBottom = 5,
        PopLeft = 6,
        PopRight = 7,
        WipeBottom = 8,
        WipeLeft = 9,
        WipeRight = 10,
    };

    std::string objectID;
    float time = 0.0f;
    // Starts at Fade and not at the zero value, so a transition with no type set already has the
    // form that LegacyFix produces.
    Type type = Type::Fade;
    bool outTransition = false;

    // FadeOut becomes Fade with outTransition set; FadeIn becomes Fade; the rest is kept.
    Command& LegacyFix() override;
};

class SetObjectClickable final : public Command {
public:
    std::string objectID;
    // May hold no id at all, so check it before use.
    OptionalId nextID;
};

class MoveCamera : public Command {
public:
    // Keeps the class abstract in the same way as MoveObject, which differs in also carrying an
    // objectID.
    ~MoveCamera() override = 0;
    float time = 0.0f;
    Easing easing = Easing::Linear;
};

class MoveCameraXY final : public MoveCamera {
public:
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
};

// Not final, unlike its sibling MoveCameraXY, because MoveCameraIDS derives from it to add a
// scale.
class MoveCameraID : public MoveCamera {
public:
    std::string targetID;
    std::string anchor;
};

class MoveCameraIDS final : public MoveCameraID {
public:
    float scale = 1.0f;
};

class CameraFollow final : public Command {
public:
    std::string targetID;
    std::string anchor;
    float time = 0.0f;
};

class ShakeCamera final : public Command {
public:
    std::vector<std::string> layers;
    // Both amounts start at 0, so a shake needs at least one of them set to move anything.
    float amountX = 0.0f;
    float amountY = 0.0f;
    float time = 0.0f;
};

class CameraColor final : public Command {
public:
    std::vector<std::string> layers;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float saturation = 1.0f;
    float time = 0.0f;
};

class Particles final : public Command {
public:
    std::string path;
    std::string atlasPath;
    std::string emitter;
    std::string layer;
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    float rotation = 0.0f;  // degrees
};

class Video final : public Command {
public:
    std::string path;
    std::string layer;
};

// There is one overload for each type above, the abstract bases and the nested enum included. A
// new command needs its declaration here and its body in the source file.
void Describe(Common::ClassBuilder<AddObject>& b);
void Describe(Common::ClassBuilder<RemoveObject>& b);
void Describe(Common::ClassBuilder<MoveObject>& b);
void Describe(Common::ClassBuilder<MoveObjectXY>& b);
void Describe(Common::ClassBuilder<MoveObjectID>& b);
void Describe(Common::ClassBuilder<FollowObject>& b);
void Describe(Common::ClassBuilder<AnimateObject>& b);
void Describe(Common::ClassBuilder<SetObjectVars>& b);
void Describe(Common::ClassBuilder<SetObjectColor>& b);
void Describe(Common::ClassBuilder<FlipObject>& b);
void Describe(Common::ClassBuilder<PushObjectFront>& b);
void Describe(Common::EnumBuilder<ObjectTransition::Type>& b);
void Describe(Common::ClassBuilder<ObjectTransition>& b);
void Describe(Common::ClassBuilder<SetObjectClickable>& b);
void Describe(Common::ClassBuilder<MoveCamera>& b);
void Describe(Common::ClassBuilder<MoveCameraXY>& b);
void Describe(Common::ClassBuilder<MoveCameraID>& b);
void Describe(Common::ClassBuilder<MoveCameraIDS>& b);
void Describe(Common::ClassBuilder<CameraFollow>& b);
void Describe(Common::ClassBuilder<ShakeCamera>& b);
void Describe(Common::ClassBuilder<CameraColor>& b);
void Describe(Common::ClassBuilder<Particles>& b);
void Describe(Common::ClassBuilder<Video>& b);

}  // namespace Taleweave::Player::Commands::Scene2D
