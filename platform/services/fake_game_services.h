#pragma once
// A recording game-services fake for tests: the test decides whether there is a local
// player, whether it is signed in, and when and how a sign-in completes.

#include <functional>
#include <string>
#include <vector>

#include "platform/services/game_services.h"

namespace Taleweave::Platform {

class FakeGameServices final : public IGameServices {
public:
    // What the test sets up.
    bool hasLocalUser = true;
    bool userAuthenticated = false;
    std::string userId;
    bool failToStartAuthentication = false;
    bool throwOnAuthentication = false;

    // What the code under test did, in order: "Initialize", "Activate", "Authenticate".
    std::vector<std::string> calls;

    void Initialize() override { calls.emplace_back("Initialize"); }
    void Activate() override { calls.emplace_back("Activate"); }
    IGameServicesUser* LocalUser() override { return hasLocalUser ? &user_ : nullptr; }

    // Completes the oldest pending sign-in; on success the user becomes signed in as `id`.
    void CompleteAuthentication(bool success, std::string id = {});

private:
    class User final : public IGameServicesUser {
    public:
        explicit User(FakeGameServices& owner) : owner_(owner) {}
        bool Authenticated() const override { return owner_.userAuthenticated; }
        std::string Id() const override { return owner_.userId; }
        bool Authenticate(std::function<void(bool)> onDone) override;

    private:
        FakeGameServices& owner_;
    };

    User user_{*this};
    std::vector<std::function<void(bool)>> pending_;
};

}  // namespace Taleweave::Platform
