/*
 * Supplies small pieces that the desktop app plugs in elsewhere: two callbacks, a path and a line
 * of text. The callbacks differ in what they own: the picture loader shares its cache and keeps it
 * alive, while the text box mover only watches the screen and never prolongs its life.
 */
#include "apps/taleweave/desktop_parts.h"

#include <unistd.h>

#include <array>
#include <system_error>

#include "assets/delivery/plain_web_provider.h"
#include "assets/delivery/request_runner_host.h"
#include "assets/texture_loader.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"
#include "player/ui/ingame/game_text_ui.h"

namespace Taleweave::App {

Player::UI::PictureLoader BannerPictureCache(std::filesystem::path folder, Platform::World& world) {
    auto cache = std::make_shared<CachedUrlResProvider>(std::move(folder), world);
    return [cache, &world](const std::string& name, std::function<void(std::shared_ptr<Platform::Texture>)> onLoaded) {
        // The downloads move on the frames of the world's request runners.
        RequestRunnerHost::Ensure(world);
        TextureLoader::Load(
            name, [onLoaded = std::move(onLoaded)](std::shared_ptr<Platform::Texture2D> texture) { onLoaded(texture); },
            cache.get());
    };
}

std::function<void(float x)> GameTextBoxX(const std::shared_ptr<Player::UI::GameViewAdapter>& game) {
    return [weak = std::weak_ptr<Player::UI::GameViewAdapter>(game)](float x) {
        const std::shared_ptr<Player::UI::GameViewAdapter> view = weak.lock();
        Player::UI::GameTextUI* box = view ? view->TextBox() : nullptr;
        if (box == nullptr) return;
        Platform::UI::RectTransform& rect = Platform::UI::RectTransform::Of(box->GetObject());
        Platform::Vector2 position = rect.AnchoredPosition();
        position.x = x;
        rect.SetAnchoredPosition(position);
    };
}

std::filesystem::path PackagedFolder() {
    std::array<char, 4096> path{};
    // readlink writes no terminating zero, so the string below is built from the returned length.
    // On failure the result is a relative path, looked up from the working directory.
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return "packaged";
    return std::filesystem::path(std::string(path.data(), static_cast<size_t>(n))).parent_path() / "packaged";
}

std::string CrashSummary(const std::string& report) {
    const size_t end = report.find('\n');
    std::string summary = report.substr(0, end);
    const size_t notes = report.find("notes:\n");
    const size_t stack = report.find("stack:\n");
    if (notes == std::string::npos || stack == std::string::npos || stack < notes) return summary;
    std::string list;
    // Joins the lines between the two headings, starting 7 characters on, the length of
    // "notes:\n". For "signal 11 (SIGSEGV)\nnotes:\nsuspend=ps\nui=mm\nstack:\n", `at` goes 27,
    // 38, 44 and stops at the stack heading, giving "suspend=ps, ui=mm". Blank lines are skipped;
    // a section without notes gives "none".
    for (size_t at = notes + 7; at < stack;) {
        const size_t line = report.find('\n', at);
        if (line == std::string::npos || line > stack) break;
        if (line > at) list += (list.empty() ? "" : ", ") + report.substr(at, line - at);
        at = line + 1;
    }
    return summary + "; notes: " + (list.empty() ? "none" : list);
}

}  // namespace Taleweave::App
