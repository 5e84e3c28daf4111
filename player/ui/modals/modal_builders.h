#pragma once
// Builders of the modal panels, the three modal hosts and the backlog screen, with the child
// names their tests and the app rely on. Each host is a layer "<name>" stretched over its
// parent (it blocks the screen below while a modal is open; inactive until one opens), holding
// one panel per kind of modal. Buttons are bound to the views' handlers; the fixed texts are
// localization keys.
//
//   panel                children
//   "ModalMessage"       "Caption", "Message", "BtnOK"
//   "ModalConfirm"       "Caption", "Message", "BtnOK", "BtnCancel"
//   "ModalPrize"         "Caption", "Message", "BtnOK"
//   "ModalNotEnoughRuby" "Message", "BtnOK" (also "ModalNotEnoughTicket")
//   "ModalAd"            "Frame/Image", "BtnOK", "BtnClose"
//   "ModalInput"         "Message", "InputField", "BtnOK", "BtnClose", "BtnBack"
//   "ModalList"          "Message", "Dropdown", "BtnOK", "BtnClose", "BtnBack"
//   "ModalReview"        "Caption", "Message", "Stars/Star0".., "BtnSubmit", "BtnCancel"
//   "ModalChapterEnd"    "Message", "BtnRestartFree", "BtnRestartTicket", "BtnContinue",
//                        "BtnDramaList"
//   "ModalGameEnd"       "Message", "BtnRestartChapter", "BtnRestartEpisode",
//                        "BtnSelectSeason", "BtnDramaList"
//   "Backlog"            "ScrollView" (the list, "Viewport/Content/RowTemplate/Label",
//                        "Scrollbar Vertical"), "BtnClose"

#include <string>

#include "platform/core/object.h"
#include "player/ui/modals/backlog_ui.h"
#include "player/ui/modals/game_modal_ui.h"
#include "player/ui/modals/menu_modal_ui.h"

namespace Taleweave::Player::UI::Build {

ModalMessage& MessagePanel(Platform::Object& layer);
ModalConfirm& ConfirmPanel(Platform::Object& layer);
ModalPrize& PrizePanel(Platform::Object& layer);
ModalNotEnoughRuby& NotEnoughRubyPanel(Platform::Object& layer);
ModalNotEnoughTicket& NotEnoughTicketPanel(Platform::Object& layer);
ModalAd& AdPanel(Platform::Object& layer);
ModalInput& InputPanel(Platform::Object& layer);
ModalList& ListPanel(Platform::Object& layer);
ModalReview& ReviewPanel(Platform::Object& layer, int stars = 5);
ModalChapterEnd& ChapterEndPanel(Platform::Object& layer);
ModalGameEnd& GameEndPanel(Platform::Object& layer);

GameModalUI& GameModals(Platform::Object& parent, std::string name = "GameModals");
MenuModalUI& MenuModals(Platform::Object& parent, std::string name = "MenuModals");
LoadingModalUI& LoadingModals(Platform::Object& parent, std::string name = "LoadingModals");
// Hidden until shown.
BacklogUI& BacklogScreen(Platform::Object& parent, std::string name = "Backlog");

}  // namespace Taleweave::Player::UI::Build
