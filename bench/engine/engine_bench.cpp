// Frames per second of the story engine alone, the cost of preparing one batch, and the cost of
// a round of a counted loop of jumps that take no time.
//
// The chapter has 1,000 states of 20 commands: 19 lines spread over the first second, each
// handled by one of 8 modules (an event and a 0.2 s lerp), and a jump to the next state at 1 s
// (the last state jumps back to the first). Frames are 1/60 s, so a state lasts about a
// second of frames and every state change prepares and installs a new batch.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"
#include "player/engine/chapter.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/ui.h"
#include "player/engine/engine.h"
#include "player/engine/general.h"
#include "player/engine/story_context.h"

namespace {

using namespace Taleweave;
using namespace Taleweave::Player;

constexpr int kStates = 1000;
constexpr int kCommandsPerState = 20;
constexpr int kModules = 8;

// Handles the lines whose speaker is its own number.
template <int N>
class LineModule final : public Platform::Cloneable<LineModule<N>>, public Engine::IModule {
public:
    void SetEnabled(bool) override {}
    void PrepareResources(const Engine::CommandList&, IResourcePreloader&) override {}
    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource&) override {
        auto* text = dynamic_cast<Commands::UI::Text*>(command.get());
        if (!text || text->speaker != speaker_) return false;
        animator.AddEvent(text->id, text->startTime, [this](float) { ++shown; });
        animator.AddLerp(text->id, text->startTime, 0.2f, [this](float k) { progress = k; });
        return true;
    }
    void BeginBatch(Animator&, const Engine::CommandList&, IResourceSource&) override { shown = 0; }
    void UpdateModule(Animator&, float) override {}

    int shown = 0;
    float progress = 0.0f;

protected:
    void OnEnable() override { Engine::RegisterModule<LineModule<N>>(*this, false, 0); }
    void OnDisable() override { Engine::UnregisterModule(*this); }

private:
    std::string speaker_ = std::to_string(N);
};

std::shared_ptr<Chapter> BigChapter() {
    auto chapter = std::make_shared<Chapter>();
    chapter->id = "bench";
    for (int s = 0; s < kStates; ++s) {
        Chapter::CommandState state;
        state.id = "s" + std::to_string(s);
        for (int c = 0; c < kCommandsPerState - 1; ++c) {
            auto text = std::make_shared<Commands::UI::Text>();
            text->id = state.id + "_" + std::to_string(c);
            text->startTime = 0.05f * static_cast<float>(c);
            text->speaker = std::to_string(c % kModules);
            text->text = "line";
            state.commands.push_back(std::move(text));
        }
        auto jump = std::make_shared<Commands::Jump>();
        jump->id = state.id + "_jump";
        jump->startTime = 1.0f;
        jump->nextID = "s" + std::to_string((s + 1) % kStates);
        state.commands.push_back(std::move(jump));
        chapter->states.push_back(std::move(state));
    }
    return chapter;
}

struct Scene {
    // The story the engine and its modules register in, made before the world and gone after it.
    StoryContext::Scope story;

    Scene() {
        world = std::make_unique<Platform::World>();
        world->CreateObject("engine").AddComponent<Engine>();
        world->CreateObject("general").AddComponent<General>();
        auto& modules = world->CreateObject("modules");
        modules.AddComponent<LineModule<0>>();
        modules.AddComponent<LineModule<1>>();
        modules.AddComponent<LineModule<2>>();
        modules.AddComponent<LineModule<3>>();
        modules.AddComponent<LineModule<4>>();
        modules.AddComponent<LineModule<5>>();
        modules.AddComponent<LineModule<6>>();
        modules.AddComponent<LineModule<7>>();
        Engine::SetChapter(BigChapter(), nullptr);
        Engine::Load(std::nullopt, nullptr);
    }
    std::unique_ptr<Platform::World> world;
};

void BM_EngineFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.world->Tick(1.0f / 60.0f);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineFrame);

void BM_PrepareBatch(benchmark::State& state) {
    Scene scene;
    int next = 0;
    for (auto _ : state) {
        Engine::Jump("s" + std::to_string(next), true, nullptr);
        next = (next + 1) % kStates;
    }
}
BENCHMARK(BM_PrepareBatch);

