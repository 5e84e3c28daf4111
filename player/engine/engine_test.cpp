#include "player/engine/engine.h"

#include <gtest/gtest.h>

#include <map>

#include "player/engine/commands/ui.h"
#include "player/engine/story_context.h"
#include "player/engine/testing/engine_fixture.h"
#include "player/engine/testing/every_command.h"

namespace Taleweave::Player::Testing {
namespace {

using Lines = std::vector<std::string>;

std::shared_ptr<Chapter> TwoStates() {
    return MakeChapter("c1",
                       {State("s1", {Show("t1", 0.0f, "hello"), Show("t2", 0.5f, "later"), Wait("w1", 1.0f, "s2")}),
                        State("s2", {Show("t3", 0.0f, "second")})});
}

TEST_F(EngineTest, StartingAStateRunsBeginBatchTwiceThenSettles) {
    bool ready = false;
    Engine::SetChapter(TwoStates(), [&] { ready = true; });
    EXPECT_TRUE(ready);
    // The reset batch: every module stopped, asked with no commands, started once.
    EXPECT_EQ(journal_.lines, (Lines{"A.stop", "A.prepare(0)", "A.begin(0)"}));
    EXPECT_FALSE(Engine::IsPlaying());

    journal_.Clear();
    bool loaded = false;
    Engine::Load(std::nullopt, [&] { loaded = true; });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(journal_.lines, (Lines{"A.stop", "A.prepare(3)", "A.begin(3)", "A.begin(3)", "show:hello"}));
    EXPECT_TRUE(Engine::IsPlaying());

    // Two frames with a zero step, whatever time passed.
    Frame(2.0f);
    Frame(2.0f);
    EXPECT_EQ(moduleA_->deltas, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(Shown(), (Lines{"show:hello"}));
    for (int i = 0; i < 5; ++i) Frame(0.1f);  // 495 ticks
    EXPECT_EQ(Shown(), (Lines{"show:hello"}));
    Frame(0.1f);  // 594: the event at 499
    EXPECT_EQ(Shown(), (Lines{"show:hello", "show:later"}));
    EXPECT_FLOAT_EQ(moduleA_->deltas.back(), 0.1f);
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(journal_.Count("wait:w1"), 1);

    // The tap goes to the module, which jumps to the next state: installed in the same frame.
    journal_.Clear();
    Tap();
    EXPECT_EQ(journal_.lines, (Lines{"A.tap(10,10)", "A.prepare(1)", "A.begin(1)", "A.begin(1)", "show:second"}));
}

TEST_F(EngineTest, LoadByStateAndByCommandId) {
    auto chapter = [] {
        return MakeChapter("c1", {State("s1", {Show("a", 0.0f, "A"), Wait("w1", 1.0f, "s2")}),
                                  State("s2", {Show("b", 0.0f, "B"), Show("s1", 0.3f, "named like s1"),
                                               Wait("w2", 0.5f, "c3"), Show("c3", 0.8f, "C3"), Show("d", 0.9f, "D")})});
    };
    struct Case {
        const char* name;
        OptionalId stateID;
        OptionalId commandID;
        bool singleId;  // Load(id) with the command id as the only argument
        Lines shown;
    };
    const std::vector<Case> cases = {
        {"command id: its state, then the command",
         std::nullopt,
         "c3",
         true,
         {"show:B", "show:named like s1", "show:C3"}},
        {"an id of a state and a command is the state", std::nullopt, "s1", true, {"show:A"}},
        {"unknown id: nothing", std::nullopt, "nope", true, {}},
        {"command outside the given state: the state's start", "s1", "b", false, {"show:A"}},
        // The command lies in the section the state starts in: a playing jump there changes
        // nothing, and the state plays from its start.
        {"state and command in its first section", "s2", "w2", false, {"show:B"}},
        {"start", std::nullopt, std::nullopt, true, {"show:A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::SetChapter(chapter(), nullptr);
        journal_.Clear();
        int ready = 0;
        if (c.singleId) {
            Engine::Load(c.commandID, [&] { ++ready; });
        } else {
            Engine::Load(c.stateID, c.commandID, [&] { ++ready; });
        }
        EXPECT_EQ(ready, 1);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(journal_.Count("A.stop"), 1);
    }
}

TEST_F(EngineTest, LoadingACommandIdPlaysFromThatCommand) {
    Engine::SetChapter(MakeChapter("c1", {State("s1", {Show("a", 0.0f, "A"), Wait("w1", 0.5f, "b"),
                                                       Show("b", 1.0f, "B"), Show("c", 1.5f, "C")})}),
                       nullptr);
    Engine::Load("b", nullptr);
    EXPECT_EQ(Shown(), (Lines{"show:A", "show:B"}));
    EXPECT_EQ(engine_->CurrentAnimator()->Position(), Animator::SecondsToTicks(1.0f));
    Frame();
    Frame();
    for (int i = 0; i < 6; ++i) Frame(0.1f);
    EXPECT_EQ(Shown(), (Lines{"show:A", "show:B", "show:C"}));
}

TEST_F(EngineTest, ConditionsBranchOnTheVariablesWhenTheyFire) {
    for (const auto& [start, expected] : {std::pair<std::string, std::string>{"1", "show:YES"}, {"5", "show:NO"}}) {
        Engine::SetChapter(
            MakeChapter("c1", {State("s1", {ExprCmd("e1", 0.0f, "x++"), CondCmd("c", 0.1f, "x == 2", "yes", "no")}),
                               State("yes", {Show("y", 0.0f, "YES")}), State("no", {Show("n", 0.0f, "NO")})}),
            nullptr);
        Engine::Variables().insert_or_assign("x", start);
        journal_.Clear();
        Engine::Load(std::nullopt, nullptr);
        for (int i = 0; i < 4; ++i) Frame(0.1f);
        EXPECT_EQ(Shown(), (Lines{expected})) << start;
    }
}

TEST_F(EngineTest, ExpressionsRunOncePerEntryIntoTheirState) {
    Engine::SetChapter(
        MakeChapter("c1", {State("s1", {ExprCmd("e1", 0.0f, "x++"), ExprCmd("e2", 0.0f, "x++"), Wait("w1", 0.1f, "t2"),
                                        Show("t2", 0.2f, "T2"), Wait("w2", 0.5f, "e1")})}),
        nullptr);
    Engine::Load(std::nullopt, nullptr);
    EXPECT_EQ(Engine::Variables().at("x"), "2");  // two commands with the same text: both run
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    ASSERT_EQ(journal_.Count("wait:w1"), 1);
    Tap();  // forward to t2
    for (int i = 0; i < 6; ++i) Frame(0.1f);
    ASSERT_EQ(journal_.Count("wait:w2"), 1);
    Tap();  // back to e1: its section is replayed, its expressions do not run again
    EXPECT_EQ(Engine::Variables().at("x"), "2");
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    EXPECT_EQ(journal_.Count("wait:w1"), 2);
    EXPECT_EQ(Engine::Variables().at("x"), "2");
    Engine::Jump("s1", true, nullptr);  // a new entry into the state
    EXPECT_EQ(Engine::Variables().at("x"), "4");
}

TEST_F(EngineTest, ResetStopsClearsAndKeepsRetainedResources) {
    moduleA_->retention = 1;
    Engine::SetChapter(MakeChapter("c1", {State("s1", {Sfx("p", 0.0f, "voice"), Wait("w", 1.0f, std::nullopt)})}),
                       nullptr);
    Engine::Variables().insert_or_assign("x", "1");
    Engine::Load(std::nullopt, nullptr);
    EXPECT_EQ(Loads().Count("load:voice"), 1);
    EXPECT_EQ(moduleA_->fetched, (Lines{"voice", "voice"}));
    journal_.Clear();
    Engine::Reset();
    EXPECT_EQ(journal_.lines, (Lines{"A.stop", "A.prepare(0)", "A.begin(0)"}));
    EXPECT_TRUE(Engine::Variables().empty());
    EXPECT_FALSE(Engine::IsPlaying());
    EXPECT_EQ(engine_->CurrentChapter(), nullptr);
    EXPECT_EQ(engine_->StateAnimator(), nullptr);
    EXPECT_EQ(Loads().Count("release:voice"), 0);
    ASSERT_TRUE(engine_->Resources());
    EXPECT_TRUE(engine_->Resources()->Contains("voice"));
    // Played again: the resource is reused, not loaded twice.
    Engine::SetChapter(MakeChapter("c1", {State("s1", {Sfx("p", 0.0f, "voice")})}), nullptr);
    Engine::Load(std::nullopt, nullptr);
    EXPECT_EQ(Loads().Count("load:voice"), 1);
    // Without an id, a jump after a reset only clears the current timeline.
    Engine::Reset();
    int done = 0;
    Engine::Jump("p", true, [&] { ++done; });
    EXPECT_EQ(done, 1);
}

TEST_F(EngineTest, PauseStopsTimeButNotTheModules) {
    Engine::SetChapter(TwoStates(), nullptr);
    Engine::Load(std::nullopt, nullptr);
    Frame();
    Frame();
    Engine::SetPaused(true);
    EXPECT_TRUE(Engine::Paused());
    EXPECT_FALSE(Engine::IsPlaying());
    const std::int32_t at = engine_->CurrentAnimator()->Position();
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(engine_->CurrentAnimator()->Position(), at);
    EXPECT_EQ(Shown(), (Lines{"show:hello"}));
    EXPECT_FLOAT_EQ(moduleA_->deltas.back(), 0.1f);
    EXPECT_FALSE(Engine::Skip());
    Engine::SetPaused(false);
    EXPECT_TRUE(Engine::Skip());  // on to the timeline's next stop
    EXPECT_EQ(Shown(), (Lines{"show:hello", "show:later"}));
    EXPECT_EQ(journal_.Count("wait:w1"), 1);
}

TEST_F(EngineTest, TapsReachHandlersInOrderUnlessBlocked) {
    auto& b = world_->CreateObject("moduleB").AddComponent<ModuleB>("B", &journal_, -100);
    Engine::SetChapter(TwoStates(), nullptr);
    Engine::Load(std::nullopt, nullptr);
    journal_.Clear();
    Tap(10.7f, 20.9f);
    EXPECT_EQ(journal_.Matching("A.tap").size() + journal_.Matching("B.tap").size(), 2u);
    EXPECT_EQ(journal_.lines.at(0), "B.tap(10,20)");  // front module first, position truncated
    b.consumeTaps = true;
    journal_.Clear();
    Tap();
    EXPECT_EQ(journal_.Matching("B.tap").size(), 1u);
    EXPECT_TRUE(journal_.Matching("A.tap").empty());
    b.consumeTaps = false;

    struct Case {
        const char* name;
        bool blocking;
        bool overUI;
        float x;
        float y;
    };
    for (const Case& c :
         {Case{"blocking handler", true, false, 10, 10}, Case{"over the user interface", false, true, 10, 10},
          Case{"outside the screen", false, false, 100, 10}, Case{"below the screen", false, false, 10, -1}}) {
        SCOPED_TRACE(c.name);
        moduleA_->blocking = c.blocking;
        overUi_ = c.overUI;
        journal_.Clear();
        Tap(c.x, c.y);
        EXPECT_TRUE(journal_.Matching("A.tap").empty());
        EXPECT_TRUE(journal_.Matching("B.tap").empty());
    }
}

TEST_F(EngineTest, RegistryOrderUniquenessAndSuspension) {
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{general_, moduleA_}));
    auto& b = world_->CreateObject("moduleB").AddComponent<ModuleB>("B", &journal_, -100);
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{&b, general_, moduleA_}));
    // A second module of the same class: the first stays, unless replaced.
    auto& a2 = world_->CreateObject("moduleA2").AddComponent<ModuleA>("A2", &journal_, -5);
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{&b, general_, moduleA_}));
    Engine::RegisterModule<ModuleA>(a2, true, -5);
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{&a2, &b, general_}));
    Engine::RegisterModule<ModuleA>(*moduleA_, true, 0);
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{&b, general_, moduleA_}));

    // Disabling the engine: modules switch their objects off, the list stays.
    journal_.Clear();
    Engine::SetEnabled(false);
    EXPECT_FALSE(Engine::Enabled());
    EXPECT_EQ(journal_.lines, (Lines{"B.enabled(0)", "A.enabled(0)"}));
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{&b, general_, moduleA_}));
    EXPECT_FALSE(general_->GetObject().ActiveSelf());
    const std::size_t updates = moduleA_->deltas.size();
    Frame();
    EXPECT_EQ(moduleA_->deltas.size(), updates);  // no per-frame step
    Engine::SetEnabled(true);
    EXPECT_TRUE(Engine::Enabled());
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{&b, general_, moduleA_}));
    Frame();
    EXPECT_EQ(moduleA_->deltas.size(), updates + 1);

    // A module destroyed while the engine is disabled cannot unregister; it is dropped.
    Engine::SetEnabled(false);
    world_->Destroy(&b.GetObject());
    Frame();
    Engine::SetEnabled(true);
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{general_, moduleA_}));
    // Disabled again by its own object, a module unregisters.
    moduleA_->GetObject().SetActive(false);
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{general_}));
}

