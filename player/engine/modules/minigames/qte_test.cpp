/*
 * Tests the timed games mostly by playing short chapters, feeding in taps and keys, and reading
 * story variables that the target states count up. A variable at "1" therefore shows both which
 * way the game went and that it jumped once. A module that delays its resources keeps a batch in
 * preparation for as long as a test wants. The last tests call the module directly, to see its
 * warnings and what it does with each command class.
 */
#include "player/engine/modules/minigames/qte.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/core/input.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/qte.h"
#include "player/engine/modules/testing/story_world.h"
#include "player/engine/story_context.h"
#include "player/engine/testing/every_command.h"

namespace Taleweave::Player::Testing {
namespace {

using Commands::QTE::Count;
using Commands::QTE::Rythm;

// Either target may be std::nullopt, which leaves the game without a place to go for that verdict.
std::shared_ptr<Count> CountCmd(std::string id, float time, std::int32_t count, float seconds, OptionalId next,
                                OptionalId fail) {
    auto c = Cmd<Count>(std::move(id), time);
    c->count = count;
    c->time = seconds;
    c->nextID = std::move(next);
    c->failID = std::move(fail);
    return c;
}
std::shared_ptr<Commands::Expression> Expr(std::string id, float time, std::string expression) {
    auto c = Cmd<Commands::Expression>(std::move(id), time);
    c->expression = std::move(expression);
    return c;
}

// A loader whose completion the test delivers.
class DeferredLoader final : public TypedAssetLoader<int> {
public:
    // The preloader is given only the loader's type, so the test has no loader object to ask. A
    // static list lets it reach the waiting completions, and TearDown has to empty it.
    static std::vector<std::function<void()>>& Pending() {
        static std::vector<std::function<void()>> pending;
        return pending;
    }
    // Keeps the completion instead of calling it, so the batch goes on preparing until the test
    // runs it.
    void Load(const std::vector<std::string>& /*names*/, std::function<void()> onComplete) override {
        Pending().push_back(std::move(onComplete));
    }
    void Release() override {}
};

// Requests a deferred resource for every Expression of a batch.
class SlowModule final : public Platform::Cloneable<SlowModule>, public Engine::IModule {
public:
    void SetEnabled(bool) override {}
    void PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) override {
        for (const auto& command : commands) {
            if (std::dynamic_pointer_cast<Commands::Expression>(command)) preloader.Request<DeferredLoader>({"slow"});
        }
    }
    // Takes no command, so the module affects the preparation of a batch and nothing else.
    bool Apply(Animator&, const std::shared_ptr<Command>&, IResourceSource&) override { return false; }
    void BeginBatch(Animator&, const Engine::CommandList&, IResourceSource&) override {}
    void UpdateModule(Animator&, float) override {}

protected:
    void OnEnable() override { Engine::RegisterModule<SlowModule>(*this, false, 0); }
    void OnDisable() override { Engine::UnregisterModule(*this); }
};

class QteTest : public StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        // The list is static and outlives a test, so names from an earlier one are dropped here.
        Requested().clear();
        // The size is read through the lambda at each check, so a change of screen_ takes effect
        // at once.
        qte_ = &world_->CreateObject("qte").AddComponent<QTE>(QTE::Setup{[this] { return screen_; }, &RequestFrame});
    }
    // The frames the module asked its loader for.
    static std::vector<std::string>& Requested() {
        static std::vector<std::string> requested;
        return requested;
    }
    // The setup takes a plain function pointer, which cannot capture the test object; the names
    // therefore go into a static list.
    static void RequestFrame(IResourcePreloader& /*preloader*/, std::string_view name) {
        Requested().emplace_back(name);
    }
    void TearDown() override {
        StoryWorld::TearDown();
        DeferredLoader::Pending().clear();
    }
    // An unset variable reads as an empty string, so a state that was never entered gives "" and
    // not "0".
    std::string Var(const std::string& name) {
        auto& vars = Engine::Variables();
        return vars.contains(name) ? vars.at(name) : std::string();
    }
    // Both verdicts begin with this text, so passed and failed games are counted together.
    std::size_t Verdicts() const { return log_->Count("finished!"); }

    // s1 holds the game; passing enters "won", failing "lost", each counting its entries.
    std::shared_ptr<Chapter> Game(std::int32_t count, float seconds) {
        return MakeChapter("ch",
                           {State("s1", {CountCmd("g1", 0.0f, count, seconds, "won", "lost")}),
                            State("won", {Expr("w", 0.0f, "won++")}), State("lost", {Expr("l", 0.0f, "lost++")})});
    }

    QTE* qte_ = nullptr;
};

