#pragma once
// Engine: the component that runs the current chapter. It turns one command state at a time
// into a batch (commands filtered, resources requested and loaded, commands handed to every
// registered module, which schedule them on a fresh Animator), installs the batch's timeline
// when it is ready, advances it every frame, passes taps to the modules, tells them about
// variable changes and settings, and offers the static operations through which the app flow,
// the user interface and the modules drive the story.
//
// Exactly one engine is in use per story (StoryContext): the first one constructed while the
// story's context is current is the instance every static operation acts on (a later one
// takes over only once that one is destroyed). The module list belongs to the story's context:
// modules register when their components become enabled. The static operations act on the
// current context. Everything runs
// on the main thread; a batch whose resources are all loaded is applied synchronously inside
// the call that started it, even from a timeline callback.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/context.h"
#include "player/engine/animator.h"
#include "player/engine/chapter.h"
#include "player/engine/commands/command.h"
#include "player/engine/expression_evaluator.h"
#include "player/engine/module_registry.h"
#include "player/engine/player_settings.h"
#include "player/engine/repeat_watch.h"
#include "player/engine/resource_cache.h"

namespace Taleweave::Platform {
class Object;
class RenderTexture;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {

struct StoryContext;

class Engine final : public Platform::Component {
public:
    using CommandList = std::vector<std::shared_ptr<Command>>;

    // The contract of every module; the engine asks the registered modules in list order.
    class IModule : public RegisteredModule {
    public:
        // The engine was enabled or disabled.
        virtual void SetEnabled(bool enabled) = 0;
        // Requests what the batch's commands will need; nothing may be applied yet.
        virtual void PrepareResources(const CommandList& commands, IResourcePreloader& preloader) = 0;
        // Schedules what the command does on the animator and returns true when the module
        // handles its kind; false otherwise (also for no command).
        virtual bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) = 0;
        // The batch's timeline starts: drop what was kept of the previous batch. Runs twice when
        // a state starts and must give the same result when repeated.
        virtual void BeginBatch(Animator& animator, const CommandList& commands, IResourceSource& resources) = 0;
        // Every frame, with the animator being advanced and the frame's time step (also while
        // paused).
        virtual void UpdateModule(Animator& animator, float deltaTime) = 0;
    };

    class IStoppable {
    public:
        virtual ~IStoppable() = default;
        virtual void StopAll() = 0;  // called by Load and by reset
    };
    class ISettingsListener {
    public:
        virtual ~ISettingsListener() = default;
        virtual void ApplySettings(const EngineSettings& settings) = 0;
    };
    class IVariablesListener {
    public:
        virtual ~IVariablesListener() = default;
        // The variables changed; the argument is the live dictionary.
        virtual void OnVariablesChanged(StoryVariables& variables) = 0;
    };
    class IInputHandler {
    public:
        virtual ~IInputHandler() = default;
        // True while the module wants no tap to reach any module.
        virtual bool IsBlockingInput() = 0;
        // A tap at (x, y) pixels, origin at the bottom left; true consumes it.
        virtual bool OnInput(std::int32_t x, std::int32_t y, std::int32_t screenWidth, std::int32_t screenHeight) = 0;
    };
    class IRenderable {
    public:
        virtual ~IRenderable() = default;
        virtual std::int32_t CameraDepth() = 0;
        virtual void RenderTo(Platform::RenderTexture& target) = 0;
        virtual void SetVisible(bool visible) = 0;
    };
    class ICloneableModule {
    public:
        virtual ~ICloneableModule() = default;
        // A copy of the module under `parent`.
        virtual IModule* CloneInto(Platform::Object& parent) = 0;
    };
    // What a stateful module's SaveState returns.
    class ModuleState {
    public:
        virtual ~ModuleState() = default;
    };
    class IStatefulModule {
    public:
        virtual ~IStatefulModule() = default;
        virtual std::shared_ptr<ModuleState> SaveState() = 0;
        virtual void RestoreState(const std::shared_ptr<ModuleState>& state) = 0;
    };
    // The text-and-choice module's share of SetTextOptions: its auto mode (telling its view
    // only when the mode changes) and the two flags it keeps.
    class ITextOptionsTarget {
    public:
        virtual ~ITextOptionsTarget() = default;
        virtual void ApplyTextOptions(bool autoMode, bool stopAutoOnTap, bool keepAutoOffAfterInterrupt) = 0;
    };