// A module that is no component, owned by the test, so that it can be deleted outright.
class LooseModule final : public Engine::IModule {
public:
    explicit LooseModule(int* updates) : updates_(updates) { Engine::RegisterModule<LooseModule>(*this, false, 0); }
    ~LooseModule() override { Engine::UnregisterModule(*this); }
    void SetEnabled(bool) override {}
    void PrepareResources(const Engine::CommandList&, IResourcePreloader&) override { ++*updates_; }
    bool Apply(Animator&, const std::shared_ptr<Command>&, IResourceSource&) override { return false; }
    void BeginBatch(Animator&, const Engine::CommandList&, IResourceSource&) override {}
    void UpdateModule(Animator&, float) override { ++*updates_; }

private:
    int* updates_;
};

TEST_F(EngineTest, ModulesRemovedDuringAPassAreNotCalled) {
    // Order: B (-100), general, A (0), then the loose module last.
    auto& b = world_->CreateObject("moduleB").AddComponent<ModuleB>("B", &journal_, -100);
    int looseCalls = 0;
    auto loose = std::make_unique<LooseModule>(&looseCalls);
    Frame();
    ASSERT_EQ(looseCalls, 1);
    const std::size_t bUpdates = b.deltas.size();

    // B deletes the loose module outright during the step: it is skipped, not called.
    b.onUpdate = [&] { loose.reset(); };
    Frame();
    EXPECT_EQ(looseCalls, 1);
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{&b, general_, moduleA_}));

    // B switches A's object off: A is not stepped in that frame.
    const std::size_t aUpdates = moduleA_->deltas.size();
    b.onUpdate = [&] { moduleA_->GetObject().SetActive(false); };
    Frame();
    EXPECT_EQ(moduleA_->deltas.size(), aUpdates);
    moduleA_->GetObject().SetActive(true);
    b.onUpdate = nullptr;
    Frame();
    EXPECT_EQ(moduleA_->deltas.size(), aUpdates + 1);

    // B destroys A's object (freed at the end of the frame): A is not stepped again.
    int aSteps = 0;
    moduleA_->onUpdate = [&] { ++aSteps; };
    b.onUpdate = [&] { world_->Destroy(&moduleA_->GetObject()); };
    Frame();
    moduleA_ = nullptr;
    EXPECT_EQ(aSteps, 0);
    EXPECT_EQ(b.deltas.size(), bUpdates + 4);

    // A module deleted while a batch is prepared gets no more calls in that pass.
    b.onUpdate = nullptr;
    int laterCalls = 0;
    loose = std::make_unique<LooseModule>(&laterCalls);
    b.onPrepare = [&] { loose.reset(); };
    bool ready = false;
    Engine::SetChapter(TwoStates(), [&] { ready = true; });
    Engine::Load(OptionalId("s1"), nullptr);
    Frame();
    EXPECT_TRUE(ready);
    EXPECT_EQ(laterCalls, 0);
    // A module that destroys itself in its own step is fine, and is gone next frame.
    b.onPrepare = nullptr;
    b.onUpdate = [&] { world_->Destroy(&b.GetObject()); };
    Frame();
    Frame();
    EXPECT_EQ(Engine::Modules(), (std::vector<Engine::IModule*>{general_}));
}