TEST_F(QteTest, CountGamePassedWhenTheTimeIsUpWithOneJump) {
    Play(Game(3, 1.0f));
    // The game is installed by a timeline event, so it needs frames to start before a press can
    // count.
    Frames(2);
    Tap();
    Tap(50.0f, 50.0f);
    PressKey(Platform::Key::kSpace);
    ASSERT_NE(qte_->Game(), nullptr);
    auto* game = dynamic_cast<QTE::CountGame*>(qte_->Game());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->presses, 3);
    // Reaching the count early ends nothing.
    RunFor(0.5f);
    EXPECT_EQ(Var("won"), "");
    // 0.5 s and 0.6 s together pass the game's 1.0 s, and only now does the reached count lead to
    // "won".
    RunFor(0.6f);
    EXPECT_EQ(Var("won"), "1");
    EXPECT_EQ(Var("lost"), "");
    EXPECT_EQ(log_->Count(Platform::LogLevel::Debug, "finished! True"), 1u);
    // The finished game stays in the module after its jump; these frames show that it neither
    // jumps nor logs again.
    Frames(30);
    EXPECT_EQ(Var("won"), "1");
    EXPECT_EQ(Verdicts(), 1u);
}

TEST_F(QteTest, CountGameFailedWithOneJump) {
    Play(Game(3, 0.5f));
    Frames(2);
    // Of the three taps only this one is on the screen, so the game ends with 1 press of the 3 it
    // needs.
    Tap();
    Tap(-1.0f, 10.0f);   // beside the screen
    Tap(10.0f, 100.0f);  // the top edge is outside
    RunFor(1.0f);
    EXPECT_EQ(Var("lost"), "1");
    EXPECT_EQ(Var("won"), "");
    EXPECT_EQ(log_->Count("finished! False"), 1u);
    Frames(30);
    EXPECT_EQ(Verdicts(), 1u);
}

TEST_F(QteTest, PressesCountOncePerFrame) {
    Play(Game(2, 1.0f));
    Frames(2);
    Platform::InputSnapshot both;
    both.buttons[0].down = true;
    both.pointerX = 5.0f;
    both.pointerY = 5.0f;
    // The pointer and the key go down in the same snapshot, which must add 1 press, not 2.
    both.keysDown.push_back(Platform::Key::kSpace);
    world_->SetInput(both);
    world_->Tick(kFrame);
    // Clears the input so that the next frame does not see the same press again.
    world_->SetInput({});
    // A held button is no new press.
    Platform::InputSnapshot held;
    held.buttons[0].held = true;
    world_->SetInput(held);
    world_->Tick(kFrame);
    world_->SetInput({});
    auto* game = dynamic_cast<QTE::CountGame*>(qte_->Game());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->presses, 1);
}

TEST_F(QteTest, ZeroCountPassesAndZeroTimeEndsAfterOneFrame) {
    // No press is needed, as 0 >= 0 passes, but the jump still waits for the 0.2 s to run out.
    Play(Game(0, 0.2f));
    RunFor(0.4f);
    EXPECT_EQ(Var("won"), "1");

    Play(Game(1, 0.0f));
    // One tick counts the press and takes the time below zero, so the game ends with 1 of 1.
    Tap();  // the first frame with a time step: the press counts and the game is over
    Frames(2);
    EXPECT_EQ(Var("won"), "1");
}

TEST_F(QteTest, JumpToACommandOfTheSameStateIsMadeOnceAndTheStoryGoesOn) {
    // Passing goes to a command further on in the same state: a jump within its timeline, after
    // which the story must keep its time running.
    Play(MakeChapter("ch", {State("s1", {CountCmd("g1", 0.0f, 0, 0.3f, "after", "after"), Expr("after", 0.5f, "hit++"),
                                         Expr("later", 1.5f, "later++")})}));
    RunFor(0.5f);
    EXPECT_EQ(Var("hit"), "1");
    RunFor(1.5f);
    EXPECT_EQ(Var("later"), "1");
    EXPECT_EQ(Verdicts(), 1u);
    EXPECT_EQ(engine_->SettleFrames() < 0, true);
}

