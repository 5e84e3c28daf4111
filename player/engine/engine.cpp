#include "player/engine/engine.h"

#include <algorithm>
#include <limits>

#include "common/reflect/class_info.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scoped_count.h"
#include "platform/core/world.h"
#include "player/engine/command_filter.h"
#include "player/engine/commands/ui.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {
namespace {

void Call(const std::function<void()>& callback) {
    if (callback) callback();
}

// Says, inside the catch block, that `module` threw from `call` and what is skipped for it.
void WarnModuleFailed(const Engine::IModule& module, std::string_view call, std::string_view skipped) {
    Platform::ProcessLog().Warning("Engine: module " + Common::CppTypeName(typeid(module)) + " failed in " +
                                   std::string(call) + " (" + Platform::CurrentExceptionText() + "); " +
                                   std::string(skipped));
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

// Jumps that take no time, one after another, past which a run of them is stopped even though
// it never comes back to where it was (a counter that runs on for ever): far more than a counted
// loop of a chapter runs.
constexpr std::size_t kMaxZeroTimeJumps = 100000;
// The same bound by what the jumps cost: the commands the run has handed to the modules (each
// batch counting one more), which is what a round's work grows with. About what the bound of
// jumps allows of the smallest rounds (a state of a counter and a jump), so that a wide state
// goes round no longer than a narrow one would.
constexpr std::size_t kMaxZeroTimeWork = 200000;
// The work of a run done in one frame, after which the run gives the frame back and goes on
// in the next one: a small share of a second, so that the app draws and hears its signals.
constexpr std::size_t kFrameZeroTimeWork = 4000;
// The jumps of a loop named in its line; a longer loop is cut short there.
constexpr std::size_t kNamedLoopJumps = 12;

constexpr std::string_view kStateLoopHead =
    "Engine: jumps that take no time came back to where they were with nothing changed, so they would repeat for "
    "ever: ";
constexpr std::string_view kChapterLoopHead =
    "Engine: jumps to chapters that take no time came back to a chapter they started with nothing changed, so they "
    "would repeat for ever: ";

// The error line of a loop of zero-time jumps that came back to `first` through `cycle` (its
// last entry `first` again), naming each target by `name`, after `head`.
template <class Label, class Name>
std::string LoopLine(std::string_view head, const Label& first, const std::vector<Label>& cycle, Name name) {
    std::string line = std::string(head) + Quoted(name(first));
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        if (i + 1 == kNamedLoopJumps && cycle.size() > kNamedLoopJumps) {
            line += " -> ... (" + std::to_string(cycle.size() - kNamedLoopJumps) + " more)";
            i = cycle.size() - 1;
        }
        line += " -> " + Quoted(name(cycle[i]));
    }
    return line;
}

// A jump not made that holds the story where it is: its one error line, and the story's
// listener told, so that the reader is offered a way out.
void RefuseHolding(const std::string& line) {
    Platform::ProcessLog().Error(line);
    // Held to the end of the call: the listener may be replaced meanwhile.
    const std::shared_ptr<IContentListener> listener = StoryContext::Current().contentListener;
    if (listener) listener->OnStoryHeld();
}

// The end of a loop's line: the jump to `target` is not made and the story stays (`stays`) at
// `last`.
std::string NotMade(const std::string& target, std::string_view stays, const std::string& last) {
    return "; the jump to " + Quoted(target) + " is not made, the story stays " + std::string(stays) + " " +
           Quoted(last);
}

// Steps `watch` on to the jump to `label` from `point`; true, with one error line, when that
// jump is not to be made: it comes back to where the run of zero-time jumps has been with
// nothing changed (the loop named by `name`), or the run is past its bound of jumps or of
// `work` (commands handed to the modules; none: not counted). `within` says where the jumps
// are, `stays` how the story stays at the loop's last target.
template <class Point, class Label, class Name>
bool RefusesZeroTimeJump(RepeatWatch<Point, Label>& watch, const Point& point, const Label& label, Name name,
                         std::string_view within, std::string_view stays, std::size_t work) {
    const std::string target = Quoted(name(label));
    if (watch.Step(point, label)) {
        const std::vector<Label>& cycle = watch.Cycle();
        const Label& last = cycle.size() >= 2 ? cycle[cycle.size() - 2] : watch.KeptLabel();
        RefuseHolding(LoopLine(kStateLoopHead, watch.KeptLabel(), cycle, name) + std::string(within) +
                      NotMade(name(label), stays, name(last)));
        return true;
    }
    const std::string notMade = "; the jump to " + target + " is not made, the story stays where it was";
    if (watch.Steps() > kMaxZeroTimeJumps) {
        RefuseHolding("Engine: " + std::to_string(kMaxZeroTimeJumps) + " jumps in a row" + std::string(within) +
                      " took no time" + notMade);
        return true;
    }
    if (work > kMaxZeroTimeWork) {
        RefuseHolding("Engine: jumps that take no time handed " + std::to_string(work) +
                      " commands to the modules in a row (" + std::to_string(watch.Steps()) + " jumps)" +
                      std::string(within) + notMade);
        return true;
    }
    return false;
}

}  // namespace