TEST_F(EngineTest, VariablesListenersHearOfChangesOnce) {
    Engine::SetChapter(TwoStates(), nullptr);
    Engine::Load(std::nullopt, nullptr);
    Frame();
    journal_.Clear();
    (void)Engine::Variables();
    Frame();
    EXPECT_TRUE(journal_.Matching("A.vars").empty());
    Engine::Variables().insert_or_assign("k", "v");
    Frame();
    Frame();
    EXPECT_EQ(journal_.Matching("A.vars"), (Lines{"A.vars(1)"}));
    Engine::Variables().insert_or_assign("k", "v");  // the same value: no change
    Frame();
    EXPECT_EQ(journal_.Matching("A.vars").size(), 1u);
}

TEST_F(EngineTest, SettingsGoToListeners) {
    EngineSettings settings;
    settings.mainVolume = 0.25f;
    Engine::ApplySettings(&settings);
    Engine::ApplySettings(nullptr);
    EXPECT_EQ(journal_.Matching("A.settings"), (Lines{"A.settings(0.250000)"}));
}

TEST_F(EngineTest, PreparationRefusesJumpsAndResetCancelsIt) {
    TestLoader::deferred = true;
    Engine::SetChapter(MakeChapter("c1", {State("s1", {Sfx("p", 0.0f, "sfx"), Show("a", 0.0f, "A")}),
                                          State("s2", {Sfx("q", 0.0f, "other"), Show("b", 0.0f, "B")})}),
                       nullptr);
    int ready = 0;
    Engine::Load(std::nullopt, [&] { ++ready; });
    EXPECT_TRUE(Engine::IsPreparing());
    EXPECT_FALSE(Engine::IsPlaying());
    EXPECT_EQ(ready, 0);
    int refused = 0;
    Engine::Jump("s2", true, [&] { ++refused; });
    Engine::Load("s2", [&] { ++refused; });
    Engine::SetCommands({}, [&] { ++refused; });
    Engine::SetSpan(0.0f, 1.0f, false, [&] { ++refused; });
    EXPECT_EQ(refused, 4);
    EXPECT_TRUE(Shown().empty());
    TestLoader::DeliverAll();
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(Engine::IsPreparing());
    EXPECT_EQ(Shown(), (Lines{"show:A"}));

    // A state jump clears the running timeline at once; the reset cancels its preparation.
    Engine::Jump("s2", true, nullptr);
    EXPECT_TRUE(Engine::IsPreparing());
    EXPECT_EQ(engine_->CurrentAnimator()->SectionAt(0).events.size(), 0u);
    Engine::Reset();
    EXPECT_FALSE(Engine::IsPreparing());
    const auto afterReset = engine_->CurrentAnimator();
    TestLoader::DeliverAll();  // the cancelled batch completes: it only releases its resources
    EXPECT_EQ(Loads().Count("release:other"), 1);
    EXPECT_EQ(engine_->CurrentAnimator(), afterReset);
    EXPECT_EQ(Shown(), (Lines{"show:A"}));
    Frame();
    EXPECT_EQ(Shown(), (Lines{"show:A"}));
}

