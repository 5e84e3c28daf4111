#pragma once
// The loading layer: LoadingScreenUI (amount downloaded, progress bar, app version), the busy
// HUD shown over the other screens while a request runs and the loading screen is not up, and
// the loading modals. LoadingUI keeps one instance per running story (InterfaceServices)
// and offers static operations on it, so its callers need no reference; before an instance has
// started they only record the flags. The version a loading layer shows at its start is the one
// it is made with, else the build's version name.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "player/ui/menus/menu_types.h"

namespace Taleweave::Player::UI {

class LoadingScreenUI final : public Platform::Cloneable<LoadingScreenUI> {
public:
    Platform::Handle<Platform::UI::Text> _dataSize;
    Platform::Handle<Platform::UI::Slider> _progressBar;
    Platform::Handle<Platform::UI::Text> _version;

    void SetVisible(bool show);
    void SetProgress(float progress);
    void SetDataSize(int32_t downloadedKb, int32_t totalSizeKb);
    void SetVersion(const std::optional<std::string>& version);

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
};

class LoadingUI final : public Platform::Cloneable<LoadingUI> {
public:
    // `appVersion`: the version shown at start (none: the build's).
    explicit LoadingUI(std::optional<std::string> appVersion = std::nullopt) : appVersion_(std::move(appVersion)) {}

    Platform::Handle<LoadingScreenUI> _loadingScreen;
    std::shared_ptr<ILoadingModalHost> _modal;  // bound by the app to the loading modal host
    Platform::Handle<Platform::Object> _loadingHUD;

    static void SetVisible(bool visible);
    static void SetHUDVisible(bool visible);
    static bool Visible();
    static bool HUDVisible();
    static void SetProgress(float progress);
    static void SetDataSize(int32_t downloadedKb, int32_t totalSizeKb);
    static void SetVersion(const std::optional<std::string>& version);
    static void ShowMessage(std::optional<std::string> caption, std::string text, Action onOK);
    static void ShowList(std::string message, std::vector<std::string> options,
                         std::function<void(std::optional<std::string>)> onResult);
    // The running story's loading layer (the first made while it is current).
    static LoadingUI* Instance();

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Awake() override;
    void Start() override;

private:
    static void UpdateVisible();
    std::optional<std::string> appVersion_;
    bool started_ = false;
};

}  // namespace Taleweave::Player::UI