TEST_F(QteTest, MissingTargetRequestsNothingAndHoldsTheStory) {
    // A count of 0 passes, so the missing nextID is the target chosen, and failID must not be used
    // in its place. The expression at time 0 stands behind the game and stays unreached while the
    // game holds the timeline.
    Play(MakeChapter("ch", {State("s1", {CountCmd("g1", 0.0f, 0, 0.1f, std::nullopt, "x"), Expr("e", 0.0f, "n++")})}));
    RunFor(0.5f);
    EXPECT_EQ(Verdicts(), 1u);
    EXPECT_EQ(Var("n"), "");
}

TEST_F(QteTest, JumpTurnedAwayWhilePreparingIsAskedAgain) {
    auto& slow = world_->CreateObject("slow").AddComponent<SlowModule>();
    (void)slow;
    // This batch has no Expression, so the slow module requests nothing and the game starts
    // without delay.
    Play(MakeChapter("ch", {State("s1", {CountCmd("g1", 0.0f, 0, 0.3f, "target", "target")})}));
    Frames(3);
    // Another batch starts preparing and waits for its resources while the game ends.
    Engine::SetCommands({Expr("target", 0.0f, "reached++")}, nullptr);
    ASSERT_TRUE(Engine::IsPreparing());
    // The game plays on during the preparation and is over after 0.3 s. It comes to its jump again
    // in each later frame, yet the verdict is logged once and the target is not run.
    RunFor(0.5f);
    EXPECT_EQ(Verdicts(), 1u);
    EXPECT_EQ(Var("reached"), "");
    // Loops over a copy, because a completion may lead to new requests, which would grow the
    // static list during the loop.
    for (auto& complete : std::vector<std::function<void()>>(DeferredLoader::Pending())) complete();
    DeferredLoader::Pending().clear();
    ASSERT_FALSE(Engine::IsPreparing());
    Frames(3);
    EXPECT_EQ(Var("reached"), "1");
    // Further frames must not run the target a second time.
    Frames(10);
    EXPECT_EQ(Var("reached"), "1");
}

TEST_F(QteTest, RythmEndsPassedAtItsFirstFrameAndPreloadsItsFrames) {
    auto rythm = Cmd<Rythm>("r1", 0.0f);
    rythm->frames = {"f1.png", "f2.png"};
    rythm->nextID = "won";
    rythm->failID = "lost";
    Play(MakeChapter("ch", {State("s1", {rythm}), State("won", {Expr("w", 0.0f, "won++")}),
                            State("lost", {Expr("l", 0.0f, "lost++")})}));
    // The names are there as soon as Play returns and in the command's order, since they are
    // requested while the batch is prepared.
    EXPECT_EQ(Requested(), (std::vector<std::string>{"f1.png", "f2.png"}));
    EXPECT_EQ(rythm->frameColor.r, 1.0f);
    RunFor(0.2f);
    EXPECT_EQ(Var("won"), "1");
    EXPECT_EQ(log_->Count("finished! True"), 1u);
}

TEST_F(QteTest, NextBatchDropsTheRunningGame) {
    // The count game would need 10 s, far longer than this test runs, so only the change of batch
    // can remove it.
    Play(MakeChapter("ch",
                     {State("s1", {CountCmd("g1", 0.0f, 5, 10.0f, "x", "y")}), State("s2", {Cmd<Rythm>("r1", 0.5f)})}));
    Frames(3);
    ASSERT_NE(dynamic_cast<QTE::CountGame*>(qte_->Game()), nullptr);
    Engine::Jump("s2", true, nullptr);
    Frames(3);
    // The second state's game starts at 0.5 s, so after three frames the module is idle.
    EXPECT_EQ(qte_->Game(), nullptr);
    RunFor(0.6f);
    // This command has no nextID, so the passed game makes no jump and can still be seen in the
    // module.
    EXPECT_NE(dynamic_cast<QTE::RythmGame*>(qte_->Game()), nullptr);
    EXPECT_EQ(Verdicts(), 1u);  // the Rythm game; the dropped count game never ended
}

