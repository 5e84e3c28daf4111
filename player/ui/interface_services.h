#pragma once
// InterfaceServices: what one running story holds in the user interface's layer, over the
// scene's record (SceneServices): what the screens' static operations act on, that is the
// screens' shared instances, the loading screen's flags, the language table and the crash
// reporter. The app's record of a whole story (apps/taleweave/story_services.h) extends it. The
// static operations act on the current one, and fail with a std::logic_error where the current
// story has no record of this layer. What a screen uses for itself (the menus' clock, the
// clipboard, the packaged resources, the text boxes' shared speaker width) is handed to it when
// it is made, not kept here. Main thread only.
//
// It lies below the interface's folders (ingame, menus, modals), which include it; it names
// their screens without including them.

#include <memory>

#include "platform/core/handle.h"
#include "player/scene/scene_services.h"
#include "player/ui/crash_report_metadata.h"
#include "player/ui/i18n_string.h"

namespace Taleweave::Player::UI {

class GameUIView;
class LoadingUI;
class MenuUI;

struct InterfaceServices : SceneServices {
    using Scope = Platform::Context::ScopeOf<InterfaceServices>;

    // The current story's record; one of a lower layer is a wiring fault (a std::logic_error).
    static InterfaceServices& Current() { return Platform::Context::CurrentAs<InterfaceServices>(); }

    // LoadingUI: the first loading screen made, and whether it and its HUD show.
    struct Loading {
        Platform::Handle<LoadingUI> instance;
        bool visible = false;
        bool hudVisible = false;
    };

    // The fields, declared once (Platform::Context says how). The screens are the story's as
    // they are made (a story played without the app's screens has none).
    // clang-format off
#define TW_INTERFACE_SERVICES_FIELDS(F)                                                              \
    /* GameUIView::Instance and MenuUI::Instance: the last one made. */                            \
    F(State, Platform::Handle<GameUIView>, gameView, )                                             \
    F(State, Platform::Handle<MenuUI>, menu, )                                                     \
    F(State, Loading, loading, )                                                                   \
    /* I18NString: the language table and the controls whose text is a key. */                     \
    F(State, I18NTexts, texts, )                                                                   \
    /* CrashReportMetadata: the reporter the app's state codes are written to (one that keeps */   \
    /* them in memory until the app gives its own; none: dropped). */                              \
    F(Wired, std::shared_ptr<ICrashReporter>, crashReporter, = std::make_shared<MemoryCrashReporter>())
    TW_RECORD_FIELDS(InterfaceServices, SceneServices, TW_INTERFACE_SERVICES_FIELDS)
    // clang-format on
};

}  // namespace Taleweave::Player::UI
