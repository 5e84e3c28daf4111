#pragma once
// UiScriptTarget: the UI of a world as an input script sees it (the host's IScriptTarget).
// Paths are World::Find paths ("Canvas/Menu/BtnPlay"); rectangles and the tap check come
// from the same lookup and hit testing as UiTestDriver's clicks. Made over the world the host
// runs, e.g. `UI::UiScriptTarget target(world); run.scriptTarget = &target;`; it must outlive
// the run.

#include "platform/core/world.h"
#include "platform/host/script_target.h"

namespace Taleweave::Platform::UI {

class UiScriptTarget final : public IScriptTarget {
public:
    explicit UiScriptTarget(World& world) : world_(world) {}

    std::optional<ScriptObject> Find(std::string_view path) override;
    // The rules of screen_check.h.
    std::vector<std::string> CheckScreen(int screenWidth, int screenHeight) override;

    // What an object reads: its Text, its InputField's text, or the first active Text below it.
    static std::optional<std::string> TextOf(const Object& object);

private:
    World& world_;
};

}  // namespace Taleweave::Platform::UI