// ---- loops of jumps that take no time ----

class Engine::ChainScope {
public:
    explicit ChainScope(Engine& engine) : engine_(engine) { ++engine_.chainDepth_; }
    ~ChainScope() {
        // A run that gave the frame back goes on in the next frame.
        if (--engine_.chainDepth_ == 0 && engine_.parked_.empty()) engine_.EndRun();
    }
    ChainScope(const ChainScope&) = delete;
    ChainScope& operator=(const ChainScope&) = delete;

private:
    Engine& engine_;
};

bool Engine::StatePoint::operator==(const StatePoint& other) const {
    return chapter == other.chapter && state == other.state && play == other.play &&
           CompareDict(variables, other.variables);
}

bool Engine::TimelinePoint::operator==(const TimelinePoint& other) const {
    return id == other.id && section == other.section && position == other.position &&
           initialPass == other.initialPass && playing == other.playing && executed == other.executed &&
           CompareDict(variables, other.variables);
}

std::string Engine::StateName(std::size_t state) const {
    return chapter_ && state < chapter_->states.size() ? chapter_->states[state].id : std::string("?");
}

bool Engine::StopsZeroTimeLoop(std::size_t state, bool play) {
    return RefusesZeroTimeJump(
        stateJumps_, StatePoint{chapterSerial_, state, play, evaluator_.Variables()}, state,
        [this](std::size_t i) { return StateName(i); }, "", "in", runWork_);
}

void Engine::EndRun() {
    stateJumps_.Reset();
    runWork_ = 0;
}

void Engine::CountWork(std::size_t commands) {
    const std::int64_t frame = GetWorld().FrameCount();
    if (frame != workFrame_) {
        workFrame_ = frame;
        frameWork_ = 0;
    }
    frameWork_ += commands + 1;
    runWork_ += commands + 1;
}

bool Engine::FrameWorkSpent() const {
    return workFrame_ == GetWorld().FrameCount() && frameWork_ >= kFrameZeroTimeWork;
}

// ---- chains of chapter starts that take no time ----

void Engine::StartChapterChain() {
    const std::string& id = chapter_->id;
    // Started by the jump the chain allowed last, the chapter goes on with it; started by
    // anything else, it begins a chain of its own.
    if (chainTarget_ != id) chapterChain_.clear();
    chainTarget_.reset();
    chapterChain_.push_back(id);
    chapterHeld_ = true;
}

void Engine::BreakChapterChain() {
    // Once the chapter has jumped on, what happens in it meanwhile does not decide where the
    // next chapter leads.
    if (chainTarget_) return;
    chapterHeld_ = false;
    chapterChain_.clear();
}

bool Engine::MayJumpToChapterImpl(const std::string& chapterId) {
    if (!chapterHeld_) chapterChain_.clear();
    const auto again = std::find(chapterChain_.begin(), chapterChain_.end(), chapterId);
    if (chapterHeld_ && again != chapterChain_.end()) {
        std::vector<std::string> round(again + 1, chapterChain_.end());
        round.push_back(chapterId);
        const std::string line =
            LoopLine(kChapterLoopHead, chapterId, round, [](const std::string& name) { return name; }) +
            NotMade(chapterId, "in", chapterChain_.back());
        chapterHeld_ = false;
        chapterChain_.clear();
        chainTarget_.reset();
        RefuseHolding(line);
        return false;
    }
    chainTarget_ = chapterId;
    return true;
}

