/*
 * Simulates sign-in locally, with the outcome decided by whether the configured player id is
 * empty.
 */
#include "platform/services/desktop_game_services.h"

#include <utility>

namespace Taleweave::Platform {

DesktopGameServices::DesktopGameServices(std::string playerId) : user_(std::move(playerId)) {}

void DesktopGameServices::Initialize() { initialized_ = true; }

void DesktopGameServices::Activate() { active_ = true; }

IGameServicesUser* DesktopGameServices::LocalUser() { return &user_; }

bool DesktopGameServices::User::Authenticate(std::function<void(bool)> onDone) {
    // Set before the callback, so Id() already answers there. The return value is true even when
    // sign-in fails.
    authenticated_ = !playerId_.empty();
    if (onDone) onDone(authenticated_);
    return true;
}

}  // namespace Taleweave::Platform
