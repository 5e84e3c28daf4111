/*
 * Describes the whole-scene transitions to the class builder. Time and easing are listed once,
 * with the abstract TransitionCommand, and the concrete kinds name it as their base and add only
 * what is their own.
 */
#include "player/engine/commands/scene_transition.h"

namespace Taleweave::Player::Commands::SceneTransition {

// The derived destructors call this body, so it must exist although the declaration is pure.
TransitionCommand::~TransitionCommand() = default;

void Describe(Common::ClassBuilder<TransitionCommand>& b) {
    b.Name("Taleweave.Player.Commands.SceneTransition.TransitionCommand")
        .Base<Command>()
        .Field("time", &TransitionCommand::time)
        .Field("easing", &TransitionCommand::easing);
}
void Describe(Common::ClassBuilder<Fade>& b) {
    b.Name("Taleweave.Player.Commands.SceneTransition.Fade")
        .Base<TransitionCommand>()
        .Field("r", &Fade::r)
        .Field("g", &Fade::g)
        .Field("b", &Fade::b);
}
// No fields of its own: the name alone tells it from PageCurl, WaterDrop and Zoom.
void Describe(Common::ClassBuilder<Blend>& b) {
    b.Name("Taleweave.Player.Commands.SceneTransition.Blend").Base<TransitionCommand>();
}
void Describe(Common::ClassBuilder<Mask>& b) {
    b.Name("Taleweave.Player.Commands.SceneTransition.Mask")
        .Base<TransitionCommand>()
        .Field("maskTexture", &Mask::maskTexture)
        .Field("soft", &Mask::soft);
}
void Describe(Common::ClassBuilder<PageCurl>& b) {
    b.Name("Taleweave.Player.Commands.SceneTransition.PageCurl").Base<TransitionCommand>();
}
void Describe(Common::ClassBuilder<WaterDrop>& b) {
    b.Name("Taleweave.Player.Commands.SceneTransition.WaterDrop").Base<TransitionCommand>();
}
void Describe(Common::ClassBuilder<Zoom>& b) {
    b.Name("Taleweave.Player.Commands.SceneTransition.Zoom").Base<TransitionCommand>();
}
// The field called name is the member of the command, unrelated to the reflected type name given
// to Name.
void Describe(Common::ClassBuilder<Shader>& b) {
    b.Name("Taleweave.Player.Commands.SceneTransition.Shader").Base<TransitionCommand>().Field("name", &Shader::name);
}

}  // namespace Taleweave::Player::Commands::SceneTransition