bool Engine::QueuedJumpAllowed(TimelineWatch& watch, const Animator& timeline, const std::string& id,
                               std::size_t made) {
    if (made == 0) watch.Reset();  // the first queued jump of a jump within the timeline
    const TimelinePoint point{id,       timeline.SectionIndex(), timeline.Position(),   timeline.InitialPass(),
                              playing_, executedOrder_.size(),   evaluator_.Variables()};
    return !RefusesZeroTimeJump(
        watch, point, id, [](const std::string& name) { return name; }, " within the state's timeline", "at", 0);
}

void Engine::FirstPass(std::shared_ptr<Animator> animator, std::function<void()> then) {
    if (passing_) {
        deferredPasses_.push_back({std::move(animator), std::move(then)});
        return;
    }
    std::vector<PassLevel> levels;
    levels.push_back(PassLevel{{FirstPassItem{std::move(animator), std::move(then)}}, 0, nullptr});
    RunPasses(std::move(levels));
}

void Engine::RunPasses(std::vector<PassLevel> levels) {
    // The first passes started during a pass run when it is over, each with what it started in
    // turn, before what was to follow the pass: the order of a nested run, without the nesting.
    struct Running {
        Engine& engine;
        ~Running() {
            engine.passing_ = false;
            engine.deferredPasses_.clear();
        }
    };
    const ChainScope chain(*this);
    passing_ = true;
    const Running running{*this};
    while (!levels.empty()) {
        if (levels.back().next == levels.back().items.size()) {
            const std::function<void()> done = std::move(levels.back().then);
            levels.pop_back();
            if (done) {
                done();
                if (!deferredPasses_.empty())
                    levels.push_back(PassLevel{std::exchange(deferredPasses_, {}), 0, nullptr});
            }
            continue;
        }
        if (FrameWorkSpent()) {
            Park(std::move(levels));
            return;
        }
        PassLevel& level = levels.back();
        FirstPassItem item = std::move(level.items[level.next++]);
        if (level.next == level.items.size() && !level.then) levels.pop_back();  // nothing more to do there
        if (item.animator == animator_) {
            const Platform::ScopedCount driving(driving_);
            item.animator->Tick(0.0f);
        }
        if (!deferredPasses_.empty() || item.then) {
            levels.push_back(PassLevel{std::exchange(deferredPasses_, {}), 0, std::move(item.then)});
        }
    }
}

void Engine::Park(std::vector<PassLevel> levels) {
    // Whoever waits for the run (a load's onReady) is told now, the innermost first: the story
    // plays, and the rest of the run follows in the next frames.
    for (std::size_t i = levels.size(); i-- > 0;) {
        const std::function<void()> then = std::exchange(levels[i].then, nullptr);
        if (!then) continue;
        then();
        if (!deferredPasses_.empty()) levels.push_back(PassLevel{std::exchange(deferredPasses_, {}), 0, nullptr});
    }
    // Only a pass of the timeline in use can still run: the others were replaced meanwhile.
    const bool live = std::any_of(levels.begin(), levels.end(), [this](const PassLevel& level) {
        return std::any_of(level.items.begin() + static_cast<std::ptrdiff_t>(level.next), level.items.end(),
                           [this](const FirstPassItem& item) { return item.animator == animator_; });
    });
    if (live) parked_ = std::move(levels);
}

// ---- registry ----

void Engine::RegisterModuleOf(IModule& module, const std::type_info& type, bool replace, std::int32_t order) {
    StoryContext::Current().modules.Register(module, type, replace, order);
}

void Engine::UnregisterModule(IModule& module) { StoryContext::Current().modules.Unregister(module); }

std::vector<Engine::IModule*> Engine::Modules() {
    std::vector<Seen<IModule>> seen;
    StoryContext::Current().modules.Collect(seen);
    std::vector<IModule*> out;
    out.reserve(seen.size());
    for (const Seen<IModule>& module : seen) out.push_back(module.module);
    return out;
}

ModuleRegistry& Engine::Registry() { return context_->modules; }

// ---- lifetime ----

Engine::Engine() : context_(StoryContext::CurrentShared()), animator_(NewAnimator()), stateAnimator_(NewAnimator()) {
    if (!context_->engine) {
        context_->engine = Platform::Handle<Engine>(this);
        isInstance_ = true;
    }
}

Engine::~Engine() = default;

