/*
 * Shows or hides the loading screen and the busy HUD from two flags kept in the running story's
 * record. SetVisible and SetHUDVisible write a flag and let UpdateVisible apply both to the
 * instance, once that has started. The other static operations pass their values straight to the
 * loading screen or the modal host, and do nothing when there is none.
 */
#include "player/ui/menus/loading_ui.h"

#include "player/ui/interface_services.h"
#include "player/ui/menus/menu_text.h"

#ifndef TW_APP_VERSION
// Used when the build does not define a version name itself.
#define TW_APP_VERSION "0.1.0"
#endif

namespace Taleweave::Player::UI {

namespace {
// The static operations act on the running story's loading layer and flags.
InterfaceServices::Loading& StoryLoading() { return InterfaceServices::Current().loading; }
}  // namespace

void LoadingScreenUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_dataSize);
    map.Remap(_progressBar);
    map.Remap(_version);
}

void LoadingScreenUI::SetVisible(bool show) {
    // Showing a screen that is already up changes nothing, so a repeated call does not hide
    // progress in mid-download. A real show, and a hide, put the amount and the bar away until
    // SetDataSize and SetProgress bring them back.
    if (show && GetObject().ActiveSelf()) return;
    GetObject().SetActive(show);
    if (auto* d = _dataSize.Get()) d->GetObject().SetActive(false);
    if (auto* p = _progressBar.Get()) p->GetObject().SetActive(false);
}

void LoadingScreenUI::SetProgress(float progress) {
    if (auto* p = _progressBar.Get()) {
        p->GetObject().SetActive(true);
        p->SetValue(progress);
    }
}

void LoadingScreenUI::SetDataSize(int32_t downloadedKb, int32_t totalSizeKb) {
    if (auto* d = _dataSize.Get()) {
        d->GetObject().SetActive(true);
        d->SetText(FormatDataSize(downloadedKb, totalSizeKb));
    }
}

void LoadingScreenUI::SetVersion(const std::optional<std::string>& version) {
    auto* v = _version.Get();
    if (v == nullptr) return;
    if (!version || version->empty()) {
        v->GetObject().SetActive(false);
        return;
    }
    v->GetObject().SetActive(true);
    v->SetText(*version);
}

void LoadingUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_loadingScreen);
    map.Remap(_loadingHUD);
}

void LoadingUI::Awake() {
    // The first layer to wake keeps the place; a later one leaves it alone. The flags and the
    // instance live in the current story's record, so a story must be current when a layer wakes.
    if (!StoryLoading().instance) StoryLoading().instance = Platform::Handle<LoadingUI>(this);
}

void LoadingUI::Start() {
    started_ = true;
    // A layer that is not the story's instance stops here, or it would overwrite the version and
    // visibility of the one that is.
    if (StoryLoading().instance.Get() != this) return;
    SetVersion(appVersion_.value_or(TW_APP_VERSION));
    SetVisible(true);
}

LoadingUI* LoadingUI::Instance() { return StoryLoading().instance.Get(); }
bool LoadingUI::Visible() { return StoryLoading().visible; }
bool LoadingUI::HUDVisible() { return StoryLoading().hudVisible; }

void LoadingUI::SetVisible(bool visible) {
    StoryLoading().visible = visible;
    UpdateVisible();
}

void LoadingUI::SetHUDVisible(bool visible) {
    StoryLoading().hudVisible = visible;
    UpdateVisible();
}

void LoadingUI::UpdateVisible() {
    LoadingUI* self = Instance();
    if (self == nullptr || !self->started_) return;
    if (auto* screen = self->_loadingScreen.Get()) screen->SetVisible(StoryLoading().visible);
    // The loading screen outranks the HUD. With both flags set the HUD stays hidden, and it
    // appears once SetVisible(false) clears the first flag, without another SetHUDVisible call.
    if (auto* hud = self->_loadingHUD.Get()) hud->SetActive(StoryLoading().hudVisible && !StoryLoading().visible);
}

void LoadingUI::SetProgress(float progress) {
    if (LoadingUI* self = Instance(); self != nullptr && self->_loadingScreen)
        self->_loadingScreen->SetProgress(progress);
}

void LoadingUI::SetDataSize(int32_t downloadedKb, int32_t totalSizeKb) {
    if (LoadingUI* self = Instance(); self != nullptr && self->_loadingScreen) {
        self->_loadingScreen->SetDataSize(downloadedKb, totalSizeKb);
    }
}

void LoadingUI::SetVersion(const std::optional<std::string>& version) {
    if (LoadingUI* self = Instance(); self != nullptr && self->_loadingScreen)
        self->_loadingScreen->SetVersion(version);
}

void LoadingUI::ShowMessage(std::optional<std::string> caption, std::string text, Action onOK) {
    // Without an instance or a bound modal host the message is dropped and onOK is not called;
    // ShowList treats its onResult the same way.
    if (LoadingUI* self = Instance(); self != nullptr && self->_modal) {
        self->_modal->ShowMessage(std::move(caption), std::move(text), std::move(onOK));
    }
}

void LoadingUI::ShowList(std::string message, std::vector<std::string> options,
                         std::function<void(std::optional<std::string>)> onResult) {
    if (LoadingUI* self = Instance(); self != nullptr && self->_modal) {
        self->_modal->ShowList(std::move(message), std::move(options), std::move(onResult));
    }
}

}  // namespace Taleweave::Player::UI
