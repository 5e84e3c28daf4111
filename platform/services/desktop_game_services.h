#pragma once
// Game services on the desktop: a configured player id stands for the signed-in player.

#include <string>

#include "platform/services/game_services.h"

namespace Taleweave::Platform {

// With a non-empty `playerId` sign-in succeeds at once with that id; with an empty one it
// fails. There is always a local player object.
class DesktopGameServices final : public IGameServices {
public:
    explicit DesktopGameServices(std::string playerId = {});

    void Initialize() override;
    void Activate() override;
    IGameServicesUser* LocalUser() override;

    bool Initialized() const { return initialized_; }
    bool Active() const { return active_; }

private:
    class User final : public IGameServicesUser {
    public:
        explicit User(std::string playerId) : playerId_(std::move(playerId)) {}
        bool Authenticated() const override { return authenticated_; }
        std::string Id() const override { return authenticated_ ? playerId_ : std::string(); }
        bool Authenticate(std::function<void(bool)> onDone) override;

    private:
        std::string playerId_;
        bool authenticated_ = false;
    };

    User user_;
    bool initialized_ = false;
    bool active_ = false;
};

}  // namespace Taleweave::Platform
