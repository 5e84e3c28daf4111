/*
 * Plays timed games from the timeline: applying a command leaves an event, the event installs a
 * game with its two targets, and UpdateModule ticks the game until it is over and then asks for
 * the jump. The game and two flags form the round; the flags keep the log line and the jump to one
 * per installed game. BeginBatch clears the round and the targets, so a game does not carry over
 * into the next batch.
 */
#include "player/engine/modules/minigames/qte.h"

#include <utility>

#include "platform/core/log.h"
#include "platform/core/type_dispatch.h"
#include "platform/core/world.h"
#include "player/engine/commands/qte.h"

namespace Taleweave::Player {

// The press is counted before the time is taken off, so a press in the last frame still counts. A
// game of 1 press and 0 seconds is passed if its first frame has the press.
void QTE::CountGame::Tick(float deltaTime, bool pressed) {
    if (pressed) ++presses;
    remainingTime -= deltaTime;
}

void QTE::RythmGame::Tick(float /*deltaTime*/, bool /*pressed*/) { ticked_ = true; }

QTE::QTE(Setup setup) : setup_(std::move(setup)) {}
QTE::~QTE() = default;

void QTE::OnEnable() { Engine::RegisterModule<QTE>(*this, false, -100); }

void QTE::OnDisable() { Engine::UnregisterModule(*this); }

void QTE::SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

void QTE::PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) {
    using Table = Platform::TypeDispatch<QTE, const Command&, IResourcePreloader&>;
    static const Table kTable{Table::On<Commands::QTE::Rythm, &QTE::RequestFrames>()};
    for (const auto& command : commands) {
        // The table takes a reference, so a null command has to be skipped before it is
        // dereferenced.
        if (command) kTable(*this, *command, preloader);
    }
}

void QTE::RequestFrames(const Commands::QTE::Rythm& rythm, IResourcePreloader& preloader) {
    if (setup_.frameRequest != nullptr) {
        for (const auto& frame : rythm.frames) setup_.frameRequest(preloader, frame);
    } else if (!rythm.frames.empty() && !std::exchange(toldNoFrames_, true)) {
        GetWorld().Log().Warning("QTE: the module was made without a loader of frames, so the frames of \"" + rythm.id +
                                 "\" and of the games after it are not loaded");
    }
}

bool QTE::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& /*resources*/) {
    using Table = Platform::TypeDispatch<QTE, const std::shared_ptr<Command>&, Animator&>;
    static const Table kTable{Table::On<Commands::QTE::Rythm, &QTE::ScheduleRythm>(),
                              Table::On<Commands::QTE::Count, &QTE::ScheduleCount>()};
    return kTable(*this, command, animator);
}

void QTE::ScheduleRythm(const std::shared_ptr<Commands::QTE::Rythm>& rythm, Animator& animator) {
    Platform::Handle<QTE> self(this);
    animator.AddEvent(rythm->id, rythm->startTime, [self, rythm](float) {
        if (QTE* qte = self.Get()) qte->Install(std::make_unique<RythmGame>(), rythm->nextID, rythm->failID);
    });
    // Commands added after the game go into a new section, which the timeline does not enter while
    // the game holds it. An event at time 0 placed behind the game therefore waits too.
    animator.BeginSection();
}

void QTE::ScheduleCount(const std::shared_ptr<Commands::QTE::Count>& count, Animator& animator) {
    // As with the other game, the event checks a handle because the component may be gone by the
    // time it runs.
    Platform::Handle<QTE> self(this);
    animator.AddEvent(count->id, count->startTime, [self, count](float) {
        if (QTE* qte = self.Get()) {
            if (!qte->setup_.screenSize && !std::exchange(qte->toldNoScreen_, true)) {
                qte->GetWorld().Log().Warning(
                    "QTE: the module was made without the screen's size, so taps do not "
                    "count in the game \"" +
                    count->id + "\" and those after it (the Space key does)");
            }
            qte->Install(std::make_unique<CountGame>(count->count, count->time), count->nextID, count->failID);
        }
    });
    animator.BeginSection();
}

// Replaces a game that is still running. The flags must be cleared with it: if jumped stayed set,
// UpdateModule would never tick the new game.
void QTE::Install(std::unique_ptr<IGame> game, OptionalId nextID, OptionalId failID) {
    round_->game = std::move(game);
    nextID_ = std::move(nextID);
    failID_ = std::move(failID);
    round_->reported = false;
    round_->jumped = false;
}

void QTE::BeginBatch(Animator& /*animator*/, const Engine::CommandList& /*commands*/, IResourceSource& /*resources*/) {
    // Without this, a game left by a jump out of its state would go on counting down and later
    // jump away from the new batch.
    round_->game.reset();
    nextID_.reset();
    failID_.reset();
    round_->reported = false;
    round_->jumped = false;
}

// The far edges are outside: on a screen 100 pixels high, y = 0 is on it and y = 100 is not.
// Without a known size no point is on the screen.
bool QTE::WithinScreen(float x, float y) const {
    if (!setup_.screenSize) return false;
    const auto [width, height] = setup_.screenSize();
    return x >= 0.0f && y >= 0.0f && x < static_cast<float>(width) && y < static_cast<float>(height);
}

// Gives one answer per frame, so a tap and the Space key in the same frame make one press. Only
// the first touch is looked at, and only in the frame it begins.
bool QTE::WasPressed() const {
    const Platform::InputSnapshot& input = GetWorld().Input();
    const Platform::PointerState& primary = input.buttons[0];
    if (primary.down && WithinScreen(input.pointerX, input.pointerY)) return true;
    if (!input.touches.empty() && input.touches.front().phase == Platform::TouchPhase::Began &&
        WithinScreen(input.touches.front().x, input.touches.front().y)) {
        return true;
    }
    return input.KeyDown(Platform::Key::kSpace);
}

void QTE::UpdateModule(Animator& /*animator*/, float deltaTime) {
    if (!round_->game || round_->jumped) return;
    round_->game->Tick(deltaTime, WasPressed());
    if (!round_->game->IsOver()) return;
    const bool success = round_->game->IsSuccess();
    // This point can be reached in several frames while a jump has to wait, so the log line has a
    // flag of its own.
    if (!round_->reported) {
        round_->reported = true;
        GetWorld().Log().Debug(success ? "finished! True" : "finished! False");
    }
    const OptionalId& target = success ? nextID_ : failID_;
    if (!target) {
        round_->jumped = true;  // nowhere to go: the timeline stays held until another batch starts
        return;
    }
    // A jump asked for while a batch is being prepared is turned away: ask again next frame.
    if (Engine::IsPreparing()) return;
    // Set before the call, because a batch started by the jump clears the flags in BeginBatch;
    // setting it afterwards would mark the new round as finished.
    round_->jumped = true;
    // A copy, since target refers to nextID_ or failID_ and BeginBatch resets both.
    const OptionalId destination = target;
    Engine::Jump(destination, true, nullptr);
}

}  // namespace Taleweave::Player
