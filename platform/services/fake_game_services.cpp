/*
 * Parks each sign-in callback in pending_ until CompleteAuthentication answers the oldest; an
 * attempt that throws or cannot start is recorded in calls but queues nothing.
 */
#include "platform/services/fake_game_services.h"

#include <stdexcept>
#include <utility>

namespace Taleweave::Platform {

bool FakeGameServices::User::Authenticate(std::function<void(bool)> onDone) {
    owner_.calls.emplace_back("Authenticate");
    if (owner_.throwOnAuthentication) throw std::runtime_error("authentication unavailable");
    if (owner_.failToStartAuthentication) return false;
    owner_.pending_.push_back(std::move(onDone));
    return true;
}

void FakeGameServices::CompleteAuthentication(bool success, std::string id) {
    if (pending_.empty()) return;
    // Leaves the queue before it runs, so a callback may start another sign-in.
    auto onDone = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (success) {
        userAuthenticated = true;
        userId = std::move(id);
    }
    if (onDone) onDone(success);
}

}  // namespace Taleweave::Platform