TEST_F(QteTest, OtherCommandsAreNotTaken) {
    Animator animator;
    ResourceCache cache;
    // A command of another class and a null one are both refused, and neither leaves an event
    // behind.
    EXPECT_FALSE(qte_->Apply(animator, Expr("e", 0.0f, "x++"), cache));
    EXPECT_FALSE(qte_->Apply(animator, nullptr, cache));
    EXPECT_FALSE(animator.HasEvent("e"));
}

// Made without the screen and the loader of frames, the module counts no tap and requests no
// frame, and says what it lacks once each, when a game first needs it.
TEST_F(QteTest, WhatTheModuleWasMadeWithoutIsSaidOnceWhenFirstNeeded) {
    QTE& bare = world_->CreateObject("bare").AddComponent<QTE>(QTE::Setup{});
    auto rythm = Cmd<Rythm>("r1", 0.0f);
    rythm->frames = {"f1.png"};
    auto plain = Cmd<Rythm>("r2", 0.0f);  // no frames: nothing lacks
    // Two batches with the same command listed twice give four chances to warn about frames and
    // two to warn about the screen; one line of each is expected.
    for (int batch = 0; batch < 2; ++batch) {
        ResourceCache cache;
        // The command without frames comes first. If it set off the warning, the text would name
        // "r2" instead of "r1".
        bare.PrepareResources({plain, rythm, rythm}, cache);
        Animator animator;
        bare.BeginBatch(animator, {}, cache);
        ASSERT_TRUE(bare.Apply(animator, CountCmd("g1", 0.0f, 1, 1.0f, "x", "y"), cache));
        // The missing screen size is noticed only when the game's event runs, so the timeline has
        // to be ticked.
        animator.Tick(0.0f);
        EXPECT_NE(dynamic_cast<QTE::CountGame*>(bare.Game()), nullptr);
    }
    EXPECT_TRUE(Requested().empty());
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "QTE: the module was made without a loader of frames, so the frames of \"r1\" and of the "
                          "games after it are not loaded"),
              1u);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "QTE: the module was made without the screen's size, so taps do not count in the game "
                          "\"g1\" and those after it (the Space key does)"),
              1u);
    // The shared wording is counted as well, so a warning with another id would not slip by.
    EXPECT_EQ(log_->Count("made without"), 2u);
}

// For every command class: whether the module takes it, what it puts on the timeline, the
// frames preparing it asks for, and the game its start installs.
TEST_F(QteTest, EachCommandClassReachesItsHandler) {
    const Common::JsonImage fields = {
        {"id", "c"}, {"count", 3}, {"time", 2.0}, {"frames", {"f1.png", "f2.png"}}, {"nextID", "won"}};
    auto run = [this](const std::shared_ptr<Command>& command) {
        Requested().clear();
        ResourceCache cache;
        qte_->PrepareResources({command}, cache);
        Animator animator;
        // Drops the game of the class tried before; otherwise a class that is not taken would
        // appear to have installed it.
        qte_->BeginBatch(animator, {}, cache);
        std::string digest = qte_->Apply(animator, command, cache) ? "taken" + ScheduleOf(animator, "c") : "-";
        for (const auto& frame : Requested()) digest += " asks " + frame;
        // Ticks the animator alone, not the module, so the installed game has not been played yet.
        animator.Tick(0.0f);
        if (const auto* count = dynamic_cast<const QTE::CountGame*>(qte_->Game())) {
            digest +=
                " | count " + std::to_string(count->requiredPresses) + " in " + std::to_string(count->remainingTime);
        } else if (dynamic_cast<const QTE::RythmGame*>(qte_->Game()) != nullptr) {
            digest += " | rythm";
        }
        return digest;
    };
    // The fields' count of 3 and time of 2.0 show up unchanged, because no frame has taken time
    // off. The frames are asked for by the Rythm class only, although both are given the same
    // fields.
    const std::map<std::string, std::string> expected = {{"Count", "taken E / | count 3 in 2.000000"},
                                                         {"Rythm", "taken E / asks f1.png asks f2.png | rythm"}};
    EXPECT_EQ(WhatEachCommandClassDoes(fields, run), expected);
}

}  // namespace
}  // namespace Taleweave::Player::Testing