    // A batch being prepared.
    struct Batch {
        std::function<void(const std::shared_ptr<Animator>&)> onPrepared;  // cleared: cancelled
        std::function<void()> onDone;
        std::shared_ptr<ResourceCache> resources;
        bool advanceFirst = false;  // the zero-time tick comes before onDone
    };

    // What the engine needs of the screen for taps.
    struct InputSurface {
        using ScreenSize = std::function<std::pair<std::int32_t, std::int32_t>()>;
        // clang-format off
#define TW_ENGINE_INPUT_SURFACE_FIELDS(F)                                                            \
        /* The screen's size in pixels; none: no taps. */                                          \
        F(Optional, ScreenSize, screenSize, )                                                      \
        /* True when the pointer (or a touch that began this frame) is over a user-interface */    \
        /* element; none: there is no user-interface event system. */                              \
        F(Optional, std::function<bool()>, isPointerOverUIObject, )
        TW_SERVICE_FIELDS(InputSurface, TW_ENGINE_INPUT_SURFACE_FIELDS)
        // clang-format on
    };
    // The resource provider in use, compared only by identity: when another object is current,
    // the resources loaded through the old one are released instead of reused.
    using ProviderLookup = std::function<std::shared_ptr<const void>()>;

    Engine();
    ~Engine() override;

    // The engine in use, or null.
    static Engine* Instance();

    // ---- story control (the app flow) ----
    // Gives the chapter's choices their ids, resets, keeps the chapter, then calls onReady.
    static void SetChapter(std::shared_ptr<Chapter> chapter, std::function<void()> onReady);
    // Starts or resumes at `id`: a state id when a state has it, else a command id (none: the
    // start of the chapter). onReady comes after the first pass of the state and the jumps that
    // take no time from there, or when their run first gives the frame back (see Jump).
    static void Load(const OptionalId& id, std::function<void()> onReady);
    static void Load(OptionalId stateID, OptionalId commandID, std::function<void()> onReady);
    static void Reset();
    // With a chapter, whether a state or a command has this id; without, whether the current
    // timeline has an event with it.
    static bool HasID(std::string_view id);
    // The live story variables; reading them lets a change made through the result reach the
    // variables listeners at the next frame.
    static StoryVariables& Variables();
    static void ApplySettings(const EngineSettings* settings);
    static bool Enabled();
    // Enables or disables the engine component and tells every module; registrations made
    // while the modules are told are ignored.
    static void SetEnabled(bool enabled);
    static bool Paused();
    static void SetPaused(bool paused);
    // Raised by every SetPaused call, so that code that paused the story can tell whether
    // someone else (a menu) paused or resumed it since.
    static std::uint64_t PauseChanges();
    // True while a batch is being prepared, or while a run of jumps that take no time, which
    // gave the frame back once its share of work was done, waits to go on in the next frame.
    static bool IsPreparing();
    static bool IsPlaying();

    // ---- story flow (modules and the text box) ----
    // To a state (a new batch) or a command of the installed state; none: the first state.
    // While a batch is being prepared only onDone is called. Jumps that take no time follow
    // one another without nesting; one that comes back to where such a run of them has been,
    // with nothing changed, is not made (an error line names the loop), nor one to an id that
    // nothing has, nor one past the run's bound of work (the commands handed to the modules).
    // A run gives the frame back once it has done a frame's share of work and goes on, in the
    // same order and still taking no story time, in the next frame; what waits for it (a
    // load's onReady) is called when it first gives the frame back.
    static void Jump(const OptionalId& id, bool play, std::function<void()> onDone);
    // Asked when the story reaches a jump to another chapter (or to the same one again),
    // before anyone is told: false, with one error line naming the chapters, when the jump
    // would start a chapter again that a chain of such jumps has started from its beginning
    // since, with no story time passing and nothing from the reader, so that they would repeat
    // for ever; the story then stays where it is. The chain goes on across the chapters the
    // app starts from their beginning after an allowed jump.
    static bool MayJumpToChapter(const std::string& chapterId);
    static bool Skip();
    static bool EvaluateCondition(std::string_view condition);
    // Runs the statement once per entry into the installed state for this command.
    static void ExecuteOnce(const std::shared_ptr<Command>& command, std::string_view expression);
    // Replaces "<variable name/>" tags by the variables' values, from the last tag to the first.
    static std::string SubstituteVariables(std::string_view text);
    static void SetTextOptions(bool autoMode, bool stopAutoOnTap, bool keepAutoOffAfterInterrupt);
    // Plays a loose list of commands without a chapter; a following Jump or SetSpan moves to
    // its timeline.
    static void SetCommands(CommandList commands, std::function<void()> onReady);
    static void SetSpan(float startTime, float endTime, bool loop, std::function<void()> onReady);

