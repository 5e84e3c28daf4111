#pragma once
// QTE: the engine module of the story's timed mini-games. A Count game asks the reader to press
// the screen (or the Space key) at least `count` times before `time` seconds have passed; a
// Rythm game has no rules of its own here and counts as passed at its first frame, so a chapter
// never stays held at it. When a game is over, the module asks the engine once to jump to the
// command's nextID (passed) or failID (failed); a request the engine turns away because it is
// preparing a batch is made again in the next frame. The module draws nothing.
//
// The component is made with what it needs of the screen and of the loaders (Setup); what it was
// made without is said once, in one line, when a game first needs it. It registers at the front
// of the engine's module list while enabled. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/context.h"
#include "platform/core/not_copied.h"
#include "player/engine/engine.h"

namespace Taleweave::Player {

namespace Commands::QTE {
class Count;
class Rythm;
}  // namespace Commands::QTE

class QTE final : public Platform::Cloneable<QTE>, public Engine::IModule {
public:
    // A running mini-game.
    class IGame {
    public:
        virtual ~IGame() = default;
        // One frame of play: the frame's time step and whether the reader pressed in it.
        virtual void Tick(float deltaTime, bool pressed) = 0;
        virtual bool IsOver() = 0;
        virtual bool IsSuccess() = 0;
    };

    class CountGame final : public IGame {
    public:
        CountGame(std::int32_t requiredPresses, float remainingTime)
            : requiredPresses(requiredPresses), remainingTime(remainingTime) {}
        void Tick(float deltaTime, bool pressed) override;
        // Over once the time is up, not when the count is reached.
        bool IsOver() override { return !(remainingTime > 0.0f); }
        bool IsSuccess() override { return presses >= requiredPresses; }

        std::int32_t requiredPresses;
        float remainingTime;
        std::int32_t presses = 0;
    };

    // Over at its first frame, passed.
    class RythmGame final : public IGame {
    public:
        void Tick(float deltaTime, bool pressed) override;
        bool IsOver() override { return ticked_; }
        bool IsSuccess() override { return true; }

    private:
        bool ticked_ = false;
    };

    using ScreenSize = std::function<std::pair<std::int32_t, std::int32_t>()>;
    using FrameRequest = void (*)(IResourcePreloader& preloader, std::string_view name);

    struct Setup {
        // The fields, declared once (Platform::Context, platform/core/context.h, says how).
        // clang-format off
#define TW_QTE_SETUP_FIELDS(F)                                                                       \
        /* The screen's size in pixels, telling taps on it from taps beside it (none: no tap */    \
        /* counts; the Space key still does). */                                                   \
        F(Optional, ScreenSize, screenSize, )                                                      \
        /* The texture loader a Rythm command's frames are preloaded with (none: not requested). */ \
        F(Wired, FrameRequest, frameRequest, = nullptr)
        TW_SERVICE_FIELDS(Setup, TW_QTE_SETUP_FIELDS)
        // clang-format on
    };

    explicit QTE(Setup setup);
    QTE(const QTE& other) = default;
    ~QTE() override;

    // Engine::IModule
    void SetEnabled(bool enabled) override;
    void PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) override;
    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) override;
    void BeginBatch(Animator& animator, const Engine::CommandList& commands, IResourceSource& resources) override;
    void UpdateModule(Animator& animator, float deltaTime) override;

    // The running game (none when idle), for tests.
    IGame* Game() const { return round_->game.get(); }
    // What the component was made with.
    const Setup& Configuration() const { return setup_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // What PrepareResources and Apply pick by the command's class.
    void RequestFrames(const Commands::QTE::Rythm& rythm, IResourcePreloader& preloader);
    void ScheduleRythm(const std::shared_ptr<Commands::QTE::Rythm>& rythm, Animator& animator);
    void ScheduleCount(const std::shared_ptr<Commands::QTE::Count>& count, Animator& animator);
    void Install(std::unique_ptr<IGame> game, OptionalId nextID, OptionalId failID);
    bool WasPressed() const;
    bool WithinScreen(float x, float y) const;

    // The game being played; a copy of the module has none.
    struct Round {
        std::unique_ptr<IGame> game;
        bool reported = false;  // the verdict was logged
        bool jumped = false;    // the jump was made (or there was no target)
    };

    Setup setup_;
    // What the component was made without has been said.
    bool toldNoScreen_ = false;
    bool toldNoFrames_ = false;
    Platform::NotCopied<Round> round_;
    OptionalId nextID_;
    OptionalId failID_;
};

}  // namespace Taleweave::Player
