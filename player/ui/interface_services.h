#pragma once
// InterfaceServices: what one running story holds in the user interface's layer, over the
// scene's record (SceneServices): the screens' shared instances, the loading screen's state, the
// language table, the menu clock, the clipboard, the packaged resources and the crash reporter.
// The app's record of a whole story (apps/taleweave/story_services.h) extends it. The static
// operations of the screens act on the current one, and fail with a std::logic_error where the
// current story has no record of this layer. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "common/resource_source.h"
#include "platform/core/clock.h"
#include "platform/core/handle.h"
#include "player/scene/scene_services.h"
#include "player/ui/i18n_string.h"
#include "player/ui/menus/crash_report_metadata.h"
#include "player/ui/menus/menu_types.h"

namespace Taleweave::Player::UI {

class GameUIView;
class LoadingUI;
class MenuUI;

struct InterfaceServices : SceneServices {
    using Scope = Platform::Context::ScopeOf<InterfaceServices>;

    // The current story's record; one of a lower layer is a wiring fault (a std::logic_error).
    static InterfaceServices& Current() { return Platform::Context::CurrentAs<InterfaceServices>(); }

    // GameUIView::Instance and MenuUI::Instance: the last one made.
    Platform::Handle<GameUIView> gameView;
    Platform::Handle<MenuUI> menu;
    // GameTextUI::SpeakerMinWidth: one value for every text box, taken from the first speaker
    // shown (0 until then).
    float speakerMinWidth = 0.0f;
    // LoadingUI: the first loading screen made, whether it and its HUD show, and the version it
    // names (none: the build's).
    struct Loading {
        Platform::Handle<LoadingUI> instance;
        bool visible = false;
        bool hudVisible = false;
        std::optional<std::string> appVersion;
    } loading;
    // I18NString: the language table and the controls whose text is a key.
    I18NTexts texts;
    // MenuClock: the wall clock of the menus' countdowns and times.
    std::shared_ptr<const Platform::Clock> menuClock = std::make_shared<Platform::SystemClock>();
    // UserSettingsUI: where the reader's id is copied to (none: not offered).
    std::shared_ptr<IClipboard> clipboard;
    // DynamicImage: the app's packaged resources (none: the images show black).
    std::shared_ptr<Common::IResourceSource> packagedResources;
    // CrashReportMetadata: the reporter the app's state codes are written to (none: dropped).
    std::shared_ptr<ICrashReporter> crashReporter = std::make_shared<MemoryCrashReporter>();
};

}  // namespace Taleweave::Player::UI
