/*
 * Describes the mini-game records to the reflection registry. Both commands have BlockingCommand
 * as base and hold separate optional targets, nextID and failID, while Color is described on its
 * own because Rythm has fields of that type.
 */
#include "player/engine/commands/qte.h"

namespace Taleweave::Player::Commands::QTE {

void Describe(Common::ClassBuilder<Count>& b) {
    b.Name("Taleweave.Player.Commands.QTE.Count")
        .Base<BlockingCommand>()
        .Field("count", &Count::count)
        .Field("time", &Count::time)
        .Field("nextID", &Count::nextID)
        .Field("failID", &Count::failID);
}
// Color has no Base because it is a plain value, not a command. Its stored name joins the outer
// and nested class with a plus sign, not the C++ `::`.
void Describe(Common::ClassBuilder<Rythm::Color>& b) {
    b.Name("Taleweave.Player.Commands.QTE.Rythm+Color")
        .Field("r", &Rythm::Color::r)
        .Field("g", &Rythm::Color::g)
        .Field("b", &Rythm::Color::b)
        .Field("a", &Rythm::Color::a);
}
void Describe(Common::ClassBuilder<Rythm>& b) {
    b.Name("Taleweave.Player.Commands.QTE.Rythm")
        .Base<BlockingCommand>()
        .Field("speed", &Rythm::speed)
        .Field("width", &Rythm::width)
        .Field("height", &Rythm::height)
        .Field("bkgImg", &Rythm::bkgImg)
        .Field("markX", &Rythm::markX)
        .Field("markImg", &Rythm::markImg)
        .Field("frames", &Rythm::frames)
        .Field("frameColor", &Rythm::frameColor)
        .Field("framePassColor", &Rythm::framePassColor)
        .Field("frameFailColor", &Rythm::frameFailColor)
        .Field("nextID", &Rythm::nextID)
        .Field("failID", &Rythm::failID);
}

}  // namespace Taleweave::Player::Commands::QTE