TEST_F(EngineTest, AnotherResourceProviderReleasesWhatTheOldOneLoaded) {
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    std::shared_ptr<const void> current = first;
    StoryContext::Current().providerLookup = [&] { return current; };
    auto chapter = [] {
        return MakeChapter("c1", {State("s1", {Sfx("p", 0.0f, "a")}), State("s2", {Sfx("q", 0.0f, "a")})});
    };
    Engine::SetChapter(chapter(), nullptr);
    Engine::Load(std::nullopt, nullptr);
    Engine::Jump("s2", true, nullptr);  // the same provider: taken over
    EXPECT_EQ(Loads().lines, (Lines{"load:a"}));
    current = second;
    Engine::Jump("s1", true, nullptr);
    EXPECT_EQ(Loads().lines, (Lines{"load:a", "release:a", "load:a"}));
}

// Module B, asked before A, throwing from each call of a batch.
void AddFailingModule(Platform::World& world, Journal& journal) {
    auto& b = world.CreateObject("moduleB").AddComponent<ModuleB>("B", &journal, -100);
    b.throwInPrepare = true;
    b.throwInApply = true;
    b.throwInBeginBatch = true;
}

TEST_F(EngineTest, ModuleExceptionsAreCaughtOneCallAtATime) {
    AddFailingModule(*world_, journal_);
    Engine::SetChapter(TwoStates(), nullptr);
    journal_.Clear();
    Engine::Load(std::nullopt, nullptr);
    EXPECT_EQ(journal_.lines, (Lines{"B.stop", "A.stop", "B.prepare(3)", "A.prepare(3)", "B.begin(3)", "A.begin(3)",
                                     "B.begin(3)", "A.begin(3)", "show:hello"}));
}

