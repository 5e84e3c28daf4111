#pragma once
// AppUI: the whole user interface of the app, built into a world and bound together: the
// in-game screen, the menu with its controller, the loading layer, and one modal layer with
// the in-game, menu and loading modal stacks; the hosts the screens call are bound onto those
// stacks, and the app flow's interfaces (ILoadingUI, IMenuPresenter, ILanguageTable,
// IUrlOpener, the commerce flows' CommerceMenu and LoadingIndicator) are offered over them.
//
// Canvases, drawn in this order (each over the one before):
//   GameUI       the in-game screen (sorting -10): TextBox, Questions, BtnBacklog, the
//                backlog screen "Backlog" (ScrollView, BtnClose) and over them the in-game
//                modals "GameModals" (ModalMessage/BtnOK, ModalConfirm/{BtnOK, BtnCancel},
//                ModalChapterEnd/BtnContinue, ModalGameEnd/BtnSelectSeason, ...)
//   MenuCanvas   the menu (sorting 0): Menu/Buttons/{VideoBtn, BtnHome}, Menu/Screens/{MainMenu, Shop,
//                GameSettings, UserSettings, GeneralSettings, Seasons}, Menu/Header,
//                MainMenu/Content/Btn<Restart|Seasons|Shop|Profile|Settings|...>
//   LoadingCanvas the loading layer (sorting 10): Loading/Screen/{DataSize, Progress,
//                Version, Logo}, Loading/HUD; Logo shows kLoadingPicture
//   ModalCanvas  the modal layer (sorting 20), its stacks bottom to top: MenuModals,
//                LoadingModals, each holding its panels (ModalMessage/BtnOK,
//                ModalConfirm/{BtnOK, BtnCancel}, ModalList/{Dropdown, BtnOK},
//                ModalInput/{InputField, BtnOK}, ...); an open dropdown shows
//                "ModalCanvas/Dropdown List/Item <i>: <text>"
//   AdCanvas     the desktop's placeholder adverts (sorting 30, AdPlaceholderScreen): over
//                everything while one is up, AdPlaceholder/Panel/{Title, BtnClose, ...}
// Season tiles are "MenuCanvas/Menu/Screens/Seasons/Content/Season <i>" for up to three
// seasons and ".../Seasons/Scroll/Viewport/Content/Season <i>" for more.
//
// PathOf gives the full path of a short name a scripted run can use:
//   loading/ok  loading/list  loading/list/ok  loading/list/item/<i>
//   menu/home  menu/rubies  menu/tickets (the header's counters)  menu/main/<button>
//   menu/ok  menu/yes  menu/no  menu/name  menu/name/ok
//   menu/list  menu/list/ok  menu/list/item/<i>  menu/prize/ok  menu/noruby/ok
//   menu/noticket/ok  menu/seasons/<i>  menu/review/star/<i>  menu/review/submit
//   menu/review/later
//   game/ok  game/yes  game/no  game/restart  game/continue  game/dramalist  game/backlog
//   ad  ad/close  (the placeholder advert's panel and close button)
//
// Frames: the world's Tick lays the canvases out and hands their drawing over; Draw then
// draws them over the story scene and ends the device's frame. The screens are handed what they
// use (the clock, the clipboard, the packaged resources) as they are made; their texts take the
// story's default font. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/ad_placeholder_screen.h"
#include "app/ui/flow_adapters.h"
#include "app/ui/modal_hosts.h"
#include "common/resource_source.h"
#include "platform/core/clock.h"
#include "platform/core/world.h"
#include "platform/render/render_texture.h"
#include "platform/services/link_opener.h"
#include "platform/ui/text_generator.h"
#include "player/ui/ingame/game_ui_builder.h"
#include "player/ui/ingame/game_view_adapter.h"
#include "player/ui/menus/loading_ui.h"
#include "player/ui/menus/menu_controller.h"
#include "player/ui/menus/menu_ui.h"
#include "player/ui/modals/backlog_ui.h"
#include "player/ui/modals/game_modal_ui.h"
#include "player/ui/modals/menu_modal_ui.h"