std::shared_ptr<Animator> Engine::NewAnimator() const {
    // The conditions of its events are the story's, as EvaluateCondition answers them.
    return std::make_shared<Animator>([story = std::weak_ptr<StoryContext>(context_)](const std::string& condition) {
        const std::shared_ptr<StoryContext> running = story.lock();
        const Engine* e = running ? running->engine.Get() : nullptr;
        return e != nullptr && e->evaluator_.Compare(condition);
    });
}

void Engine::OnDestroy() {
    // The story's flag must not outlive the engine that set it.
    if (isInstance_) Registry().SetSuspended(false);
    if (pending_) {
        pending_->onPrepared = nullptr;  // a late completion only releases its resources
        pending_.reset();
    }
}

std::unique_ptr<Platform::Component> Engine::Clone() const { return std::make_unique<Engine>(); }

Engine* Engine::Instance() { return StoryContext::Current().engine.Get(); }

// ---- story control ----

void Engine::SetChapter(std::shared_ptr<Chapter> chapter, std::function<void()> onReady) {
    Engine* e = Instance();
    if (!e) {
        Call(onReady);
        return;
    }
    if (chapter) AssignChoiceIDs(*chapter);
    e->ResetImpl();
    e->chapter_ = std::move(chapter);
    ++e->chapterSerial_;
    Call(onReady);
}

void Engine::Load(const OptionalId& id, std::function<void()> onReady) {
    Engine* e = Instance();
    if (!e) {
        Call(onReady);
        return;
    }
    const bool isState = id && e->chapter_ && e->FindStateIndex(*id).has_value();
    if (isState) {
        e->LoadImpl(id, std::nullopt, std::move(onReady));
    } else {
        e->LoadImpl(std::nullopt, id, std::move(onReady));
    }
}

void Engine::Load(OptionalId stateID, OptionalId commandID, std::function<void()> onReady) {
    Engine* e = Instance();
    if (!e) {
        Call(onReady);
        return;
    }
    e->LoadImpl(std::move(stateID), std::move(commandID), std::move(onReady));
}

void Engine::LoadImpl(OptionalId stateID, OptionalId commandID, std::function<void()> onReady) {
    if (Busy()) {
        Call(onReady);
        return;
    }
    StopAllModules();
    if (!chapter_) {
        Call(onReady);
        return;
    }
    if (!stateID && !commandID) {
        StartChapterChain();
    } else {
        // A chapter resumed at a position: no chain of chapter starts goes through it.
        chainTarget_.reset();
        BreakChapterChain();
    }
    if (!stateID) {
        if (!commandID) {
            JumpImpl(std::nullopt, true, true, std::move(onReady));
            return;
        }
        stateID = FindStateID(*commandID);
        if (!stateID) {
            Call(onReady);
            return;
        }
    }
    if (!commandID) {
        JumpImpl(std::move(stateID), true, true, std::move(onReady));
        return;
    }
    Platform::Handle<Engine> self(this);
    JumpImpl(std::move(stateID), true, false, [self, commandID, onReady = std::move(onReady)] {
        if (Engine* e = self.Get()) {
            e->JumpImpl(commandID, true, true, onReady);
        } else {
            Call(onReady);
        }
    });
}

OptionalId Engine::FindStateID(std::string_view commandID) const {
    for (const auto& state : chapter_->states) {
        for (const auto& command : state.commands) {
            if (command && command->id == commandID) return state.id;
        }
    }
    return std::nullopt;
}

void Engine::IndexChapter() {
    indexedChapter_ = chapter_.get();
    indexedStates_ = chapter_ ? chapter_->states.size() : 0;
    stateIndex_.clear();
    if (!chapter_) return;
    const auto& states = chapter_->states;
    stateIndex_.reserve(states.size());
    for (std::size_t i = 0; i < states.size(); ++i) stateIndex_.try_emplace(states[i].id, i);
}

std::optional<std::size_t> Engine::FindStateIndex(std::string_view stateID) {
    if (!chapter_) return std::nullopt;
    const auto& states = chapter_->states;
    if (indexedChapter_ != chapter_.get() || indexedStates_ != states.size()) IndexChapter();
    auto found = stateIndex_.find(std::string(stateID));
    if (found != stateIndex_.end() && states[found->second].id != stateID) {
        // A state renamed in place since the index was made: index again.
        IndexChapter();
        found = stateIndex_.find(std::string(stateID));
    }
    if (found == stateIndex_.end()) return std::nullopt;
    return found->second;
}

