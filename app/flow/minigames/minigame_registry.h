#pragma once
// The mini-games of the app by name. Each game registers itself when it is created; the app
// flow spreads availability and the reader's points to all of them and starts one by the
// name the server gave. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Taleweave::Platform {
class Logger;
}

namespace Taleweave::App {

class Minigame {
public:
    using PostResult = std::function<void(std::int32_t points, const std::string& icon)>;
    // Tells the game that no result will come: the host's request for it failed.
    using PostFailure = std::function<void()>;
    // The host answers a request with one call of either callback.
    using RequestResult = std::function<void(PostResult onResult, PostFailure onFailure)>;

    virtual ~Minigame() = default;
    virtual std::string Name() const = 0;
    // Shows and runs the game. `onRequestResult` receives the callbacks the host answers with:
    // the server's result, or that the request failed; `onResult` runs when a play has ended,
    // `onExit` when the game closed.
    virtual void StartGame(RequestResult onRequestResult, std::function<void()> onResult,
                           std::function<void()> onExit) = 0;
    virtual void SetAvailable(bool available) = 0;
    virtual void SetPoints(std::int32_t points) = 0;
};

class MinigameRegistry {
public:
    explicit MinigameRegistry(Platform::Logger& log) : log_(log) {}

    // A second game under a taken name is refused with an error line; the first stays.
    void Register(std::shared_ptr<Minigame> game, bool unused = false);
    // The registered names, in registration order.
    std::vector<std::string> Names() const;
    bool Has(const std::string& name) const;
    void SetAvailable(bool available);
    void SetPoints(std::int32_t points);
    std::int32_t LastPoints() const { return lastPoints_; }
    // Starts the named game and shows it the last points; an empty or unknown name does nothing.
    void StartGame(const std::string& name, Minigame::RequestResult onRequestResult, std::function<void()> onResult,
                   std::function<void()> onExit);

private:
    Platform::Logger& log_;
    std::vector<std::pair<std::string, std::shared_ptr<Minigame>>> games_;
    std::int32_t lastPoints_ = 0;
};

}  // namespace Taleweave::App
