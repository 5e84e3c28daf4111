#pragma once
// AdRewardFlow: the rewards that involve advertising: the offer wall, the video bonus and the
// mini-game with its optional multiplier ad. Installed on the menu at each InitUI; a new
// InitUI starts with fresh mini-game state. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/flow/commerce/commerce_host.h"
#include "app/flow/commerce/commerce_server.h"

namespace Taleweave::Platform {
class AdsService;
class Clock;
class FrameTasks;
class Logger;
}  // namespace Taleweave::Platform

namespace Taleweave::App {
class MinigameRegistry;
}

namespace Taleweave::App::Commerce {

class AdRewardFlow {
public:
    // A multiplier ad that reports success sooner than this was cut short.
    static constexpr double kShortestMultiplierAdSeconds = 3.0;

    struct Parts {
        Platform::AdsService& ads;
        CommerceServer& server;
        MinigameRegistry& minigames;
        CommerceMenu& menu;
        LoadingIndicator& loading;
        EngineControl& engine;
        CommerceHost& host;
        Platform::FrameTasks& tasks;
        const Platform::Clock& clock;
        Platform::Logger& log;
    };

    explicit AdRewardFlow(Parts parts) : p_(parts) {}
    ~AdRewardFlow();

    // Wires the video bonus and the mini-game button for this run of the menus.
    void InitUI(const BonusInfo& bonus);

    // The shop's earn-points button.
    void OnOfferWall();
    // The video bonus button (installed only when the bonus is above 0).
    void OnVideoBonus();
    // The mini-game button.
    void OnMinigameButton();

    // Makes the mini-game available at the Unix time stamp (0: never by itself).
    void StartAvailableTimer(std::int32_t timeStamp);

private:
    struct Run {
        BonusInfo bonus;
        std::optional<UserStatus> newStatus;
        std::int32_t adBonusMultiplier = 0;
        bool setUnavailable = false;
        std::int32_t nextTimeAvailable = 0;
    };

    std::string TextOf(const std::string& key) const;
    std::string Format(const std::string& key, std::int32_t value) const;
    void Finish(const std::optional<UserStatus>& status);
    void Resume();
    void OnMinigameResultShown();
    std::int64_t UnixNow() const;

    Parts p_;
    std::shared_ptr<Run> run_ = std::make_shared<Run>();
    std::uint64_t waitGeneration_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace Taleweave::App::Commerce