void Engine::Reset() {
    if (Engine* e = Instance()) e->ResetImpl();
}

bool Engine::HasID(std::string_view id) {
    Engine* e = Instance();
    if (!e) return false;
    if (e->chapter_) {
        for (const auto& state : e->chapter_->states) {
            if (state.id == id) return true;
            for (const auto& command : state.commands) {
                if (command && command->id == id) return true;
            }
        }
        return false;
    }
    return e->animator_->HasEvent(id);
}

StoryVariables& Engine::Variables() {
    Engine* e = Instance();
    if (!e) return StoryContext::Current().detachedVariables;
    e->variablesTouched_ = true;
    return e->evaluator_.Variables();
}

void Engine::ApplySettings(const EngineSettings* settings) {
    Engine* e = Instance();
    if (!settings || !e) return;
    e->Registry().ForEach<ISettingsListener>([&](ISettingsListener& listener) { listener.ApplySettings(*settings); });
}

bool Engine::Enabled() {
    Engine* e = Instance();
    return e && e->Component::Enabled();
}

void Engine::SetEnabled(bool enabled) {
    Engine* e = Instance();
    if (!e) return;
    e->Component::SetEnabled(enabled);
    ModuleRegistry& registry = e->Registry();
    if (!enabled) registry.SetSuspended(true);
    // While the modules switch their own objects, their registration calls are ignored, so
    // the list is not changed by the broadcast.
    registry.ForEach<IModule>([&](IModule& module) { module.SetEnabled(enabled); });
    if (enabled) registry.SetSuspended(false);
}

bool Engine::Paused() {
    Engine* e = Instance();
    return !e || !e->playing_;
}

void Engine::SetPaused(bool paused) {
    ++StoryContext::Current().pauseChanges;
    if (Engine* e = Instance()) e->playing_ = !paused;
}

std::uint64_t Engine::PauseChanges() { return StoryContext::Current().pauseChanges; }

bool Engine::IsPreparing() {
    Engine* e = Instance();
    return e && e->Busy();
}

bool Engine::IsPlaying() {
    Engine* e = Instance();
    return e && e->playing_ && !e->Busy();
}

// ---- story flow ----

void Engine::Jump(const OptionalId& id, bool play, std::function<void()> onDone) {
    Engine* e = Instance();
    if (!e || e->Busy()) {
        Call(onDone);
        return;
    }
    e->MovedFromOutside();
    e->JumpImpl(id, play, false, std::move(onDone));
}

bool Engine::MayJumpToChapter(const std::string& chapterId) {
    Engine* e = Instance();
    return !e || e->MayJumpToChapterImpl(chapterId);
}

bool Engine::Skip() {
    Engine* e = Instance();
    if (!e || !e->playing_ || e->Busy()) return false;
    e->MovedFromOutside();
    const std::shared_ptr<Animator> animator = e->animator_;
    return animator->Skip();
}

bool Engine::EvaluateCondition(std::string_view condition) {
    Engine* e = Instance();
    return e && e->evaluator_.Compare(condition);
}

void Engine::ExecuteOnce(const std::shared_ptr<Command>& command, std::string_view expression) {
    Engine* e = Instance();
    if (!e) return;
    if (!e->executed_.insert(command.get()).second) return;
    e->executedOrder_.push_back(command);
    e->evaluator_.Execute(expression);
}

std::string Engine::SubstituteVariables(std::string_view text) {
    std::string out(text);
    if (out.empty()) return out;
    Engine* e = Instance();
    const StoryVariables& variables = e ? e->evaluator_.Variables() : StoryContext::Current().detachedVariables;
    constexpr std::string_view kTag = "<variable";
    std::size_t p = out.rfind(kTag);
    while (p != std::string::npos) {
        const std::size_t close = out.find("/>", p);
        if (close == std::string::npos) break;  // this tag and every one before it stay
        std::string_view name = std::string_view(out).substr(p + kTag.size(), close - p - kTag.size());
        while (!name.empty() && IsSpace(name.front())) name.remove_prefix(1);
        while (!name.empty() && name.front() == '=') name.remove_prefix(1);
        const std::string key(TrimSpaces(name));
        out.erase(p, close + 2 - p);
        auto found = variables.find(key);
        if (found != variables.end() && !found->second.empty()) out.insert(p, found->second);
        // The previous tag lying wholly within the first p + 1 characters.
        if (p + 1 < kTag.size()) break;
        p = out.rfind(kTag, p + 1 - kTag.size());
    }
    return out;
}

