#pragma once
// The platform's game-services sign-in: the local player object and its authentication.

#include <functional>
#include <string>

namespace Taleweave::Platform {

// The local player of the game-services service.
class IGameServicesUser {
public:
    virtual ~IGameServicesUser() = default;

    virtual bool Authenticated() const = 0;
    // The player id; empty while not signed in.
    virtual std::string Id() const = 0;
    // Starts a sign-in; `onDone` receives the success flag exactly once, now or later on the
    // main thread. Answers false (and never calls `onDone`) when the sign-in cannot start.
    virtual bool Authenticate(std::function<void(bool success)> onDone) = 0;
};

// The game-services service as the app's social platform.
class IGameServices {
public:
    virtual ~IGameServices() = default;

    // Initialises the service with its default client configuration.
    virtual void Initialize() = 0;
    // Makes it the engine's social platform.
    virtual void Activate() = 0;
    // The local player object, or null when the engine has none.
    virtual IGameServicesUser* LocalUser() = 0;
};

}  // namespace Taleweave::Platform
