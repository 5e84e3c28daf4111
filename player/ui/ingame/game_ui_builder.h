#pragma once
// BuildGameUI: the in-game screen as the app and its tests use it, a canvas "GameUI" holding
//   TextBox        the text box: "TextBg", "SpeakerBox/SpeakerBg/Speaker", "Text", "TextJp",
//                  "ReadyIcon", "BtnAutoOff", "BtnAutoOn", "BtnClose"
//   Questions      the choice list: "Content" (a column of the buttons "Choice <n>" and
//                  "PremiumChoice <n>"), "prototype root/Choice" and
//                  "prototype root/PremiumChoice" (with "Price")
//   BtnBacklog     the backlog button
// with the view's camera. Button labels are localization keys, registered with I18NString.
// The text box and the choice list start hidden; the modal host and the backlog screen are
// bound afterwards (GameUIView::SetModalHost, SetBacklogScreen).

#include <memory>

#include "platform/core/world.h"
#include "platform/ui/text_generator.h"
#include "player/ui/ingame/game_ui_view.h"

namespace Taleweave::Player::UI {

struct GameUIOptions {
    Platform::Vector2 referenceResolution{540.0f, 960.0f};
    int sortingOrder = 10;
    // Fonts of the normal and the Japanese text; none: the toolkit's default font.
    std::shared_ptr<const Platform::UI::IFontMetric> font;
};

GameUIView& BuildGameUI(Platform::World& world, const GameUIOptions& options = {});

}  // namespace Taleweave::Player::UI
