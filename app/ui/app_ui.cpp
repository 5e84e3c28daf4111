/*
 * Builds the app's screens in one world and connects them: the in-game view, the menu, the loading
 * screen, their modals and the ad placeholder. The constructor creates the views first, then the
 * modal hosts, then the controller and the presenters that refer to it; the destructor takes the
 * canvases down before those members go. The remaining methods look at the built tree from
 * outside: they turn short names into object paths, report open modals, shown errors and
 * untranslated keys, and render the canvases.
 */
#include "app/ui/app_ui.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <vector>

#include "platform/render/render_device.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_world.h"
#include "player/engine/modules/content/content.h"
#include "player/ui/menus/dynamic_image.h"
#include "player/ui/menus/menu_builders.h"
#include "player/ui/menus/settings_screens.h"
#include "player/ui/modals/modal_builders.h"
#include "player/ui/modals/modal_views.h"

namespace Taleweave::App::UI {

namespace PUI = Player::UI;

namespace {

// These paths repeat the names given to objects when the screens are built. Renaming an object
// there makes the lookups that use its path come back empty.
constexpr const char* kModalCanvas = "ModalCanvas";
constexpr const char* kGameModals = "GameUI/GameModals/";
constexpr const char* kMenuModals = "ModalCanvas/MenuModals/";
constexpr const char* kLoadingModals = "ModalCanvas/LoadingModals/";
constexpr const char* kSeasons = "MenuCanvas/Menu/Screens/Seasons/";

struct Alias {
    std::string_view name;
    std::string_view path;
};

// The fixed short names.
constexpr Alias kAliases[] = {
    {"loading/ok", "ModalCanvas/LoadingModals/ModalMessage/BtnOK"},
    {"loading/list", "ModalCanvas/LoadingModals/ModalList/Dropdown"},
    {"loading/list/ok", "ModalCanvas/LoadingModals/ModalList/BtnOK"},
    {"menu/home", "MenuCanvas/Menu/Buttons/BtnHome"},
    {"menu/rubies", "MenuCanvas/Menu/Header/RubyBox"},
    {"menu/tickets", "MenuCanvas/Menu/Header/TicketBox"},
    {"menu/ok", "ModalCanvas/MenuModals/ModalMessage/BtnOK"},
    {"menu/yes", "ModalCanvas/MenuModals/ModalConfirm/BtnOK"},
    {"menu/no", "ModalCanvas/MenuModals/ModalConfirm/BtnCancel"},
    {"menu/name", "ModalCanvas/MenuModals/ModalInput/InputField"},
    {"menu/name/ok", "ModalCanvas/MenuModals/ModalInput/BtnOK"},
    {"menu/list", "ModalCanvas/MenuModals/ModalList/Dropdown"},
    {"menu/list/ok", "ModalCanvas/MenuModals/ModalList/BtnOK"},
    {"menu/prize/ok", "ModalCanvas/MenuModals/ModalPrize/BtnOK"},
    {"menu/noruby/ok", "ModalCanvas/MenuModals/ModalNotEnoughRuby/BtnOK"},
    {"menu/noticket/ok", "ModalCanvas/MenuModals/ModalNotEnoughTicket/BtnOK"},
    {"menu/review/submit", "ModalCanvas/MenuModals/ModalReview/BtnSubmit"},
    {"menu/review/later", "ModalCanvas/MenuModals/ModalReview/BtnCancel"},
    {"game/ok", "GameUI/GameModals/ModalMessage/BtnOK"},
    {"game/yes", "GameUI/GameModals/ModalConfirm/BtnOK"},
    {"game/no", "GameUI/GameModals/ModalConfirm/BtnCancel"},
    {"game/continue", "GameUI/GameModals/ModalChapterEnd/BtnContinue"},
    {"game/backlog", "GameUI/BtnBacklog"},
    {"ad", "AdCanvas/AdPlaceholder/Panel"},
    {"ad/close", "AdCanvas/AdPlaceholder/Panel/BtnClose"},
};

std::optional<size_t> IndexOf(std::string_view text) {
    size_t value = 0;
    // from_chars takes no sign or leading space for this type and reports overflow, so "3" gives
    // 3, while "-1", " 3" and a number too large for size_t give nothing. Comparing `end` with the
    // end of the text also turns away "3x".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Plain ASCII ranges, independent of the locale. The bytes of Japanese text in UTF-8 are not word
// characters, so they end a word just as a space does.
bool IsWordCharacter(char c) { return IsUpper(c) || IsDigit(c) || (c >= 'a' && c <= 'z') || c == '_'; }

// The first text key in `text`: a word of upper-case letters, digits and at least one "_"
// between them, starting with a letter (none: empty).
std::string_view FirstTextKey(std::string_view text) {
    // In "Press BUTTON_OK now" the word "Press" is turned down, `at` moves behind it and over the
    // space, and "BUTTON_OK" is returned. The result is a view into `text` and lives no longer
    // than that does.
    size_t at = 0;
    while (at < text.size()) {
        if (!IsWordCharacter(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && IsWordCharacter(text[end])) ++end;
        const std::string_view word = text.substr(at, end - at);
        // "OK" fails for want of "_", "BUTTON_" for ending in one, and "Button_OK" for its
        // lower-case letters. `word` has at least one character here, so front() and back() are
        // valid.
        const bool keyShaped =
            IsUpper(word.front()) && word.back() != '_' && word.find('_') != std::string_view::npos &&
            std::all_of(word.begin(), word.end(), [](char c) { return IsUpper(c) || IsDigit(c) || c == '_'; });
        if (keyShaped) return word;
        at = end;
    }
    return {};
}

std::string PathOfObject(const Platform::Object& object) {
    std::string path = object.Name();
    for (const Platform::Object* o = object.Parent(); o != nullptr; o = o->Parent()) path = o->Name() + "/" + path;
    return path;
}

void CollectTextKeys(const Platform::Object& object, std::vector<std::string>& out) {
    // An inactive object ends the walk for its whole subtree, so keys on hidden screens are not
    // reported.
    if (!object.ActiveInHierarchy()) return;
    if (const auto* text = object.GetComponent<Platform::UI::Text>()) {
        if (const std::string_view key = FirstTextKey(text->GetText()); !key.empty())
            out.push_back(PathOfObject(object) + " shows the text key " + std::string(key));
    }
    for (const Platform::Object* child : object.Children()) CollectTextKeys(*child, out);
}

// Only the topmost modal shows, also across the layers: while a modal of the menu or the
// loading layer is open, the in-game modals' layer under it (the episode's end under the rating
// prompt) is hidden, and it shows again once they have closed. The in-game host keeps its
// stack and shows or hides its layer itself otherwise.
class CoveredModalsHidden final : public Platform::Cloneable<CoveredModalsHidden> {
public:
    Platform::Handle<PUI::ModalUI> under;
    std::vector<Platform::Handle<PUI::ModalUI>> over;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override {
        map.Remap(under);
        for (auto& host : over) map.Remap(host);
    }
    void LateUpdate() override {
        PUI::ModalUI* game = under.Get();
        if (game == nullptr || !game->HasOpenModals()) return;
        const bool covered = std::any_of(over.begin(), over.end(), [](const Platform::Handle<PUI::ModalUI>& host) {
            return host.Get() != nullptr && host->HasOpenModals();
        });
        // Equal values mean the layer is in the wrong state: active while covered, or inactive
        // while uncovered. Otherwise nothing is set, so SetLayerVisible is not called every frame.
        if (game->GetObject().ActiveSelf() == covered) game->SetLayerVisible(!covered);
    }
};

}  // namespace

AppUI::AppUI(Platform::World& world, AppUIOptions options) : world_(world), urls_(options.links) {
    // The menu's countdowns and its controller read one clock.
    const std::shared_ptr<const Platform::Clock> clock =
        options.clock ? options.clock : std::make_shared<Platform::SystemClock>();
    if (options.font) Platform::UI::UiWorld::Of(world).defaultFont = options.font;
    Platform::UI::EventSystem::Ensure(world);

    // The in-game screen with its backlog, under everything else.
    PUI::GameUIView& gameView = PUI::BuildGameUI(world, options.game);
    PUI::BacklogUI& backlog = PUI::Build::BacklogScreen(gameView.GetObject());
    backlog_ = &backlog;

    PUI::MenuUI& menu = PUI::Build::BuildMenu(world, {clock, options.clipboard});
    menu_ = &menu;
    PUI::LoadingUI& loading = PUI::Build::BuildLoading(world, options.appVersion);
    // The app's own picture over the loading screen, from its packaged resources.
    if (Platform::Object* screen = loading.GetObject().FindChild("Screen")) {
        Platform::Object& logo = Platform::UI::Build::UiObject(*screen, "Logo");
        Platform::UI::RectTransform::Of(logo).Place({0.5f, 1.0f}, {0.0f, -110.0f}, {140.0f, 140.0f});
        // The picture's path and aspect are set while its object is inactive, so it first becomes
        // active with both in place.
        logo.SetActive(false);
        auto& picture = logo.AddComponent<PUI::DynamicImage>(options.packaged);
        picture._path = kLoadingPicture;
        picture._keepAspect = true;
        logo.SetActive(true);
    }

    // The in-game modals belong to the in-game screen: over the story, its text box and its
    // backlog, under every menu screen, so that a screen the reader opens from one (the season
    // list from the episode's end) comes on top of it.
    PUI::GameModalUI& gameModals = PUI::Build::GameModals(gameView.GetObject());
    // The menu's and the loading layer's modals over every screen: an error of the loading
    // layer covers a menu modal.
    Platform::UI::Canvas& modalCanvas = Platform::UI::Build::MakeCanvas(
        world, kModalCanvas, {540.0f, 960.0f}, Platform::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize, 20);
    // Both modal hosts share this canvas. It sorts at 20, below the ad placeholder's default of
    // 30, so a placeholder covers an open modal.
    Platform::Object& modalRoot = modalCanvas.GetObject();
    PUI::MenuModalUI& menuModals = PUI::Build::MenuModals(modalRoot);
    PUI::LoadingModalUI& loadingModals = PUI::Build::LoadingModals(modalRoot);
    gameModals_ = &gameModals;
    menuModals_ = &menuModals;
    loadingModals_ = &loadingModals;
    // Sits on the modal canvas, outside the layer it hides, so hiding that layer does not switch
    // off the component that must show it again.
    auto& covered = modalRoot.AddComponent<CoveredModalsHidden>();
    covered.under = Platform::Handle<PUI::ModalUI>(&gameModals);
    covered.over = {Platform::Handle<PUI::ModalUI>(&menuModals), Platform::Handle<PUI::ModalUI>(&loadingModals)};

    menu._modal = std::make_shared<MenuModalHost>(menuModals);
    loading._modal = std::make_shared<LoadingModalHost>(loadingModals);
    // The view gets this host and the backlog screen below as plain pointers. AppUI owns both, and
    // its destructor has the canvas destroyed before they are freed.
    gameModalHost_ = std::make_unique<GameModalHost>(gameModals);
    backlogScreen_ = std::make_unique<BacklogScreen>(backlog);
    gameView.SetModalHost(&gameModals, gameModalHost_.get());
    gameView.SetBacklogScreen(&backlog, backlogScreen_.get());

    PUI::MenuServices services;
    services.analytics = std::move(options.analytics);
    services.links = std::move(options.links);
    services.random = std::move(options.random);
    services.makeBannerCache = std::move(options.makeBannerCache);
    services.clock = clock;
    // The services must be complete before they are moved in. The two presenters below take the
    // controller by reference, so it has to exist first.
    controller_ = std::make_unique<PUI::MenuController>(std::move(services));
    presenter_ = std::make_unique<MenuPresenter>(*controller_, menu);
    commerce_ = std::make_unique<CommerceMenuPresenter>(*controller_);
    game_ = PUI::GameViewAdapter::Create();
    adScreen_ = std::make_shared<AdPlaceholderScreen>(world);
    // For the menu and the loading screen the parent of the view is recorded, so that what holds
    // them is destroyed too; a view without a parent gives null and is skipped.
    for (Platform::Object* canvas : {&gameView.GetObject(), menu.GetObject().Parent(), loading.GetObject().Parent(),
                                     &modalRoot, adScreen_->Canvas()}) {
        if (canvas != nullptr) canvases_.emplace_back(canvas);
    }
}

// The content view is reset only while it is still this object's adapter, so a view that another
// owner has set since stays in place.
AppUI::~AppUI() {
    // The story module must not keep calling into a screen whose owner is gone.
    if (game_ && Player::Content::View() == game_) Player::Content::SetView(nullptr);
    // The screens' buttons call into the controller and the presenter: they go with them.
    for (const Platform::Handle<Platform::Object>& canvas : canvases_) {
        if (Platform::Object* object = canvas.Get()) object->GetWorld().Destroy(object);
    }
}

bool AppUI::HasOpenModals() const {
    // Asks for open modals, not for visible ones: an in-game modal still counts while
    // CoveredModalsHidden keeps its layer hidden.
    const auto open = [](const PUI::ModalUI* modals) { return modals != nullptr && modals->HasOpenModals(); };
    return open(gameModals_.Get()) || open(menuModals_.Get()) || open(loadingModals_.Get());
}

std::optional<std::string> AppUI::ShownErrorScreen() const {
    const PUI::LoadingModalUI* modals = loadingModals_.Get();
    // No value means that no message of the loading layer is visible; an empty string means that
    // one is, but without text.
    if (modals == nullptr || !modals->HasOpenModals()) return std::nullopt;
    const PUI::ModalMessage* view = modals->_messageView.Get();
    if (view == nullptr || !view->GetObject().ActiveInHierarchy()) return std::nullopt;
    std::string text;
    // The caption comes first: "Error" and "No network" give "Error No network". A hidden or empty
    // control adds nothing, not even the space.
    for (const auto* control : {view->_caption.Get(), view->_message.Get()}) {
        if (control == nullptr || !control->GetObject().ActiveSelf() || control->GetText().empty()) continue;
        if (!text.empty()) text += " ";
        text += control->GetText();
    }
    return text;
}

std::vector<std::string> AppUI::ShownTextKeys() const {
    std::vector<std::string> out;
    for (const Platform::UI::Canvas* canvas : Platform::UI::Canvas::RootCanvases(world_)) {
        if (canvas->IsActiveAndEnabled()) CollectTextKeys(canvas->GetObject(), out);
    }
    return out;
}

std::string AppUI::PathOf(std::string_view name) const {
    // An empty string is the answer for an object that is not in the world, so even a known name
    // resolves to nothing until its object exists.
    const auto existing = [this](std::string path) { return world_.Find(path) != nullptr ? path : std::string(); };
    // The fixed names are tried first, then the prefixes, then the end modals' buttons, and last
    // the name is taken as a full path.
    for (const Alias& alias : kAliases) {
        if (alias.name == name) return existing(std::string(alias.path));
    }
    // The numbers given to substr are the lengths of the prefixes, 10 here and 17 and 13 below,
    // and must change with them.
    if (StartsWith(name, "menu/main/")) {
        return existing("MenuCanvas/Menu/Screens/MainMenu/Content/" + std::string(name.substr(10)));
    }
    if (StartsWith(name, "menu/review/star/")) {
        const std::optional<size_t> index = IndexOf(name.substr(17));
        if (!index) return {};
        // "menu/review/star/3" becomes "ModalCanvas/MenuModals/ModalReview/Stars/Star3".
        return existing(std::string(kMenuModals) + "ModalReview/Stars/Star" + std::to_string(*index));
    }
    if (StartsWith(name, "menu/seasons/")) {
        const std::optional<size_t> index = IndexOf(name.substr(13));
        if (!index) return {};
        const std::string tile = "Season " + std::to_string(*index);
        // The tiles may lie directly in the content or inside a scroll view; the first place that
        // holds the tile wins, so "menu/seasons/2" finds "Season 2" in either layout.
        for (const char* under : {"Content/", "Scroll/Viewport/Content/"}) {
            std::string path = std::string(kSeasons) + under + tile;
            if (world_.Find(path) != nullptr) return path;
        }
        return {};
    }
    for (const auto& [prefix, host] : {std::pair{std::string_view("loading/list/item/"), kLoadingModals},
                                       std::pair{std::string_view("menu/list/item/"), kMenuModals}}) {
        if (!StartsWith(name, prefix)) continue;
        const std::optional<size_t> index = IndexOf(name.substr(prefix.size()));
        const Platform::Object* dropdown = world_.Find(std::string(host) + "ModalList/Dropdown");
        const auto* control = dropdown != nullptr ? dropdown->GetComponent<Platform::UI::Dropdown>() : nullptr;
        // The bounds check must come before the option is read. An item's object name holds both
        // its index and its label: with the options English and Japanese, "menu/list/item/1" asks
        // for "ModalCanvas/Dropdown List/Item 1: Japanese".
        if (!index || control == nullptr || *index >= control->Options().size()) return {};
        return existing(std::string(kModalCanvas) + "/Dropdown List/Item " + std::to_string(*index) + ": " +
                        control->Options()[*index]);
    }
    // The end modals' buttons whose object depends on what is shown.
    const auto firstActive = [this](std::initializer_list<const char*> candidates) {
        // Unlike `existing`, this wants an object that is active together with its parents, since
        // a candidate can exist without being shown. The order decides if more than one is active.
        for (const char* candidate : candidates) {
            const std::string path = std::string(kGameModals) + candidate;
            const Platform::Object* object = world_.Find(path);
            if (object != nullptr && object->ActiveInHierarchy()) return path;
        }
        return std::string();
    };
    if (name == "game/restart")
        return firstActive({"ModalChapterEnd/BtnRestartFree", "ModalChapterEnd/BtnRestartTicket"});
    if (name == "game/dramalist") return firstActive({"ModalChapterEnd/BtnDramaList", "ModalGameEnd/BtnDramaList"});
    return existing(std::string(name));
}

Platform::Object* AppUI::Find(std::string_view name) const {
    const std::string path = PathOf(name);
    return path.empty() ? nullptr : world_.Find(path);
}

void AppUI::SetRenderTarget(std::shared_ptr<Platform::RenderTexture> target) {
    // Reaches the root canvases that exist now; one created later needs another call.
    for (Platform::UI::Canvas* canvas : Platform::UI::Canvas::RootCanvases(world_)) canvas->SetTargetTexture(target);
}

void AppUI::Draw(int width, int height) {
    Platform::RenderDevice* device = Platform::RenderDevice::Current();
    if (device == nullptr) return;
    // The size is set before the cameras render, and the frame is ended once, after the last
    // canvas. A canvas without a camera is skipped.
    device->SetScreenSize(width, height);
    for (Platform::UI::Canvas* canvas : Platform::UI::Canvas::RootCanvases(world_)) {
        if (Platform::Camera* camera = canvas->GetCamera()) camera->Render();
    }
    device->EndFrame();
}

}  // namespace Taleweave::App::UI
