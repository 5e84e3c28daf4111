/*
 * Describes the flow commands to the reflection registry, tying stored field names to members. The
 * jump targets are OptionalId members, so a record can hold no target at all.
 */
#include "player/engine/commands/flow.h"

namespace Taleweave::Player::Commands {

void Describe(Common::ClassBuilder<Jump>& b) {
    b.Name("Taleweave.Player.Commands.Jump").Base<Command>().Field("nextID", &Jump::nextID);
}
void Describe(Common::ClassBuilder<Expression>& b) {
    b.Name("Taleweave.Player.Commands.Expression").Base<Command>().Field("expression", &Expression::expression);
}
void Describe(Common::ClassBuilder<Condition>& b) {
    b.Name("Taleweave.Player.Commands.Condition")
        .Base<Command>()
        .Field("condition", &Condition::condition)
        .Field("nextID", &Condition::nextID)
        .Field("elseID", &Condition::elseID);
}
// MetaCommand as base is what exempts Content from the check for commands that no module takes.
void Describe(Common::ClassBuilder<Content>& b) {
    b.Name("Taleweave.Player.Commands.Content")
        .Base<MetaCommand>()
        .Field("speaker", &Content::speaker)
        .Field("text", &Content::text);
}

}  // namespace Taleweave::Player::Commands