TEST_F(EngineTest, AModuleThatThrowsIsNamedInOneWarningPerFailedCall) {
    AddFailingModule(*world_, journal_);
    Engine::SetChapter(TwoStates(), nullptr);
    logged_->Clear();
    Engine::Load(std::nullopt, nullptr);
    ASSERT_EQ(Shown(), (Lines{"show:hello"}));  // the failures stopped nothing

    const std::string bFailed = "Engine: module Taleweave::Player::Testing::FakeOf<2> failed in ";
    using Platform::LogLevel;
    EXPECT_EQ(logged_->Count(LogLevel::Warning, bFailed + "PrepareResources (prepare failed)"), 1u);
    EXPECT_EQ(logged_->Count(LogLevel::Warning, bFailed + "BeginBatch (begin failed)"), 2u);  // a state begins twice
    for (const char* id : {"t1", "t2", "w1"}) {
        EXPECT_EQ(logged_->Count(LogLevel::Warning, bFailed + "Apply (apply failed); the command \"" + id +
                                                        "\" counts as not accepted by it"),
                  1u)
            << id;
    }
    EXPECT_EQ(logged_->Count(LogLevel::Warning, "Engine: module"), 6u);  // module A, which did not throw, is not named
    EXPECT_EQ(logged_->Count("FakeOf<1>"), 0u);
}

TEST_F(EngineTest, CommandsNoModuleTakesStayJumpTargets) {
    auto missing = Cmd<MissingCommand>("m", 0.5f);
    Engine::SetChapter(
        MakeChapter("c1", {State("s1", {Show("a", 0.0f, "A"), Wait("w", 0.2f, "m"), missing, Show("b", 0.6f, "B")})}),
        nullptr);
    EXPECT_TRUE(Engine::HasID("m"));
    Engine::Load("m", nullptr);
    EXPECT_EQ(engine_->CurrentAnimator()->Position(), Animator::SecondsToTicks(0.5f));
    EXPECT_TRUE(engine_->CurrentAnimator()->HasEvent("m"));
    Frame();
    Frame();
    Frame(0.2f);
    EXPECT_EQ(Shown(), (Lines{"show:A", "show:B"}));
}

TEST_F(EngineTest, ChoicesGetIdsFromTheirChapter) {
    auto choice = [](const char* id, const char* purchase) {
        auto c = Cmd<Commands::UI::Choice>(id, 0.0f);
        if (purchase) c->SetPurchaseID(purchase);
        return c;
    };
    auto premium = Cmd<Commands::UI::PremiumChoice>("p", 0.0f);
    auto c1 = choice("c1", nullptr), c2 = choice("c2", ""), c3 = choice("c3", "bought"), c4 = choice("c4", nullptr);
    Engine::SetChapter(MakeChapter("ch", {State("s1", {Show("t", 0.0f, "T")}), State("s2", {c1, c3, c2}),
                                          State("s3", {premium}), State("s4", {c4})}),
                       nullptr);
    EXPECT_EQ(c1->PurchaseId(), "choice_ch_0_0");
    EXPECT_EQ(c2->PurchaseId(), "choice_ch_0_1");
    EXPECT_EQ(c3->PurchaseId(), "bought");
    EXPECT_EQ(premium->PurchaseId(), "choice_ch_1_0");
    EXPECT_EQ(c4->PurchaseId(), "choice_ch_2_0");
}

TEST_F(EngineTest, HasIdWithAndWithoutAChapter) {
    Engine::SetChapter(TwoStates(), nullptr);
    for (const char* id : {"s1", "s2", "t1", "w1", "t3"}) EXPECT_TRUE(Engine::HasID(id)) << id;
    for (const char* id : {"", "x", "S1"}) EXPECT_FALSE(Engine::HasID(id)) << id;
    Engine::SetCommands({Show("loose", 0.0f, "L")}, nullptr);
    EXPECT_FALSE(Engine::HasID("loose"));  // only the state timeline has it, not the current one
    Engine::SetSpan(0.0f, 1.0f, false, nullptr);
    EXPECT_TRUE(Engine::HasID("loose"));
}

