/*
 * Keeps the games as name and shared-pointer pairs in a vector, searched linearly, so that
 * broadcasts and the name list follow registration order. Registering sends nothing to the new
 * game; the stored points reach it when it is started or at the next broadcast.
 */
#include "app/flow/minigames/minigame_registry.h"

#include <algorithm>

#include "platform/core/log.h"

namespace Taleweave::App {

void MinigameRegistry::Register(std::shared_ptr<Minigame> game, bool) {
    if (!game) return;
    const std::string name = game->Name();
    if (Has(name)) {
        log_.Error("Error: minigame " + name + " is already registered at Minigames");
        return;
    }
    games_.emplace_back(name, std::move(game));
}

std::vector<std::string> MinigameRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, game] : games_) names.push_back(name);
    return names;
}

bool MinigameRegistry::Has(const std::string& name) const {
    return std::any_of(games_.begin(), games_.end(), [&](const auto& entry) { return entry.first == name; });
}

void MinigameRegistry::SetAvailable(bool available) {
    // The loop walks a copy of the list, so a game that registers another one from inside this
    // call cannot invalidate the iteration. A game added that way misses this broadcast.
    for (auto games = games_; auto& [name, game] : games) game->SetAvailable(available);
}

void MinigameRegistry::SetPoints(std::int32_t points) {
    for (auto games = games_; auto& [name, game] : games) game->SetPoints(points);
    // Stored after the broadcast: a game that reads LastPoints from its own SetPoints still sees
    // the previous value.
    lastPoints_ = points;
}

void MinigameRegistry::StartGame(const std::string& name, Minigame::RequestResult onRequestResult,
                                 std::function<void()> onResult, std::function<void()> onExit) {
    if (name.empty()) return;
    auto found = std::find_if(games_.begin(), games_.end(), [&](const auto& entry) { return entry.first == name; });
    if (found == games_.end()) return;
    // Holds its own reference, because the started game may register another, and a growing vector
    // would leave `found` dangling.
    auto game = found->second;
    game->StartGame(std::move(onRequestResult), std::move(onResult), std::move(onExit));
    game->SetPoints(lastPoints_);
}

}  // namespace Taleweave::App
