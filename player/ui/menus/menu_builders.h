#pragma once
// The menu and loading layers built in code, with the child names the screens look up
// ("Btn" + member, "Slider" + member, "Label", "Badge", "Text"), so that the app and the tests
// build the same trees. Paths below the canvas:
//   Menu/Fade, Menu/Screens/{MainMenu, Shop, GameSettings, UserSettings, GeneralSettings,
//   Seasons}, Menu/Header/{RubyBox, TicketBox}, Menu/Buttons/{VideoBtn, BtnHome}
//   MainMenu/Content/Btn<ButtonID>[/Badge], MainMenu/BtnClose; Shop/Tabs/{TabRubies, TabTickets, TabExchange},
//   Shop/Content, Shop/HotDealRuby, Shop/HotDealTicket, Shop/EarnPoints, Shop/BtnClose;
//   GameSettings/Content/<row>/{Label, Slider<SliderID>}, GameSettings/BtnBack; ...
//   Loading/Screen/{DataSize, Progress, Version}, Loading/HUD
// The header's two boxes are buttons that open the shop on the rubies or the tickets tab
// (MenuUI::OnShopRuby, OnShopTicket). The season tiles' pictures have rounded corners.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "player/ui/menus/loading_ui.h"
#include "player/ui/menus/menu_types.h"
#include "player/ui/menus/menu_ui.h"

namespace Taleweave::Player::UI::Build {

inline constexpr float kMenuWidth = 360.0f;
inline constexpr float kMenuHeight = 640.0f;
// The row of buttons over the story, in menu units from the top right: the home button in the
// corner, the video-ad button left of it. The header (balances) sits below the row.
inline constexpr float kCornerWidth = 44.0f;
inline constexpr float kCornerHeight = 30.0f;
inline constexpr float kVideoWidth = 92.0f;
inline constexpr float kHeaderTop = 52.0f;

// What the menu's screens are handed when they are made.
struct MenuScreenServices {
    // The wall clock of the countdowns (none: the system clock); the menu controller is to be
    // made with the same one (MenuServices::clock).
    std::shared_ptr<const Platform::Clock> clock;
    // Where the profile copies the reader's id (none: the copy is refused with a warning).
    std::shared_ptr<IClipboard> clipboard;
};

// The menu layer on a new canvas "MenuCanvas", every screen hidden. The modal host is the
// caller's to set (MenuUI::_modal).
MenuUI& BuildMenu(Platform::World& world, const MenuScreenServices& services = {});
// The loading layer on a new canvas "LoadingCanvas" (drawn over the menu), showing
// `appVersion` at its start (none: the build's version).
LoadingUI& BuildLoading(Platform::World& world, std::optional<std::string> appVersion = std::nullopt);

}  // namespace Taleweave::Player::UI::Build