    // ---- module registry (ModuleRegistry) ----
    // Adds a module: at most one of each exact class T (the first wins unless replace); a
    // negative order puts it at the front, otherwise at the end. Ignored while suspended.
    template <class T>
    static void RegisterModule(T& module, bool replace, std::int32_t order) {
        static_assert(std::is_base_of_v<IModule, T>, "RegisterModule: not an Engine::IModule");
        RegisterModuleOf(static_cast<IModule&>(module), typeid(T), replace, order);
    }
    static void RegisterModuleOf(IModule& module, const std::type_info& type, bool replace, std::int32_t order);
    static void UnregisterModule(IModule& module);
    // The registered modules, in order.
    static std::vector<IModule*> Modules();

    // Read-only state, for hosts and tests.
    const std::shared_ptr<Animator>& CurrentAnimator() const { return animator_; }
    const std::shared_ptr<Animator>& StateAnimator() const { return stateAnimator_; }
    const std::shared_ptr<Chapter>& CurrentChapter() const { return chapter_; }
    const std::shared_ptr<ResourceCache>& Resources() const { return resources_; }
    std::int32_t SettleFrames() const { return settleFrames_; }

protected:
    void Update() override;
    void OnDestroy() override;
    std::unique_ptr<Component> Clone() const override;

private:
    template <class I>
    using Seen = ModuleRegistry::Seen<I>;

    // Where a jump to a state leads, with all that decides what happens there up to the next
    // jump: equal points lead to equal jumps.
    struct StatePoint {
        std::uint64_t chapter = 0;  // chapterSerial_
        std::size_t state = 0;
        bool play = false;
        StoryVariables variables;
        bool operator==(const StatePoint& other) const;
    };
    // The same for a jump within a timeline that was asked for while another one ran.
    struct TimelinePoint {
        std::string id;
        std::size_t section = 0;
        std::int32_t position = 0;
        bool initialPass = false;
        bool playing = false;
        std::size_t executed = 0;  // grows only while one state is installed
        StoryVariables variables;
        bool operator==(const TimelinePoint& other) const;
    };
    using TimelineWatch = RepeatWatch<TimelinePoint, std::string>;
    // A timeline's first pass (its zero-time tick), and what follows it.
    struct FirstPassItem {
        std::shared_ptr<Animator> animator;
        std::function<void()> then;
    };
    // First passes to run one after another, and what follows once all are done: the levels of
    // a nested run of them, kept as a list.
    struct PassLevel {
        std::vector<FirstPassItem> items;
        std::size_t next = 0;
        std::function<void()> then;
    };
    // Held by every jump and by the first passes while they run: the jumps made inside them took
    // no time, and when the last ends, so does the run of such jumps.
    class ChainScope;

