/*
 * Describes the commands of the text box, answers, popups and endings to the class builder. Text
 * and HideText rest on Command, the others on BlockingCommand, directly or through Choice. Plain
 * members are bound as fields, while the two protected values of an answer go through their
 * accessors.
 */
#include "player/engine/commands/ui.h"

namespace Taleweave::Player::Commands::UI {

void Describe(Common::ClassBuilder<Text>& b) {
    b.Name("Taleweave.Player.Commands.UI.Text")
        .Base<Command>()
        .Field("speaker", &Text::speaker)
        .Field("text", &Text::text)
        .Field("disableTyping", &Text::disableTyping);
}
void Describe(Common::ClassBuilder<HideText>& b) { b.Name("Taleweave.Player.Commands.UI.HideText").Base<Command>(); }
void Describe(Common::ClassBuilder<WaitInput>& b) {
    b.Name("Taleweave.Player.Commands.UI.WaitInput").Base<BlockingCommand>().Field("nextID", &WaitInput::nextID);
}
// The text and purchaseID members are private holders, so they are described as properties:
// reading calls the getter, which gives none for a value never set, and writing calls the setter,
// which puts in a new holder.
void Describe(Common::ClassBuilder<Choice>& b) {
    b.Name("Taleweave.Player.Commands.UI.Choice")
        .Base<BlockingCommand>()
        .Field("condition", &Choice::condition)
        .Field("nextID", &Choice::nextID)
        .Property("text", &Choice::Text, &Choice::SetText)
        .Property("purchaseID", &Choice::PurchaseId, &Choice::SetPurchaseID);
}
// Adds nothing to Choice but its own name; being a Choice, it also gets a purchase id from
// Engine::AssignChoiceIDs when it has none.
void Describe(Common::ClassBuilder<PremiumChoice>& b) {
    b.Name("Taleweave.Player.Commands.UI.PremiumChoice").Base<Choice>();
}
void Describe(Common::ClassBuilder<Popup>& b) {
    b.Name("Taleweave.Player.Commands.UI.Popup")
        .Base<BlockingCommand>()
        .Field("title", &Popup::title)
        .Field("text", &Popup::text);
}
void Describe(Common::ClassBuilder<PopupYesNo>& b) {
    b.Name("Taleweave.Player.Commands.UI.PopupYesNo")
        .Base<BlockingCommand>()
        .Field("title", &PopupYesNo::title)
        .Field("text", &PopupYesNo::text)
        .Field("nextYesID", &PopupYesNo::nextYesID)
        .Field("nextNoID", &PopupYesNo::nextNoID);
}
void Describe(Common::ClassBuilder<ChapterEnd>& b) {
    b.Name("Taleweave.Player.Commands.UI.ChapterEnd").Base<BlockingCommand>();
}
void Describe(Common::ClassBuilder<JumpToChapter>& b) {
    b.Name("Taleweave.Player.Commands.UI.JumpToChapter")
        .Base<BlockingCommand>()
        .Field("chapterId", &JumpToChapter::chapterId);
}
void Describe(Common::ClassBuilder<EpisodeEnd>& b) {
    b.Name("Taleweave.Player.Commands.UI.EpisodeEnd").Base<BlockingCommand>();
}

}  // namespace Taleweave::Player::Commands::UI
