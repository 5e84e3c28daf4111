/*
 * Gives the scene commands their reflected names and ties field names to members, so that a
 * command can be handled by name through the builders. Each class overload states the name, then
 * the direct base, then only the members that class adds itself; inherited ones such as time and
 * easing are described once, with the base. The destructor bodies of the two abstract moves and
 * the rewrite of old transition types live here too. The compiler does not check the name strings
 * against the members: a renamed member keeps its described name, and a new one stays undescribed
 * until a line is added.
 */
#include "player/engine/commands/scene2d.h"

namespace Taleweave::Player::Commands::Scene2D {

// A pure virtual destructor still needs a body, because the destructors of MoveObjectXY and
// MoveObjectID call it; without this line they would not link.
MoveObject::~MoveObject() = default;
// Needed for the same reason by MoveCameraXY and MoveCameraID, and by MoveCameraIDS through the
// latter.
MoveCamera::~MoveCamera() = default;

// Edits this command in place and returns it, so its id, time and object stay as they were. For
// example type 1 (FadeOut) with outTransition false leaves as type 2 (Fade) with outTransition
// true. A second call changes nothing, since neither old value is left after the first.
Command& ObjectTransition::LegacyFix() {
    if (type == Type::FadeOut) {
        type = Type::Fade;
        // Fade alone does not tell in from out, so the direction has to move into the flag when
        // the old type goes.
        outTransition = true;
    } else if (type == Type::FadeIn) {
        // The flag is left alone here: it stays false unless it was set before the call.
        type = Type::Fade;
    }
    return *this;
}

void Describe(Common::ClassBuilder<AddObject>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.AddObject")
        .Base<Command>()
        .Field("objectID", &AddObject::objectID)
        .Field("descriptionID", &AddObject::descriptionID)
        .Field("condition", &AddObject::condition);
}
void Describe(Common::ClassBuilder<RemoveObject>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.RemoveObject").Base<Command>().Field("objectID", &RemoveObject::objectID);
}
// The abstract base is described as well, so that the two concrete moves can name it as their base
// and leave objectID, time and easing out of their own lists.
void Describe(Common::ClassBuilder<MoveObject>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.MoveObject")
        .Base<Command>()
        .Field("objectID", &MoveObject::objectID)
        .Field("time", &MoveObject::time)
        .Field("easing", &MoveObject::easing);
}
void Describe(Common::ClassBuilder<MoveObjectXY>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.MoveObjectXY")
        .Base<MoveObject>()
        .Field("x", &MoveObjectXY::x)
        .Field("y", &MoveObjectXY::y)
        .Field("scale", &MoveObjectXY::scale);
}
// The goal is given by targetID and anchor in place of coordinates; unlike MoveObjectXY this move
// carries no scale.
void Describe(Common::ClassBuilder<MoveObjectID>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.MoveObjectID")
        .Base<MoveObject>()
        .Field("targetID", &MoveObjectID::targetID)
        .Field("anchor", &MoveObjectID::anchor);
}
// Rests on Command and not on MoveObject, so it lists objectID and time itself and has no easing.
void Describe(Common::ClassBuilder<FollowObject>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.FollowObject")
        .Base<Command>()
        .Field("objectID", &FollowObject::objectID)
        .Field("targetID", &FollowObject::targetID)
        .Field("anchor", &FollowObject::anchor)
        .Field("time", &FollowObject::time);
}
void Describe(Common::ClassBuilder<AnimateObject>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.AnimateObject")
        .Base<Command>()
        .Field("objectID", &AnimateObject::objectID)
        .Field("animation", &AnimateObject::animation)
        .Field("time", &AnimateObject::time);
}
// The map of variables is one field as a whole, not one field for each variable.
void Describe(Common::ClassBuilder<SetObjectVars>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.SetObjectVars")
        .Base<Command>()
        .Field("objectID", &SetObjectVars::objectID)
        .Field("variables", &SetObjectVars::variables);
}
// The builder and the blue member are both called b without a clash: the qualified
// &SetObjectColor::b can only mean the member.
void Describe(Common::ClassBuilder<SetObjectColor>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.SetObjectColor")
        .Base<Command>()
        .Field("objectID", &SetObjectColor::objectID)
        .Field("r", &SetObjectColor::r)
        .Field("g", &SetObjectColor::g)
        .Field("b", &SetObjectColor::b)
        .Field("saturation", &SetObjectColor::saturation)
        .Field("time", &SetObjectColor::time);
}
void Describe(Common::ClassBuilder<FlipObject>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.FlipObject").Base<Command>().Field("objectID", &FlipObject::objectID);
}
void Describe(Common::ClassBuilder<PushObjectFront>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.PushObjectFront")
        .Base<Command>()
        .Field("objectID", &PushObjectFront::objectID);
}
// The plus sign in the name marks a type nested in ObjectTransition. FadeIn and FadeOut stay
// listed beside Fade, because LegacyFix can only rewrite an old value that has reached the type
// field.
void Describe(Common::EnumBuilder<ObjectTransition::Type>& b) {
    using Type = ObjectTransition::Type;
    b.Name("Taleweave.Player.Commands.Scene2D.ObjectTransition+Type")
        .Value("FadeIn", Type::FadeIn)
        .Value("FadeOut", Type::FadeOut)
        .Value("Fade", Type::Fade)
        .Value("Blur", Type::Blur)
        .Value("Flip", Type::Flip)
        .Value("PopBottom", Type::PopBottom)
        .Value("PopLeft", Type::PopLeft)
        .Value("PopRight", Type::PopRight)
        .Value("WipeBottom", Type::WipeBottom)
        .Value("WipeLeft", Type::WipeLeft)
        .Value("WipeRight", Type::WipeRight);
}
// Command is the only base named; the second one, LegacyCommand, is not part of the description.
void Describe(Common::ClassBuilder<ObjectTransition>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.ObjectTransition")
        .Base<Command>()
        .Field("objectID", &ObjectTransition::objectID)
        .Field("time", &ObjectTransition::time)
        .Field("type", &ObjectTransition::type)
        .Field("outTransition", &ObjectTransition::outTransition);
}
void Describe(Common::ClassBuilder<SetObjectClickable>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.SetObjectClickable")
        .Base<Command>()
        .Field("objectID", &SetObjectClickable::objectID)
        .Field("nextID", &SetObjectClickable::nextID);
}
void Describe(Common::ClassBuilder<MoveCamera>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.MoveCamera")
        .Base<Command>()
        .Field("time", &MoveCamera::time)
        .Field("easing", &MoveCamera::easing);
}
void Describe(Common::ClassBuilder<MoveCameraXY>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.MoveCameraXY")
        .Base<MoveCamera>()
        .Field("x", &MoveCameraXY::x)
        .Field("y", &MoveCameraXY::y)
        .Field("scale", &MoveCameraXY::scale);
}
// MoveCameraIDS builds on this description, so a field added here shows up in that command too.
void Describe(Common::ClassBuilder<MoveCameraID>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.MoveCameraID")
        .Base<MoveCamera>()
        .Field("targetID", &MoveCameraID::targetID)
        .Field("anchor", &MoveCameraID::anchor);
}
// Three levels add up here: scale from this class, targetID and anchor from MoveCameraID, time and
// easing from MoveCamera.
void Describe(Common::ClassBuilder<MoveCameraIDS>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.MoveCameraIDS")
        .Base<MoveCameraID>()
        .Field("scale", &MoveCameraIDS::scale);
}
void Describe(Common::ClassBuilder<CameraFollow>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.CameraFollow")
        .Base<Command>()
        .Field("targetID", &CameraFollow::targetID)
        .Field("anchor", &CameraFollow::anchor)
        .Field("time", &CameraFollow::time);
}
void Describe(Common::ClassBuilder<ShakeCamera>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.ShakeCamera")
        .Base<Command>()
        .Field("layers", &ShakeCamera::layers)
        .Field("amountX", &ShakeCamera::amountX)
        .Field("amountY", &ShakeCamera::amountY)
        .Field("time", &ShakeCamera::time);
}
// The same colour fields as SetObjectColor, but aimed at a list of layers instead of one objectID.
void Describe(Common::ClassBuilder<CameraColor>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.CameraColor")
        .Base<Command>()
        .Field("layers", &CameraColor::layers)
        .Field("r", &CameraColor::r)
        .Field("g", &CameraColor::g)
        .Field("b", &CameraColor::b)
        .Field("saturation", &CameraColor::saturation)
        .Field("time", &CameraColor::time);
}
// Only what is special to particles is listed; the id and the start time of the command belong to
// Command.
void Describe(Common::ClassBuilder<Particles>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.Particles")
        .Base<Command>()
        .Field("path", &Particles::path)
        .Field("atlasPath", &Particles::atlasPath)
        .Field("emitter", &Particles::emitter)
        .Field("layer", &Particles::layer)
        .Field("x", &Particles::x)
        .Field("y", &Particles::y)
        .Field("scale", &Particles::scale)
        .Field("rotation", &Particles::rotation);
}
void Describe(Common::ClassBuilder<Video>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.Video")
        .Base<Command>()
        .Field("path", &Video::path)
        .Field("layer", &Video::layer);
}

}  // namespace Taleweave::Player::Commands::Scene2D