void Engine::SetTextOptions(bool autoMode, bool stopAutoOnTap, bool keepAutoOffAfterInterrupt) {
    Engine* e = Instance();
    if (!e) return;
    e->Registry().ForEach<ITextOptionsTarget>([&](ITextOptionsTarget& target) {
        target.ApplyTextOptions(autoMode, stopAutoOnTap, keepAutoOffAfterInterrupt);
    });
}

void Engine::SetCommands(CommandList commands, std::function<void()> onReady) {
    Engine* e = Instance();
    if (!e || e->Busy()) {
        Call(onReady);
        return;
    }
    e->MovedFromOutside();
    e->chapter_.reset();
    auto batch = std::make_shared<Batch>();
    batch->onPrepared = [e](const std::shared_ptr<Animator>& animator) { e->stateAnimator_ = animator; };
    batch->onDone = std::move(onReady);
    e->PrepareCommands(commands, std::nullopt, std::move(batch));
}

void Engine::SetSpan(float startTime, float endTime, bool loop, std::function<void()> onReady) {
    Engine* e = Instance();
    if (!e || e->Busy()) {
        Call(onReady);
        return;
    }
    e->MovedFromOutside();
    Platform::Handle<Engine> self(e);
    Jump(std::nullopt, true, [self, startTime, endTime, loop, onReady = std::move(onReady)] {
        if (Engine* engine = self.Get()) {
            const std::shared_ptr<Animator> animator = engine->animator_;
            animator->SetSpan(startTime, endTime, loop);
        }
        Call(onReady);
    });
}

// ---- batches ----

void Engine::JumpImpl(OptionalId id, bool play, bool advanceFirst, std::function<void()> onDone) {
    const ChainScope chain(*this);
    playing_ = play;
    if (const std::shared_ptr<Chapter> chapter = chapter_) {
        const auto& states = chapter->states;
        const std::optional<std::size_t> at =
            id ? FindStateIndex(*id) : (states.empty() ? std::nullopt : std::optional<std::size_t>(0));
        if (at && StopsZeroTimeLoop(*at, play)) {
            // As a failed jump: the running timeline stays where it is.
            settleFrames_ = 2;
            Call(onDone);
            return;
        }
        if (at) {
            const std::size_t i = *at;
            {
                const std::shared_ptr<Animator> running = animator_;
                running->Clear();  // nothing more happens on it while the next batch is prepared
            }
            const OptionalId nextID = i + 1 < states.size() ? OptionalId(states[i + 1].id) : std::nullopt;
            auto batch = std::make_shared<Batch>();
            batch->onPrepared = [this](const std::shared_ptr<Animator>& animator) { InstallState(animator); };
            batch->onDone = std::move(onDone);
            batch->advanceFirst = advanceFirst;
            PrepareCommands(states[i].commands, nextID, std::move(batch));
            return;
        }
    }
    if (animator_ != stateAnimator_) {
        const std::shared_ptr<Animator> running = animator_;
        running->Clear();
    }
    if (stateAnimator_) {
        animator_ = stateAnimator_;
        const std::shared_ptr<Animator> target = animator_;
        if (id && !target->HasEvent(*id)) {
            RefuseHolding("Engine: no state or command has the id " + Quoted(*id) + "; the jump to it is not made");
        }
        target->Jump(id, play);
    } else if (id) {
        RefuseHolding("Engine: there is no chapter or timeline to jump to " + Quoted(*id) + " in");
    }
    settleFrames_ = 2;
    Call(onDone);
}