TEST_F(EngineTest, SubstituteVariables) {
    Engine::SetChapter(nullptr, nullptr);
    auto& vars = Engine::Variables();
    vars.insert_or_assign("player", "Ann");
    vars.insert_or_assign("empty", "");
    vars.insert_or_assign("tag", "<variable player/>");
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Hi <variable player/>!", "Hi Ann!"},
        {"Hi <variable=player/>!", "Hi Ann!"},
        {"Hi <variable = player />!", "Hi Ann!"},
        {"Hi <variable  ==player/>!", "Hi Ann!"},
        {"Hi <variable nobody/>!", "Hi !"},
        {"Hi <variable empty/>!", "Hi !"},
        {"<variable player/> and <variable player/>", "Ann and Ann"},
        {"<variable tag/>!", "<variable player/>!"},  // inserted values are not searched
        {"Hi <variable player/> <variable open", "Hi <variable player/> <variable open"},
        {"<variable player", "<variable player"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(Engine::SubstituteVariables(c.text), c.expected) << c.text;
    vars.erase("player");
    EXPECT_EQ(Engine::SubstituteVariables("Hi <variable player/>!"), "Hi !");
}

TEST_F(EngineTest, LooseCommandsPlayOnASpan) {
    Engine::SetCommands({Show("a", 0.0f, "A"), Show("b", 1.0f, "B"), Show("end", 2.5f, "END")}, nullptr);
    EXPECT_EQ(engine_->CurrentChapter(), nullptr);
    EXPECT_NE(engine_->CurrentAnimator(), engine_->StateAnimator());
    EXPECT_TRUE(Shown().empty());
    int ready = 0;
    Engine::SetSpan(0.0f, 2.0f, true, [&] { ++ready; });
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(engine_->CurrentAnimator(), engine_->StateAnimator());
    EXPECT_EQ(Shown(), (Lines{"show:A", "show:A"}));  // the jump to the start, then the seek
    journal_.Clear();
    Frame();  // the seek left the initial pass pending: the start fires once more
    Frame();
    for (int i = 0; i < 11; ++i) Frame(0.1f);  // 1089 ticks
    EXPECT_EQ(Shown(), (Lines{"show:A", "show:B"}));
    for (int i = 0; i < 10; ++i) Frame(0.1f);  // past the span's end (1999): wraps
    EXPECT_EQ(Shown(), (Lines{"show:A", "show:B", "show:A"}));
}

TEST_F(EngineTest, CallbacksMayInstallABatchOrResetDuringAPass) {
    Engine::SetChapter(MakeChapter("c1", {State("s1", {Show("a", 0.1f, "!jump:s2"), Show("b", 0.1f, "stale")}),
                                          State("s2", {Show("c", 0.0f, "!reset"), Show("d", 0.0f, "same pass")})}),
                       nullptr);
    Engine::Load(std::nullopt, nullptr);
    Frame();
    Frame();
    journal_.Clear();
    Frame(0.1f);
    // The jump clears s1's timeline at once ("stale" never runs) and s2 is installed within the
    // pass; its first pass resets the engine, and the rest of that pass still runs.
    EXPECT_EQ(Shown(), (Lines{"show:!jump:s2", "show:!reset", "show:same pass"}));
    EXPECT_EQ(engine_->CurrentChapter(), nullptr);
    EXPECT_FALSE(Engine::IsPlaying());
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(EngineTest, ACompletionAfterTheEngineIsGoneOnlyReleases) {
    TestLoader::deferred = true;
    Engine::SetChapter(MakeChapter("c1", {State("s1", {Sfx("p", 0.0f, "late"), Show("a", 0.0f, "A")})}), nullptr);
    int ready = 0;
    Engine::Load(std::nullopt, [&] { ++ready; });
    world_.reset();  // the engine and its modules are destroyed while the batch loads
    TestLoader::DeliverAll();
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(Loads().Count("release:late"), 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Engine::Instance(), nullptr);
}

// ---- the flow commands of the General module ----

TEST_F(EngineTest, JumpHoldsTheRestOfTheStateForALaterSection) {
    Engine::SetChapter(MakeChapter("c1", {State("s1", {JumpCmd("j", 0.1f, "s2"), Show("x", 0.2f, "X")}),
                                          State("s2", {Show("y", 0.0f, "Y")})}),
                       nullptr);
    Engine::Load(std::nullopt, nullptr);
    for (int i = 0; i < 6; ++i) Frame(0.1f);
    EXPECT_EQ(Shown(), (Lines{"show:Y"}));
}

TEST_F(EngineTest, BranchesDoNothingDuringAJumpWithoutPlay) {
    Engine::SetChapter(MakeChapter("c1", {State("s1", {JumpCmd("j", 0.1f, "s2"), Show("t", 0.2f, "T")}),
                                          State("s2", {Show("y", 0.0f, "Y")})}),
                       nullptr);
    Engine::Load(std::nullopt, nullptr);
    Engine::Jump("t", false, nullptr);  // replays the jump's section without branching
    EXPECT_EQ(Shown(), (Lines{"show:T"}));
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(Shown(), (Lines{"show:T"}));
    EXPECT_FALSE(Engine::IsPlaying());
}

TEST_F(EngineTest, ConditionTargetsPassUnchanged) {
    // A false condition with an empty else id jumps to the empty id: nothing carries it.
    Engine::SetChapter(MakeChapter("c1", {State("s1", {CondCmd("c", 0.1f, "no == 1", "s2", "")}),
                                          State("s2", {Show("y", 0.0f, "Y")})}),
                       nullptr);
    Engine::Load(std::nullopt, nullptr);
    Frame();
    Frame();
    journal_.Clear();
    Frame(0.1f);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(journal_.Matching("A.begin").empty());
    EXPECT_EQ(engine_->SettleFrames(), 2);  // the jump within the timeline happened
    // An absent else id goes to the chapter's first state.
    Engine::SetChapter(MakeChapter("c1", {State("s1", {CondCmd("c", 0.1f, "no == 1", "s2", std::nullopt)}),
                                          State("s2", {Show("y", 0.0f, "Y")})}),
                       nullptr);
    Engine::Load(std::nullopt, nullptr);
    Frame();
    Frame();
    journal_.Clear();
    Frame(0.1f);
    EXPECT_EQ(journal_.Matching("A.begin"), (Lines{"A.begin(1)", "A.begin(1)"}));
}

// Jumps that take no time follow one another without deepening the stack: a long honest loop
// finishes, and one that comes back to where it was with nothing changed is stopped with one
// line naming its states, as is a jump to an id nothing has, and a run past its bound of jumps
// or of work; the chapter then goes on as after a failed jump. A long run gives each frame back
// once it has done a frame's share and goes on in the next, with no story time passing and no
// tap taken meanwhile; the load's callback comes when it first gives the frame back.
TEST_F(EngineTest, ZeroTimeLoopsFinishOrAreStopped) {
    const auto loop = [](const std::string& rest) {
        return "Engine: jumps that take no time came back to where they were with nothing changed, so they would "
               "repeat for ever: " +
               rest;
    };
    // A counter in a state of many commands: each round costs them all.
    std::vector<std::shared_ptr<Command>> wide{ExprCmd("inc", 0.0f, "n = n + 1")};
    for (int i = 0; i < 30; ++i) wide.push_back(ExprCmd("set" + std::to_string(i), 0.0f, "m = 1"));
    wide.push_back(CondCmd("c", 0.0f, "n > -1", "wide", "wide"));
    struct Case {
        const char* name;
        std::vector<Chapter::CommandState> states;
        std::string error;  // the one error line; empty: none
        Lines shown;
        bool held;  // the run goes on in later frames
    };
    const std::vector<Case> cases = {
        {"two states jumping to each other",
         {State("a", {Show("ta", 0.0f, "A"), JumpCmd("ja", 0.0f, "b")}),
          State("b", {Show("tb", 0.0f, "B"), JumpCmd("jb", 0.0f, "a")})},
         loop(R"("b" -> "a" -> "b"; the jump to "b" is not made, the story stays in "a")"),
         {"show:A", "show:B", "show:A"},
         false},
        {"a state jumping to itself",
         {State("self", {Show("t", 0.0f, "S"), JumpCmd("j", 0.0f, "self")})},
         loop(R"("self" -> "self"; the jump to "self" is not made, the story stays in "self")"),
         {"show:S"},
         false},
        {"a condition whose both branches name its own state",
         {State("both", {CondCmd("c", 0.0f, "x == 1", "both", "both")})},
         loop(R"("both" -> "both"; the jump to "both" is not made, the story stays in "both")"),
         {},
         false},
        {"two commands of one state jumping to each other",
         {State("within", {Show("t", 0.0f, "W"), JumpCmd("j0", 0.0f, "j1"), JumpCmd("j1", 0.0f, "j0")})},
         loop(R"("j1" -> "j0" -> "j1" within the state's timeline; the jump to "j1" is not made, the story stays )"
              R"(at "j0")"),
         {"show:W", "show:W", "show:W", "show:W"},
         false},
        {"a counted loop of 10,000 rounds",
         {State("count", {ExprCmd("inc", 0.0f, "n = n + 1"), CondCmd("c", 0.0f, "n < 10000", "count", "done")}),
          State("done", {Show("d", 0.0f, "done")})},
         "",
         {"show:done"},
         true},
        {"a counter that never ends",
         {State("forever", {ExprCmd("inc", 0.0f, "n = n + 1"), JumpCmd("j", 0.0f, "forever")})},
         R"(Engine: jumps that take no time handed 200001 commands to the modules in a row (66668 jumps); the jump )"
         R"(to "forever" is not made, the story stays where it was)",
         {},
         true},
        {"a counter in a state of many commands that never ends",
         {State("wide", wide)},
         R"(Engine: jumps that take no time handed 200013 commands to the modules in a row (6062 jumps); the jump )"
         R"(to "wide" is not made, the story stays where it was)",
         {},
         true},
        {"a jump to a state that does not exist",
         {State("lost", {Show("t", 0.0f, "L"), JumpCmd("j", 0.0f, "nowhere")})},
         R"(Engine: no state or command has the id "nowhere"; the jump to it is not made)",
         {"show:L"},
         false},
    };
    // The story's listener hears once of a story held by a refused jump.
    struct HeldListener final : IContentListener {
        void OnInput(const std::string&) override {}
        bool OnChoice(const std::string&, const std::string&, const std::string&) override { return true; }
        void OnChapterEnd(const std::string&) override {}
        void OnJumpToChapter(const std::string&, const std::string&) override {}
        void OnStoryHeld() override { ++held; }
        void OnEpisodeEnd(const std::string&) override {}
        void OnPause(bool) override {}
        int held = 0;
    };
    const auto listener = std::make_shared<HeldListener>();
    StoryContext::Current().contentListener = listener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener->held = 0;
        auto states = c.states;
        states.push_back(State("after", {Show("t-after", 0.0f, "after")}));
        Engine::SetChapter(MakeChapter("c1", states), nullptr);
        journal_.Clear();
        logged_->Clear();
        moduleA_->deltas.clear();
        int ready = 0;
        Engine::Load(std::nullopt, [&] { ++ready; });
        EXPECT_EQ(ready, 1);
        EXPECT_EQ(Engine::IsPreparing(), c.held);
        int frames = 0;
        while (Engine::IsPreparing() && frames < 1000) {
            moduleA_->consumeTaps = true;
            Tap();  // not taken while the run goes on
            ++frames;
        }
        EXPECT_FALSE(Engine::IsPreparing());
        EXPECT_EQ(journal_.Count("A.tap(10,10)"), 0);
        EXPECT_EQ(moduleA_->deltas, std::vector<float>(moduleA_->deltas.size(), 0.0f));
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(ErrorLines(), c.error.empty() ? "" : c.error + "\n");
        EXPECT_EQ(listener->held, c.error.empty() ? 0 : 1);
        if (c.error.empty()) {
            EXPECT_EQ(Engine::Variables().at("n"), "10000");
        }
        EXPECT_EQ(ready, 1);
        // The story holds where the loop left it, and goes on from there when asked.
        moduleA_->consumeTaps = false;
        for (int i = 0; i < 5; ++i) Frame(0.1f);
        EXPECT_EQ(Shown().size(), c.shown.size());
        Engine::Jump("after", true, nullptr);
        EXPECT_EQ(Shown().back(), "show:after");
    }
}

// A run of zero-time jumps through states that ends: every state still begins twice before its
// events at time 0, in the order of a nested run, and the load's callback comes after them all.
TEST_F(EngineTest, ZeroTimeJumpsKeepTheirOrder) {
    Engine::SetChapter(MakeChapter("c1", {State("s1", {Show("a", 0.0f, "A"), JumpCmd("j1", 0.0f, "s2")}),
                                          State("s2", {Show("b", 0.0f, "B"), JumpCmd("j2", 0.0f, "s3")}),
                                          State("s3", {Show("c", 0.0f, "C"), Show("d", 0.5f, "D")})}),
                       nullptr);
    journal_.Clear();
    Engine::Load(std::nullopt, [&] { journal_.Add("ready"); });
    EXPECT_EQ(journal_.lines,
              (Lines{"A.stop", "A.prepare(2)", "A.begin(2)", "A.begin(2)", "show:A", "A.prepare(2)", "A.begin(2)",
                     "A.begin(2)", "show:B", "A.prepare(2)", "A.begin(2)", "A.begin(2)", "show:C", "ready"}));
    EXPECT_EQ(engine_->SettleFrames(), 2);
    EXPECT_EQ(ErrorLines(), "");
    Frame(0.6f);
    Frame(0.6f);
    EXPECT_EQ(Shown().back(), "show:C");  // two settling frames
    for (int i = 0; i < 6; ++i) Frame(0.1f);
    EXPECT_EQ(Shown().back(), "show:D");
}

// For every command class: whether the General module takes it and what it puts on the
// timeline, then what a state holding it shows and sets as it plays.
TEST_F(EngineTest, EachFlowCommandClassReachesItsHandler) {
    const Common::JsonImage fields = {{"id", "c"},      {"startTime", 0.1},      {"nextID", "s2"},
                                      {"elseID", "s3"}, {"condition", "n == 1"}, {"expression", "n = 7"}};
    auto run = [this](const std::shared_ptr<Command>& command) {
        std::string digest = TakenBy(*general_, command, "c");
        Chapter::CommandState first = State("s1", {});
        if (command) first.commands.push_back(command);
        Engine::Variables().clear();
        Engine::SetChapter(
            MakeChapter("c1", {first, State("s2", {Show("y", 0.0f, "Y")}), State("s3", {Show("z", 0.0f, "Z")})}),
            nullptr);
        Engine::Load(std::nullopt, nullptr);
        journal_.Clear();
        for (int i = 0; i < 4; ++i) Frame(0.1f);
        digest += " |";
        for (const auto& line : Shown()) digest += " " + line;
        for (const auto& [name, value] : Engine::Variables()) digest += " " + name + "=" + value;
        return digest;
    };
    const std::map<std::string, std::string> expected = {{"Condition", "taken E / | show:Z"},
                                                         {"Content", "- | show:"},
                                                         {"Expression", "taken E | n=7"},
                                                         {"Jump", "taken E / | show:Y"},
                                                         {"Text", "- | show:"}};
    EXPECT_EQ(WhatEachCommandClassDoes(fields, run), expected);
}

}  // namespace
}  // namespace Taleweave::Player::Testing
