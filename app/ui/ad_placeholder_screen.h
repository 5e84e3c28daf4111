#pragma once
// AdPlaceholderScreen: the desktop's placeholder adverts, drawn with the app's own UI: the
// screen the placeholder ad networks put up (platform/services/placeholder_ad_network.h). It
// has a canvas of its own over every other layer; while a placeholder is up, a backdrop takes
// every press and a panel says what the placeholder stands for, how many seconds are left, and
// offers a close button (closing early is the network's business: it reports what a real one
// would). The back key is the placeholder's while it is up, as a full-screen advert's: it
// closes it as the close button does, and no screen below sees it.
//
// Canvas "AdCanvas" (sorting 30):
//   AdPlaceholder              active only while a placeholder is up
//     Backdrop
//     Panel/{Title, Subtitle, Screen/SecondsLeft, Note, BtnClose}
//
// The texts are keys of the language table ("AD_PLACEHOLDER_..." and "BUTTON_CLOSE"), looked up
// when a placeholder goes up (a key the table lacks shows as itself). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/services/placeholder_ad_network.h"
#include "platform/ui/graphic.h"

namespace Taleweave::Platform {
class World;
}

namespace Taleweave::App::UI {

class AdPlaceholderScreen final : public Platform::PlaceholderAdScreen {
public:
    static constexpr const char* kCanvasName = "AdCanvas";
    static constexpr const char* kRootPath = "AdCanvas/AdPlaceholder";

    explicit AdPlaceholderScreen(Platform::World& world, int sortingOrder = 30);
    // Destroys its canvas when the world still holds it.
    ~AdPlaceholderScreen() override;
    AdPlaceholderScreen(const AdPlaceholderScreen&) = delete;
    AdPlaceholderScreen& operator=(const AdPlaceholderScreen&) = delete;

    int Show(Platform::PlaceholderAdKind kind, int secondsLeft, std::function<void()> closed) override;
    void SetSecondsLeft(int shown, int secondsLeft) override;
    void Hide(int shown) override;

    // The canvas's object (none once the world destroyed it).
    Platform::Object* Canvas() const { return canvas_.Get(); }

private:
    void OnClose();
    void SetText(const Platform::Handle<Platform::UI::Text>& control, const std::string& text) const;

    Platform::Handle<Platform::Object> canvas_;
    Platform::Handle<Platform::Object> root_;
    Platform::Handle<Platform::UI::Text> title_;
    Platform::Handle<Platform::UI::Text> subtitle_;
    Platform::Handle<Platform::UI::Text> secondsLeft_;
    Platform::Handle<Platform::UI::Text> note_;
    Platform::Handle<Platform::UI::Text> close_;
    int shows_ = 0;
    int up_ = 0;  // the placeholder up; 0: none
    std::function<void()> closed_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace Taleweave::App::UI