void Engine::PrepareCommands(const CommandList& source, const OptionalId& nextID, std::shared_ptr<Batch> batch) {
    pending_ = batch;
    auto commands = std::make_shared<const CommandList>(CommandFilter::Expand(source, nextID));
    auto cache = std::make_shared<ResourceCache>();
    batch->resources = cache;
    auto animator = NewAnimator();
    animator->SetQueuedJumpCheck([self = Platform::Handle<Engine>(this), watch = std::make_shared<TimelineWatch>(),
                                  timeline = animator.get()](const std::string& id, std::size_t made) {
        Engine* e = self.Get();
        return !e || e->QueuedJumpAllowed(*watch, *timeline, id, made);
    });

    Registry().ForEach<IModule>([&](IModule& module) {
        try {
            module.PrepareResources(*commands, *cache);
        } catch (...) {
            // One module's failure does not stop the batch.
            WarnModuleFailed(module, "PrepareResources", "its resources for this batch are not requested");
        }
    });

    std::shared_ptr<ResourceCache> previous;
    const ProviderLookup& lookup = context_->providerLookup;
    const std::shared_ptr<const void> provider = lookup ? lookup() : nullptr;
    if (hasProviderRef_ && providerRef_.lock() == provider) {
        previous = resources_;
        if (previous) cache->TakeOver(previous.get(), true);
    } else {
        // Another provider: what the old one loaded is given back at once.
        hasProviderRef_ = true;
        providerRef_ = provider;
        if (resources_) resources_->Release();
        resources_.reset();
    }

    Platform::Handle<Engine> self(this);
    cache->Load([self, batch, commands, cache, animator, previous] {
        if (Engine* e = self.Get()) {
            e->Continue(batch, commands, cache, animator, previous);
        } else {
            cache->Release();
            if (previous) previous->Release();
        }
    });
}

void Engine::Continue(const std::shared_ptr<Batch>& batch, const std::shared_ptr<const CommandList>& commands,
                      const std::shared_ptr<ResourceCache>& cache, const std::shared_ptr<Animator>& animator,
                      const std::shared_ptr<ResourceCache>& previous) {
    if (batch->onPrepared) {
        Animator* timeline = animator.get();  // the event is owned by this very timeline
        animator->AddEvent(std::nullopt, 0.0f, [context = context_, timeline, commands, cache](float) {
            context->modules.ForEach<IModule>([&](IModule& module) {
                try {
                    module.BeginBatch(*timeline, *commands, *cache);
                } catch (...) {
                    // One module's failure does not stop the others.
                    WarnModuleFailed(module, "BeginBatch", "the other modules begin the batch all the same");
                }
            });
        });
        ModuleRegistry& registry = Registry();
        std::vector<Seen<IModule>> modules;
        registry.Collect(modules);
        for (const std::shared_ptr<Command>& command : *commands) {
            bool accepted = false;
            for (const Seen<IModule>& module : modules) {
                if (!registry.StillLive(module)) continue;
                try {
                    if (module.module->Apply(*animator, command, *cache)) accepted = true;
                } catch (...) {
                    // Counts as not accepted.
                    WarnModuleFailed(
                        *module.module, "Apply",
                        "the command \"" + (command ? command->id : std::string()) + "\" counts as not accepted by it");
                }
            }
            // Keeps the id a target for jumps within the timeline.
            if (!accepted && command && !command->id.empty())
                animator->AddEvent(command->id, command->startTime, [](float) {});
        }
    }
    if (batch->onPrepared) {  // a reset may have cancelled it while the modules applied
        CountWork(commands->size());
        const auto onPrepared = batch->onPrepared;
        onPrepared(animator);
        resources_ = cache;
    } else {
        cache->Release();
    }
    if (pending_ == batch) pending_.reset();
    if (previous) previous->Release();
    if (batch->advanceFirst) {
        FirstPass(animator, batch->onDone);
    } else {
        Call(batch->onDone);
        FirstPass(animator, nullptr);
    }
}

void Engine::InstallState(const std::shared_ptr<Animator>& animator) {
    executed_.clear();
    executedOrder_.clear();
    animator_ = animator;
    stateAnimator_ = animator;
    const Platform::ScopedCount driving(driving_);
    animator->Jump(std::nullopt, false);  // runs only its first entry, the batch start
    settleFrames_ = 2;
}

void Engine::ResetInstall(const std::shared_ptr<Animator>& animator) {
    animator_ = animator;
    {
        const Platform::ScopedCount driving(driving_);
        animator->Jump(std::nullopt, false);  // the batch start, once
    }
    animator_ = NewAnimator();
}