namespace Taleweave::App::UI {

// The loading screen's picture among the packaged resources.
inline constexpr const char* kLoadingPicture = "ui/lantern.webp";

struct AppUIOptions {
    // Outside links of the menu and the flow; none: every link is refused.
    std::shared_ptr<Platform::ILinkOpener> links;
    // The menu's analytics events; none: not sent.
    std::shared_ptr<Player::UI::IAppAnalytics> analytics;
    // The house banners' draws; none: a system-seeded source.
    std::shared_ptr<Platform::RandomSource> random;
    // Makes the house banners' picture cache (see MenuServices).
    std::function<Player::UI::PictureLoader()> makeBannerCache;
    // Where the profile copies the reader's id; none: nothing is copied.
    std::shared_ptr<Player::UI::IClipboard> clipboard;
    // The app's packaged resources, which dynamic images show; none: they show black (and say so).
    std::shared_ptr<Common::IResourceSource> packaged;
    // The wall clock of the menu's countdowns and times; none: the system clock.
    std::shared_ptr<const Platform::Clock> clock;
    // The font every text of its world starts with; none: the world's default chain.
    std::shared_ptr<const Platform::UI::IFontMetric> font;
    // The version the loading screen shows; none: the build's.
    std::optional<std::string> appVersion;
    Player::UI::GameUIOptions game{{540.0f, 960.0f}, -10, nullptr};
};

class AppUI {
public:
    // Builds everything into `world` and makes the in-game screen's adapter the story
    // module's view. The loading screen shows once the world has run its first frame.
    explicit AppUI(Platform::World& world, AppUIOptions options = {});
    // Destroys the canvases it built (when the world still holds them) and leaves the story
    // module without a view if it was this one's.
    ~AppUI();
    AppUI(const AppUI&) = delete;
    AppUI& operator=(const AppUI&) = delete;

    // The app flow's interfaces.
    ILoadingUI& Loading() { return loading_; }
    IMenuPresenter& Menu() { return *presenter_; }
    ILanguageTable& Texts() { return texts_; }
    IUrlOpener& Urls() { return urls_; }
    Commerce::CommerceMenu& Shop() { return *commerce_; }
    Commerce::LoadingIndicator& Indicator() { return indicator_; }
    // Where the desktop's placeholder ad networks show their adverts.
    const std::shared_ptr<AdPlaceholderScreen>& AdScreen() const { return adScreen_; }
    // The story module's view on the in-game screen (also an Engine::IRenderable).
    const std::shared_ptr<Player::UI::GameViewAdapter>& Game() const { return game_; }

    // The screens, for what the interfaces above do not cover (the shop tab, social links,
    // banners, the review prompt, ...).
    Player::UI::MenuController& Controller() { return *controller_; }
    Player::UI::MenuUI* MenuRoot() const { return menu_.Get(); }
    Player::UI::MenuModalUI* MenuModals() const { return menuModals_.Get(); }
    Player::UI::BacklogUI* Backlog() const { return backlog_.Get(); }
    // Whether any of the three modal stacks holds an open modal.
    bool HasOpenModals() const;
    // What the loading layer's message says while it shows: the error, maintenance and
    // update screens of the app flow. None while it is not shown.
    std::optional<std::string> ShownErrorScreen() const;

    // The shown texts that hold a text key as written ("SETTINGS_TITLE": upper-case words
    // joined by "_"), one line each naming the text's path and the key: what a reader meets
    // when a table lacks a key. Part of a scripted run's screen check.
    std::vector<std::string> ShownTextKeys() const;

    // The full path of a short name listed above, or of a full path that exists; empty when
    // the name is unknown or its object does not exist now.
    std::string PathOf(std::string_view name) const;
    // The object at PathOf(name); null when none.
    Platform::Object* Find(std::string_view name) const;

    // Draws every canvas of the world into `target` (none: the screen) from the next frame on.
    void SetRenderTarget(std::shared_ptr<Platform::RenderTexture> target);
    // The last drawing of a frame, after the world's Tick and the story scene's drawing: makes
    // `width` x `height` the screen's pixel size (the canvases lay out for it from the next
    // Tick on), draws what the canvases handed over in this frame's Tick, in canvas order,
    // over what is already drawn, then ends the render device's frame. Nothing without a
    // render device.
    void Draw(int width, int height);

private:
    Platform::World& world_;
    std::vector<Platform::Handle<Platform::Object>> canvases_;
    Platform::Handle<Player::UI::MenuUI> menu_;
    Platform::Handle<Player::UI::GameModalUI> gameModals_;
    Platform::Handle<Player::UI::MenuModalUI> menuModals_;
    Platform::Handle<Player::UI::LoadingModalUI> loadingModals_;
    Platform::Handle<Player::UI::BacklogUI> backlog_;

    std::unique_ptr<GameModalHost> gameModalHost_;
    std::unique_ptr<BacklogScreen> backlogScreen_;
    std::unique_ptr<Player::UI::MenuController> controller_;
    std::unique_ptr<MenuPresenter> presenter_;
    std::unique_ptr<CommerceMenuPresenter> commerce_;
    std::shared_ptr<Player::UI::GameViewAdapter> game_;
    std::shared_ptr<AdPlaceholderScreen> adScreen_;
    LoadingPresenter loading_;
    LanguageTable texts_;
    UrlOpener urls_;
    HudIndicator indicator_;
};

}  // namespace Taleweave::App::UI