// The engine, the General module and one module of class M in `world`.
template <class M>
void Populate(Platform::World& world) {
    world.CreateObject("engine").AddComponent<Engine>();
    world.CreateObject("general").AddComponent<General>();
    world.CreateObject("module").AddComponent<M>();
}

// A jump to the last state of a chapter of n small states: finding the state is a lookup, so
// the time stays flat from 200 to 20,000 states.
void BM_JumpToLastState(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const StoryContext::Scope story;
    Platform::World world;
    Populate<LineModule<0>>(world);
    auto chapter = std::make_shared<Chapter>();
    chapter->id = "jumps";
    for (int s = 0; s < n; ++s) {
        Chapter::CommandState st;
        st.id = "state-with-a-long-shared-prefix-" + std::to_string(s);
        auto text = std::make_shared<Commands::UI::Text>();
        text->id = st.id + "_line";
        text->speaker = "0";
        text->text = "line";
        st.commands.push_back(std::move(text));
        chapter->states.push_back(std::move(st));
    }
    const std::string last = chapter->states.back().id;
    const std::string nextToLast = chapter->states[chapter->states.size() - 2].id;
    Engine::SetChapter(chapter, nullptr);
    Engine::Load(std::nullopt, nullptr);
    bool flip = false;
    for (auto _ : state) {
        Engine::Jump(flip ? last : nextToLast, true, nullptr);
        flip = !flip;
    }
    state.counters["states"] = n;
}
BENCHMARK(BM_JumpToLastState)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Builds what a scene builds when its state starts: each batch destroys the objects the last
// one made and makes as many again, each running a routine, as the scene's objects and their
// nodes do.
class ChurnModule final : public Platform::Cloneable<ChurnModule>, public Engine::IModule {
public:
    void SetEnabled(bool) override {}
    void PrepareResources(const Engine::CommandList&, IResourcePreloader&) override {}
    bool Apply(Animator&, const std::shared_ptr<Command>&, IResourceSource&) override { return false; }
    void BeginBatch(Animator&, const Engine::CommandList&, IResourceSource&) override {
        for (Platform::Object* made : made_) GetWorld().Destroy(made);
        made_.clear();
        for (int i = 0; i < kMadePerBatch; ++i) {
            Platform::Object& object = GetWorld().CreateObject("made", &GetObject());
            made_.push_back(&object);
            object.AddComponent<Holder>().StartRoutine(Hold());
        }
    }
    void UpdateModule(Animator&, float) override {}

    static constexpr int kMadePerBatch = 8;

protected:
    void OnEnable() override { Engine::RegisterModule<ChurnModule>(*this, false, 0); }
    void OnDisable() override { Engine::UnregisterModule(*this); }

private:
    class Holder final : public Platform::Cloneable<Holder> {};
    static Platform::Routine Hold() {
        while (true) co_await Platform::NextFrame();
    }
    std::vector<Platform::Object*> made_;
};

// A counted loop of n rounds that take no time, through a state whose every start destroys and
// makes objects with routines: the loop runs over as many frames as its work needs, and a round
// costs the same however many came before it in the frame, so the rounds per second stay flat
// from 1,000 to 10,000 rounds.
void BM_ZeroTimeRounds(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const StoryContext::Scope story;
    Platform::World world;
    Populate<ChurnModule>(world);
    auto chapter = std::make_shared<Chapter>();
    chapter->id = "rounds";
    Chapter::CommandState count;
    count.id = "count";
    auto add = std::make_shared<Commands::Expression>();
    add->id = "add";
    add->expression = "n = n + 1";
    count.commands.push_back(add);
    auto again = std::make_shared<Commands::Condition>();
    again->id = "again";
    again->condition = "n < " + std::to_string(n);
    again->nextID = "count";
    again->elseID = "done";
    count.commands.push_back(again);
    chapter->states.push_back(std::move(count));
    Chapter::CommandState done;
    done.id = "done";
    chapter->states.push_back(std::move(done));
    for (auto _ : state) {
        Engine::SetChapter(chapter, nullptr);
        Engine::Load(std::nullopt, nullptr);
        while (Engine::IsPreparing()) world.Tick(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["rounds"] = n;
}
BENCHMARK(BM_ZeroTimeRounds)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