void Engine::ResetImpl() {
    StopAllModules();
    if (pending_) {
        pending_->onPrepared = nullptr;  // its continuation only releases its resources
        pending_.reset();
    }
    // The rest of a run that gave the frame back goes with the story it ran in.
    parked_.clear();
    if (chainDepth_ == 0) EndRun();
    chapter_.reset();
    evaluator_.Variables().clear();
    animator_ = NewAnimator();
    stateAnimator_.reset();
    playing_ = false;
    auto batch = std::make_shared<Batch>();
    batch->onPrepared = [this](const std::shared_ptr<Animator>& animator) { ResetInstall(animator); };
    PrepareCommands({}, std::nullopt, std::move(batch));
}

void Engine::StopAllModules() {
    Registry().ForEach<IStoppable>([](IStoppable& module) { module.StopAll(); });
}

void Engine::AssignChoiceIDs(Chapter& chapter) {
    int n = 0;
    for (auto& state : chapter.states) {
        int i = 0;
        for (auto& command : state.commands) {
            auto* choice = dynamic_cast<Commands::UI::Choice*>(command.get());
            if (!choice) continue;
            if (const std::optional<std::string> id = choice->PurchaseId(); id && !id->empty()) continue;
            choice->SetPurchaseID("choice_" + chapter.id + "_" + std::to_string(n) + "_" + std::to_string(i));
            ++i;
        }
        if (i > 0) ++n;
    }
}

bool Engine::CompareDict(const StoryVariables& a, const StoryVariables& b) {
    if (&a == &b) return true;
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
        auto found = b.find(key);
        if (found == b.end() || found->second != value) return false;
    }
    return true;
}

// ---- per frame ----

void Engine::Update() {
    float dt = GetWorld().DeltaTime();
    if (settleFrames_ >= 1) dt = 0.0f;
    if (settleFrames_ > std::numeric_limits<std::int32_t>::min()) --settleFrames_;

    // The frame goes to the run of zero-time jumps that gave the last one back: no story time
    // passes and no tap is taken in it.
    const bool held = !parked_.empty();
    if (held) {
        RunPasses(std::exchange(parked_, {}));
        dt = 0.0f;
    }

    if (playing_ && !held) {
        const std::shared_ptr<Animator> ticked = animator_;
        if (Animator::SecondsToTicks(dt) >= 1 && ticked->RemainingTime() > 0.0f) BreakChapterChain();
        const Platform::ScopedCount driving(driving_);
        ticked->Tick(dt);
        if (animator_ != ticked) {
            const std::shared_ptr<Animator> replaced = animator_;
            replaced->Tick(0.0f);
        }
    }

    if (variablesTouched_) {
        variablesTouched_ = false;
        StoryVariables& variables = evaluator_.Variables();
        if (!CompareDict(variables, variablesSnapshot_)) {
            variablesSnapshot_ = variables;
            Registry().ForEach<IVariablesListener>(
                [&](IVariablesListener& listener) { listener.OnVariablesChanged(variables); });
        }
    }

    if (!held && ProcessInput()) BreakChapterChain();

    Registry().ForEach<IModule>(frameModules_, [&](IModule& module) {
        const std::shared_ptr<Animator> current = animator_;
        module.UpdateModule(*current, dt);
    });
}

bool Engine::ProcessInput() {
    const Platform::InputSnapshot& input = GetWorld().Input();
    if (!input.buttons[0].down) return false;
    const InputSurface& surface = context_->inputSurface;
    if (!surface.screenSize) return false;
    const auto [width, height] = surface.screenSize();
    const float x = input.pointerX;
    const float y = input.pointerY;
    if (!(x >= 0.0f && x < static_cast<float>(width) && y >= 0.0f && y < static_cast<float>(height))) return false;
    if (surface.isPointerOverUIObject && surface.isPointerOverUIObject()) return false;

    ModuleRegistry& registry = Registry();
    registry.Collect(frameHandlers_);
    for (const Seen<IInputHandler>& handler : frameHandlers_) {
        if (registry.StillLive(handler) && handler.module->IsBlockingInput()) return false;
    }
    const auto px = static_cast<std::int32_t>(x);
    const auto py = static_cast<std::int32_t>(y);
    for (const Seen<IInputHandler>& handler : frameHandlers_) {
        if (registry.StillLive(handler) && handler.module->OnInput(px, py, width, height)) return true;
    }
    return false;
}

}  // namespace Taleweave::Player