    // A new timeline of this engine's story.
    std::shared_ptr<Animator> NewAnimator() const;
    void JumpImpl(OptionalId id, bool play, bool advanceFirst, std::function<void()> onDone);
    void ResetImpl();
    void LoadImpl(OptionalId stateID, OptionalId commandID, std::function<void()> onReady);
    void PrepareCommands(const CommandList& commands, const OptionalId& nextID, std::shared_ptr<Batch> batch);
    void Continue(const std::shared_ptr<Batch>& batch, const std::shared_ptr<const CommandList>& commands,
                  const std::shared_ptr<ResourceCache>& cache, const std::shared_ptr<Animator>& animator,
                  const std::shared_ptr<ResourceCache>& previous);
    // The timeline's zero-time tick, then `then`; inside another first pass both wait until
    // that one (and what it started before) is done, so that jumps that take no time follow one
    // another instead of nesting.
    void FirstPass(std::shared_ptr<Animator> animator, std::function<void()> then);
    // Runs the levels of first passes; once the frame's share of zero-time work is done, the
    // rest waits in parked_ for the next frame.
    void RunPasses(std::vector<PassLevel> levels);
    void Park(std::vector<PassLevel> levels);
    // The run of zero-time jumps is over: its watch and its work start anew.
    void EndRun();
    // A batch of `commands` commands was handed to the modules in the run of zero-time jumps.
    void CountWork(std::size_t commands);
    bool FrameWorkSpent() const;
    // A batch is being prepared or a run waits for the next frame.
    bool Busy() const { return pending_ != nullptr || !parked_.empty(); }
    // Story time passed, or the reader (or a module on its own time) moved the story: no
    // chain of zero-time chapter jumps goes on past here.
    void BreakChapterChain();
    // The story was moved from outside the engine's own passes.
    void MovedFromOutside() {
        if (driving_ == 0) BreakChapterChain();
    }
    bool MayJumpToChapterImpl(const std::string& chapterId);
    void StartChapterChain();
    // Whether the jump to the state at `state` would come back to where an earlier jump of
    // the run of zero-time jumps led; then it logs why and the jump is not made.
    bool StopsZeroTimeLoop(std::size_t state, bool play);
    // The check of the queued jumps of a batch's timeline.
    bool QueuedJumpAllowed(TimelineWatch& watch, const Animator& timeline, const std::string& id, std::size_t made);
    std::string StateName(std::size_t state) const;
    void InstallState(const std::shared_ptr<Animator>& animator);
    void ResetInstall(const std::shared_ptr<Animator>& animator);
    void StopAllModules();
    OptionalId FindStateID(std::string_view commandID) const;
    // The position of the first state with this id in the chapter, if any; from an index
    // made once per chapter, so that a jump costs a lookup, not a scan.
    std::optional<std::size_t> FindStateIndex(std::string_view stateID);
    void IndexChapter();
    bool ProcessInput();
    static void AssignChoiceIDs(Chapter& chapter);
    static bool CompareDict(const StoryVariables& a, const StoryVariables& b);

    // The story this engine runs in, held so that its own passes walk the story's modules.
    ModuleRegistry& Registry();

    std::shared_ptr<StoryContext> context_;
    bool isInstance_ = false;
    std::shared_ptr<Batch> pending_;
    std::shared_ptr<ResourceCache> resources_;
    bool hasProviderRef_ = false;
    std::weak_ptr<const void> providerRef_;
    std::shared_ptr<Animator> animator_;
    std::shared_ptr<Animator> stateAnimator_;
    std::shared_ptr<Chapter> chapter_;
    // Of chapter_ as it was indexed: each state id to its first position.
    const Chapter* indexedChapter_ = nullptr;
    std::size_t indexedStates_ = 0;
    std::unordered_map<std::string, std::size_t> stateIndex_;
    bool playing_ = false;
    std::vector<std::shared_ptr<Command>> executedOrder_;  // keeps the executed records alive
    std::unordered_set<const Command*> executed_;
    ExpressionEvaluator evaluator_;
    StoryVariables variablesSnapshot_;
    bool variablesTouched_ = false;
    std::int32_t settleFrames_ = 0;
    // Raised by every SetChapter, so that a point of one chapter never equals one of another.
    std::uint64_t chapterSerial_ = 0;
    // ChainScopes running, and the state jumps made since the outermost began.
    int chainDepth_ = 0;
    RepeatWatch<StatePoint, std::size_t> stateJumps_;
    // The commands handed to the modules in the run of zero-time jumps, and in this frame
    // (workFrame_) of it.
    std::size_t runWork_ = 0;
    std::size_t frameWork_ = 0;
    std::int64_t workFrame_ = -1;
    // A first pass runs; those started meanwhile wait here.
    bool passing_ = false;
    std::vector<FirstPassItem> deferredPasses_;
    // The rest of a run of zero-time jumps that gave the frame back.
    std::vector<PassLevel> parked_;
    // The engine's own ticks and jumps of its timelines running: a jump asked for meanwhile
    // comes from the story, not from the reader.
    int driving_ = 0;
    // The chapters started from their beginnings one after another by jumps to them, with no
    // story time passing and nothing from the reader since the first started; the chapter the
    // last allowed jump goes to, until it starts; and whether the current chapter still counts.
    std::vector<std::string> chapterChain_;
    std::optional<std::string> chainTarget_;
    bool chapterHeld_ = false;
    // Reused every frame, so that the per-frame step allocates nothing.
    std::vector<Seen<IModule>> frameModules_;
    std::vector<Seen<IInputHandler>> frameHandlers_;
};

}  // namespace Taleweave::Player
