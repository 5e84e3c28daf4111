#pragma once
// Test fixtures for the story engine: recording fake modules, a fake resource loader that
// answers at once or later, chapter builders and a world with an engine driven frame by frame.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "player/engine/chapter.h"
#include "player/engine/command_types.h"
#include "player/engine/commands/audio.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/ui.h"
#include "player/engine/engine.h"
#include "player/engine/general.h"
#include "player/engine/story_context.h"
#include "player/engine/testing/chapter_builders.h"

namespace Taleweave::Player::Testing {

// Everything the fakes saw, in order.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    int Count(const std::string& line) const;
    // Lines from `from` on that start with `prefix`.
    std::vector<std::string> Matching(const std::string& prefix, std::size_t from = 0) const;
    void Clear() { lines.clear(); }
};

Journal& Loads();  // "load:<key>" and "release:<key>" of the fake loaders

struct Asset {
    std::string name;
};

// Loads at once, or, while deferred, when the test delivers the completion.
class TestLoader : public TypedAssetLoader<Asset> {
public:
    static bool deferred;
    static std::vector<std::function<void()>>& Pending();
    static void DeliverAll();

    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
    void Release() override;

private:
    std::string key_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A module that shows Text records as "show:<text>" events, waits at WaitInput records for a
// tap that jumps to their next id, requests a TestLoader resource for every PlaySFX name and
// fetches it at the batch start, and records every call into its journal as "<name>.<call>".
class FakeModule : public Platform::Component,
                   public Engine::IModule,
                   public Engine::IStoppable,
                   public Engine::ISettingsListener,
                   public Engine::IVariablesListener,
                   public Engine::IInputHandler {
public:
    FakeModule(std::string name, Journal* journal, std::int32_t order)
        : name_(std::move(name)), journal_(journal), order_(order) {}

    void SetEnabled(bool enabled) override;
    void PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) override;
    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) override;
    void BeginBatch(Animator& animator, const Engine::CommandList& commands, IResourceSource& resources) override;
    void UpdateModule(Animator& animator, float deltaTime) override;
    void StopAll() override;
    void ApplySettings(const EngineSettings& settings) override;
    void OnVariablesChanged(StoryVariables& variables) override;
    bool IsBlockingInput() override { return blocking; }
    bool OnInput(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override;

    bool handlesCommands = true;
    bool blocking = false;
    bool consumeTaps = false;  // every tap is consumed
    bool throwInPrepare = false;
    bool throwInApply = false;
    bool throwInBeginBatch = false;
    std::int32_t retention = 0;  // a SetRetention limit for TestLoader when nonzero
    OptionalId waiting;          // the next id of the WaitInput reached
    bool waitingSet = false;
    std::vector<float> deltas;  // what UpdateModule received
    // Run at the end of the per-frame step and of PrepareResources, to act on other modules.
    std::function<void()> onUpdate;
    std::function<void()> onPrepare;
    std::vector<std::string> fetched;

protected:
    void OnEnable() override { Register(); }
    void OnDisable() override { Engine::UnregisterModule(*this); }
    virtual void Register() = 0;

    std::string name_;
    Journal* journal_;
    std::int32_t order_;
};

// Each instantiation is a module class of its own, so that several can be registered.
template <int N>
class FakeOf final : public Platform::Cloneable<FakeOf<N>, FakeModule> {
public:
    using Platform::Cloneable<FakeOf<N>, FakeModule>::Cloneable;

protected:
    void Register() override { Engine::RegisterModule<FakeOf<N>>(*this, false, this->order_); }
};
using ModuleA = FakeOf<1>;
using ModuleB = FakeOf<2>;

// ---- chapter builders (Cmd, State and MakeChapter: chapter_builders.h) ----
std::shared_ptr<Commands::UI::Text> Show(std::string id, float time, std::string text);
std::shared_ptr<Commands::UI::WaitInput> Wait(std::string id, float time, OptionalId next);
std::shared_ptr<Commands::Jump> JumpCmd(std::string id, float time, OptionalId next);
std::shared_ptr<Commands::Expression> ExprCmd(std::string id, float time, std::string expression);
std::shared_ptr<Commands::Condition> CondCmd(std::string id, float time, std::string condition, OptionalId next,
                                             OptionalId otherwise);
std::shared_ptr<Commands::Audio::PlaySFX> Sfx(std::string id, float time, std::string name);

// A world with an engine, a General module and module A, driven frame by frame.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of `seconds`; with tap, the primary button goes down at (x, y) this frame.
    void Frame(float seconds = 0.1f);
    void Tap(float x = 10.0f, float y = 10.0f, float seconds = 0.1f);
    // The "show:" lines of the journal from `from` on.
    std::vector<std::string> Shown(std::size_t from = 0) const { return journal_.Matching("show:", from); }
    // The error lines of the world's log, one a line.
    std::string ErrorLines() const;

    // First, so that each test runs in a story context of its own that outlives the world.
    StoryContext::Scope story_;
    Journal journal_;
    std::shared_ptr<Platform::CaptureSink> logged_ = std::make_shared<Platform::CaptureSink>();  // the world's log
    std::unique_ptr<Platform::World> world_;
    Engine* engine_ = nullptr;
    General* general_ = nullptr;
    ModuleA* moduleA_ = nullptr;
    bool overUi_ = false;
};

}  // namespace Taleweave::Player::Testing
