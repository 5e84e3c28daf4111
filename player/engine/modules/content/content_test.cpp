/*
 * Plays small chapters through a story world and checks what the Content module tells a recording
 * view and a recording listener. Each test builds a chapter from the command helpers, loads it,
 * then moves time on by frames or acts as the reader with taps, picks and popup answers. The view
 * and the listener keep their calls as strings in order, so most checks compare exact text such as
 * "input(s2)", and a round that reuses them has to clear those lists first. Typing advances only
 * when the fixture's frame hook feeds seconds to the view.
 */
#include "player/engine/modules/content/content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "player/engine/commands/flow.h"
#include "player/engine/commands/scene2d.h"
#include "player/engine/commands/ui.h"
#include "player/engine/modules/content/testing_view.h"
#include "player/engine/modules/testing/story_world.h"
#include "player/engine/testing/every_command.h"

namespace Taleweave::Player::Testing {
namespace {

using namespace Commands::UI;
using Lines = std::vector<std::string>;

// Without a speaker the view records nothing before the bar, as in "text(|Next)"; with one it
// records "text(Guide|Hi Ann!)".
std::shared_ptr<Text> Line(std::string id, float time, std::string text, std::string speaker = {}) {
    auto c = Cmd<Text>(std::move(id), time);
    c->text = std::move(text);
    c->speaker = std::move(speaker);
    return c;
}
// The next id may name a state, as "s2", or a command inside a state, as "jc" or "a1". The tests
// use both forms, and Content::WaitNextID hands the id back while the wait is open.
std::shared_ptr<WaitInput> Wait(std::string id, float time, OptionalId next) {
    auto c = Cmd<WaitInput>(std::move(id), time);
    c->nextID = std::move(next);
    return c;
}
// An answer with an empty condition is offered. One whose condition fails, such as "0 == 1", never
// reaches the view as a question.
std::shared_ptr<Choice> Answer(std::string id, float time, std::string text, OptionalId next,
                               std::string condition = {}) {
    auto c = Cmd<Choice>(std::move(id), time);
    c->SetText(std::move(text));
    c->nextID = std::move(next);
    c->condition = std::move(condition);
    return c;
}

// The view and the listener are installed through static calls, not through the component, so they
// do not belong to one Content object. GoogleTest builds a new fixture for each test, which gives
// each one an empty pair; a test that swaps the view needs to put view_ back only if it goes on
// using it.
class ContentTest : public StoryWorld {
protected:
    // The base runs first because world_ comes from it. The view and the listener are in place
    // before the component is added, so nothing the module says from then on is lost.
    void SetUp() override {
        StoryWorld::SetUp();
        Content::SetView(view_);
        Content::SetListener(listener_);
        content_ = &world_->CreateObject("content").AddComponent<Content>();
    }
    void TearDown() override { StoryWorld::TearDown(); }
    // The view types by the length of the frame, so a line takes its character count divided by
    // typingSpeed in seconds: 50 characters at 20 take 2.5 s.
    void BeforeFrame(float seconds) override { view_->Type(seconds); }

    // Matches a whole recorded string anywhere in the history, so the answer stays true once a
    // call was heard, until the list is cleared.
    bool Heard(const std::string& call) const {
        return std::find(listener_->calls.begin(), listener_->calls.end(), call) != listener_->calls.end();
    }

    std::shared_ptr<RecordingView> view_ = std::make_shared<RecordingView>();
    std::shared_ptr<RecordingListener> listener_ = std::make_shared<RecordingListener>();
    // Not owned: the component belongs to the "content" object in the world.
    Content* content_ = nullptr;
};

TEST_F(ContentTest, RegistersAtTheFrontAndSetViewHidesTheBox) {
    const auto modules = Engine::Modules();
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(modules.front(), static_cast<Engine::IModule*>(content_));
    auto other = std::make_shared<RecordingView>();
    Content::SetView(other);
    // A view is brought to a known state as soon as it is installed, with the box hidden and the
    // ready mark off. The exact list also shows that it is told nothing else.
    EXPECT_EQ(other->calls, (Lines{"box(0)", "ready(0)"}));
    Content::SetView(view_);
}

// The first line starts at 0 s and the second one, with the wait, at 1 s. Its 19 visible
// characters are typed well within the 0.3 s run, so the first tap comes in the gap before the
// second line and has to bring that line and the wait forward.
TEST_F(ContentTest, TextIsTypedFrameByFrameThenTapCompletesThenTapMovesOn) {
    Play(MakeChapter("ch", {State("s1", {Line("t1", 0.0f, "Hello there, <b>reader</b>"),
                                         Line("t2", 1.0f, "A second line"), Wait("w1", 1.0f, "s2")}),
                            State("s2", {Line("t3", 0.0f, "Next")})}));
    EXPECT_EQ(view_->Calls("text"), (Lines{"text(|Hello there, <b>reader</b>)"}));
    EXPECT_TRUE(view_->boxVisible);
    RunFor(0.3f);
    // Typed frame by frame, tags balanced, the rest laid out hidden, until the whole line.
    ASSERT_GE(view_->typed.size(), 8u);
    // The untyped rest is present but fully transparent, so the line keeps its layout while it
    // grows. The bold tags are left out of the hidden part, since nothing in it is seen yet.
    EXPECT_EQ(view_->typed[0], "H<color=#00000000>ello there, reader</color>");
    const Lines& typed = view_->typed;
    // Here typing has stopped inside the bold word. The open tag is closed before the hidden part
    // starts, which keeps the markup properly nested. The text is searched for, not indexed, so
    // the test does not depend on which frame reaches it.
    EXPECT_NE(std::find(typed.begin(), typed.end(), "Hello there, <b>re</b><color=#00000000>ader</color>"),
              typed.end());
    EXPECT_EQ(view_->typed.back(), "Hello there, <b>reader</b>");
    EXPECT_TRUE(view_->Calls("text(|A second").empty());

    // First tap: the beat's remaining events run at once and the typing ends.
    Tap();
    EXPECT_EQ(view_->Calls("text").back(), "text(|A second line)");
    EXPECT_EQ(view_->display, "A second line");
    EXPECT_EQ(content_->WaitNextID(), OptionalId("s2"));
    // A tap that only completes the beat is not reported; the listener hears of input when the
    // story really moves on.
    EXPECT_TRUE(listener_->calls.empty());
    Frame();
    EXPECT_TRUE(view_->readyShown);

    // Second tap: the listener hears it, then the story goes on.
    Tap();
    EXPECT_EQ(listener_->calls, (Lines{"input(s2)"}));
    EXPECT_EQ(view_->Calls("text").back(), "text(|Next)");
    EXPECT_FALSE(content_->WaitNextID().has_value());
}

// Unlike the test before, no event of the beat is left when the tap comes: at 1.1 s the second
// line and the wait have both started. Only the typing is unfinished, and 80 characters are long
// enough to be still running after 0.1 s, so the first tap is spent on it alone.
TEST_F(ContentTest, TapDuringTheLastTextCompletesItBeforeMovingOn) {
    Play(MakeChapter(
        "ch", {State("s1", {Line("t1", 0.0f, "One"), Line("t2", 1.0f, std::string(80, 'x')), Wait("w1", 1.0f, "s2")}),
               State("s2", {Line("t3", 0.0f, "Two")})}));
    RunFor(1.1f);
    ASSERT_TRUE(view_->typing);
    Tap();
    EXPECT_FALSE(view_->typing);
    EXPECT_TRUE(listener_->calls.empty());
    Tap();
    EXPECT_EQ(listener_->calls, (Lines{"input(s2)"}));
    // A wait without a next id: the tap does nothing.
    Frames(3);
    Tap();
    EXPECT_EQ(listener_->calls, (Lines{"input(s2)"}));
}

class ContentAutoMode : public ContentTest {
protected:
    // Seconds from the start until the listener hears each of `calls`.
    std::vector<float> TimesOf(const Lines& calls) {
        std::vector<float> times;
        const float start = elapsed_;
        for (const auto& call : calls) {
            RunUntil([&] { return Heard(call); }, 1000);
            times.push_back(elapsed_ - start);
        }
        return times;
    }
    // Each wait starts together with its line, so only auto mode's own delay or the typing holds
    // the story. The lengths lie on both sides of the minimum delay: 50 characters are ruled by
    // the minimum, 100 by the time per character. The last state has no wait, so the chain ends
    // there.
    std::shared_ptr<Chapter> TwoLines() {
        return MakeChapter("ch", {State("s1", {Line("t1", 0.0f, std::string(50, 'a')), Wait("w1", 0.0f, "s2")}),
                                  State("s2", {Line("t2", 0.0f, std::string(100, 'b')), Wait("w2", 0.0f, "s3")}),
                                  State("s3", {Line("t3", 0.0f, "end")})});
    }
};

TEST_F(ContentAutoMode, TextStaysForItsDelayAfterItIsShown) {
    Engine::SetTextOptions(true, true, true);
    EXPECT_TRUE(content_->AutoMode());
    EXPECT_EQ(view_->Calls("auto"), (Lines{"auto(1)"}));
    Play(TwoLines());
    // The checks allow three frames of slack, because a moment can only be seen at the end of a
    // frame.
    const auto times = TimesOf({"input(s2)", "input(s3)"});
    // max(2, 0.03 x 50) = 2 s, then max(2, 0.03 x 100) = 3 s.
    EXPECT_NEAR(times[0], 2.0f, 3 * kFrame);
    EXPECT_NEAR(times[1] - times[0], 3.0f, 3 * kFrame);
}

TEST_F(ContentAutoMode, WaitsForTheTypingToEnd) {
    view_->typingSpeed = 20.0f;  // 50 characters take 2.5 s
    Engine::SetTextOptions(true, true, true);
    Play(TwoLines());
    const auto times = TimesOf({"input(s2)"});
    // The delay and the typing run side by side: the 2 s minimum is over before the typing ends at
    // 2.5 s, and the story moves on then. Were they added up, the result would be 4.5 s.
    EXPECT_NEAR(times[0], 2.5f, 3 * kFrame);
}

TEST_F(ContentAutoMode, FasterSpeedSettingShortensTheDelay) {
    EngineSettings settings;
    settings.autoModeSpeed = 1.0f;
    // Applying the settings rewrites both delay fields of the module. With the new values 50
    // characters give max(1, 0.01 x 50) = 1 s, so the minimum decides again.
    Engine::ApplySettings(&settings);
    EXPECT_FLOAT_EQ(content_->autoMinDelay, 1.0f);
    EXPECT_FLOAT_EQ(content_->autoDelayPerChar, 0.01f);
    Engine::SetTextOptions(true, true, true);
    Play(TwoLines());
    const auto times = TimesOf({"input(s2)"});
    EXPECT_NEAR(times[0], 1.0f, 3 * kFrame);
}

TEST_F(ContentAutoMode, TapSwitchesAutoOffOrMovesOnAsInManualMode) {
    Engine::SetTextOptions(true, true, true);
    Play(TwoLines());
    // One second is inside the 2 s delay, so the tap finds auto mode still holding the first line.
    // The 3 s run afterwards goes well past that delay, which shows that it no longer counts.
    RunFor(1.0f);
    Tap();
    EXPECT_FALSE(content_->AutoMode());
    EXPECT_TRUE(listener_->calls.empty());
    RunFor(3.0f);
    EXPECT_TRUE(listener_->calls.empty());  // auto mode is off: the story waits

    // The second value decides what a tap does in auto mode. With true the tap above only switched
    // the mode off; with false the mode stays on and the tap moves the story on.
    Engine::SetTextOptions(true, false, true);
    Tap();
    EXPECT_TRUE(content_->AutoMode());
    EXPECT_EQ(listener_->calls, (Lines{"input(s2)"}));
}

TEST_F(ContentTest, CloseButtonPausesAndTheNextTapOnlyResumes) {
    // 300 characters keep the typing going through the whole test, so a tap that was not used up
    // by resuming would show as a completed line.
    Play(MakeChapter("ch", {State("s1", {Line("t1", 0.0f, std::string(300, 'z')), Wait("w1", 0.0f, "s2")}),
                            State("s2", {Line("t2", 0.0f, "later")})}));
    Frames(3);
    content_->OnPause();
    EXPECT_TRUE(Engine::Paused());
    EXPECT_TRUE(content_->Paused());
    EXPECT_EQ(listener_->calls, (Lines{"pause(1)"}));
    Frame();
    EXPECT_FALSE(view_->boxVisible);
    // Counted just before the tap, so that only a completion caused by the tap itself can change
    // the number.
    const std::size_t completes = view_->Calls("complete").size();

    Tap();
    EXPECT_FALSE(Engine::Paused());
    EXPECT_EQ(listener_->calls, (Lines{"pause(1)", "pause(0)"}));
    EXPECT_EQ(view_->Calls("complete").size(), completes);  // the typing was not completed
    EXPECT_TRUE(view_->typing);
    Frame();
    EXPECT_TRUE(view_->boxVisible);

    // While not playing, the close button does nothing.
    Engine::SetPaused(true);
    content_->OnPause();
    // The count is still two, so neither pausing the engine directly nor the close button pressed
    // during that pause was reported to the listener.
    EXPECT_EQ(listener_->calls.size(), 2u);
}

TEST_F(ContentTest, ChoicesAreFilteredByConditionAndBlockTaps) {
    Engine::Variables().insert_or_assign("player", "Ann");
    auto chapter =
        MakeChapter("ch", {State("s1", {Line("t1", 0.0f, "Pick one"), Answer("c1", 0.0f, "Left", "s2"),
                                        Answer("c2", 0.0f, "Secret", "s2", "key == 1"),
                                        Answer("c3", 0.0f, "Right for <variable player/>", "s3")}),
                           State("s2", {Line("t2", 0.0f, "left")}), State("s3", {Line("t3", 0.0f, "right")})});
    Engine::SetChapter(chapter, nullptr);
    // Set again after SetChapter so that the name is certainly there when Load applies the answers
    // and fills in their texts. This is why the chapter is started step by step here and not with
    // Play.
    Engine::Variables().insert_or_assign("player", "Ann");
    Engine::Load(std::nullopt, nullptr);
    Frames(2);
    // No variable called key is set, so the second answer's condition fails and the view gets the
    // first and the third. Index 1 in the view is therefore c3.
    ASSERT_EQ(view_->questions.size(), 2u);
    EXPECT_EQ(view_->questions[0].text, "Left");
    // The last number of the purchase id is the answer's place among the state's answers, counted
    // from zero: c1 is 0, the refused c2 is 1 and c3 is 2. The text line before them is not
    // counted. An answer thus keeps its id whatever the conditions of the others give.
    EXPECT_EQ(view_->questions[1].text, "Right for Ann");
    // Every answer of the state got an id, the one not offered too.
    EXPECT_EQ(view_->questions[1].purchaseID, "choice_ch_0_2");
    EXPECT_TRUE(content_->IsBlockingInput());
    // Two taps, because in an unblocked state the first one may be used up by completing the
    // typing.
    Tap();
    Tap();
    EXPECT_TRUE(listener_->calls.empty());

    // A refused pick (an unpaid premium answer) changes nothing.
    listener_->allowChoice = false;
    view_->questions[1].onChoice();
    EXPECT_EQ(listener_->calls, (Lines{"choice(c3,s3,choice_ch_0_2)"}));
    EXPECT_EQ(view_->questions.size(), 2u);
    EXPECT_EQ(view_->Calls("text").back(), "text(|Pick one)");

    listener_->allowChoice = true;
    view_->questions[1].onChoice();
    EXPECT_EQ(view_->Calls("text").back(), "text(|right)");
    EXPECT_TRUE(view_->questions.empty());  // cleared by the new batch
    EXPECT_FALSE(content_->ChoicesShown());
}

TEST_F(ContentTest, ChoicesAllRefusedLeaveTapsFree) {
    // With no question shown there is nothing to block, so the wait in the same state takes the
    // tap. There is no text either, hence one tap is enough.
    Play(MakeChapter("ch", {State("s1", {Answer("c1", 0.0f, "Never", "s2", "0 == 1"), Wait("w1", 0.0f, "s2")}),
                            State("s2", {Line("t2", 0.0f, "on")})}));
    Frames(2);
    EXPECT_TRUE(view_->questions.empty());
    EXPECT_FALSE(content_->IsBlockingInput());
    Tap();
    EXPECT_EQ(listener_->calls, (Lines{"input(s2)"}));
}

TEST_F(ContentTest, PopupHoldsTheStoryUntilClosedThenGoesOnPastIt) {
    auto popup = Cmd<Popup>("p1", 0.0f);
    popup->title = "Note";
    popup->text = "Read this";
    Play(MakeChapter("ch", {State("s1", {popup, Line("t1", 0.5f, "after"), Wait("w1", 0.5f, "s2")}),
                            State("s2", {Line("t2", 0.0f, "two")})}));
    EXPECT_EQ(view_->Calls("popup"), (Lines{"popup(Note|Read this)"}));
    EXPECT_EQ(content_->OpenPopups(), 1);
    // Twice the time the line needs passes with the popup open, and a tap is tried as well. The
    // line does not appear, so story time stands still at the popup.
    RunFor(1.0f);
    Tap();
    EXPECT_TRUE(view_->Calls("text").empty());
    EXPECT_TRUE(listener_->calls.empty());

    view_->Answer();
    EXPECT_EQ(content_->OpenPopups(), 0);
    // The line is due 0.5 s after the popup in story time, and that time starts to run when the
    // popup closes. The other 0.1 s lets its five characters be typed, so the next tap moves on at
    // once and is not spent on completing.
    RunFor(0.6f);
    EXPECT_EQ(view_->Calls("text"), (Lines{"text(|after)"}));
    Tap();
    EXPECT_EQ(listener_->calls, (Lines{"input(s2)"}));
}

TEST_F(ContentTest, YesNoPopupJumpsToItsAnswerOrOnlyCloses) {
    // Both targets are optional; an answer without one closes the popup and leaves the story in
    // its state.
    auto ask = [](std::string id, OptionalId yes, OptionalId no) {
        auto c = Cmd<PopupYesNo>(std::move(id), 0.0f);
        c->title = "Q";
        c->text = "Go?";
        c->nextYesID = std::move(yes);
        c->nextNoID = std::move(no);
        return c;
    };
    Play(MakeChapter("ch", {State("s1", {ask("y1", "s2", "")}), State("s2", {ask("y2", "s3", std::nullopt)}),
                            State("s3", {Line("t3", 0.0f, "yes")})}));
    view_->Answer();  // yes
    // The jump is made within the answer call: the question of s2 is already showing although no
    // frame has run since.
    EXPECT_EQ(view_->Calls("yesNo").size(), 2u);
    view_->Answer(true);  // no, without an id: only closes
    EXPECT_EQ(content_->OpenPopups(), 0);
    RunFor(0.5f);
    EXPECT_TRUE(view_->Calls("text").empty());
    EXPECT_FALSE(content_->IsBlockingInput());
}

TEST_F(ContentTest, PopupSwitchesAutoOffWhenAppliedAndOnAgainAfterwards) {
    // Auto mode is on before the chapter loads, and the call that reported this to the view is
    // cleared so that the search below finds only what the load causes.
    Engine::SetTextOptions(true, true, false);
    view_->calls.clear();
    auto popup = Cmd<Popup>("p1", 0.0f);
    Engine::SetChapter(MakeChapter("ch", {State("s1", {popup, Line("t1", 0.0f, "after")})}), nullptr);
    Engine::Load(std::nullopt, nullptr);
    // Auto mode went off while the batch was applied, before the popup showed.
    const auto autoOff = std::find(view_->calls.begin(), view_->calls.end(), "auto(0)");
    // The popup has neither title nor text, so it is recorded as "popup(|)". It is found right
    // after Load, without a frame in between.
    const auto shown = std::find(view_->calls.begin(), view_->calls.end(), "popup(|)");
    ASSERT_NE(autoOff, view_->calls.end());
    // Both iterators point into the same list, so the smaller one is the earlier call.
    EXPECT_LT(autoOff, shown);
    EXPECT_FALSE(content_->AutoMode());
    view_->Answer();
    EXPECT_TRUE(content_->AutoMode());
}

TEST_F(ContentTest, ChapterAndEpisodeEndsReachTheListener) {
    auto jump = Cmd<JumpToChapter>("jc", 0.0f);
    jump->chapterId = "chapter-2";
    const std::vector<std::pair<std::shared_ptr<Command>, std::string>> cases = {
        {Cmd<ChapterEnd>("ce", 0.0f), "chapterEnd(ce)"},
        {jump, "jumpToChapter(jc,chapter-2)"},
        {Cmd<EpisodeEnd>("ee", 0.0f), "episodeEnd(ee)"},
    };
    for (const auto& [command, heard] : cases) {
        SCOPED_TRACE(heard);
        listener_->calls.clear();
        // Switched on again in each round, because each of these endings leaves auto mode off.
        Engine::SetTextOptions(true, true, true);
        // The line "never" is due at the same time as the ending but listed after it. It must not
        // show, which proves that an ending stops the rest of its own beat too. The exact list
        // then shows that the listener hears of it once, not once per frame.
        Play(MakeChapter("ch", {State("s1", {Line("t1", 0.0f, "last"), command, Line("t2", 0.0f, "never")})}));
        Frames(3);
        EXPECT_EQ(listener_->calls, (Lines{heard}));
        EXPECT_FALSE(content_->AutoMode());
        EXPECT_EQ(view_->Calls("text").back(), "text(|last)");
    }
}

// Chapters that start one another by jumps to chapters, as the app starts the target of each
// jump some frames after it is told: a chain of such starts in which no story time passes and
// the reader does nothing is stopped at its first repeat, before anyone is told of the jump,
// with one error line naming the chapters; chapters that wait for the reader or let story time
// pass before they jump on go on, as does a chain that runs through other chapters before
// coming back to a chapter resumed at a saved command.
TEST_F(ContentTest, ChainsOfChapterStartsThatTakeNoTimeStopAtTheirFirstRepeat) {
    // Auto mode is off, so a wait is passed only by a tap and cannot let a chain go on by itself.
    Engine::SetTextOptions(false, true, true);
    // Each of these jumps has the id "jc". The waits and the resumed start name it, and the
    // parsing of the listener's calls below relies on its length.
    const auto jumpTo = [](std::string target, float time = 0.0f) {
        auto c = Cmd<JumpToChapter>("jc", time);
        c->chapterId = std::move(target);
        return c;
    };
    const auto toState = [](std::string state) {
        auto c = Cmd<Commands::Jump>("j", 0.0f);
        c->nextID = std::move(state);
        return c;
    };
    const auto chapter = [&](const std::string& id, std::vector<std::shared_ptr<Command>> commands) {
        return MakeChapter(id, {State("s1", std::move(commands))});
    };
    // The expected line is this fixed part followed by the chapters in the order they were
    // started, from the first start of the repeated one up to the refused jump.
    const std::string loop =
        "Engine: jumps to chapters that take no time came back to a chapter they started with nothing changed, so "
        "they would repeat for ever: ";
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Chapter>> chapters;  // the first is played first
        std::string error;                               // empty: none in all the rounds
        std::size_t heard;                               // jumps the listener is told of
        bool taps;                                       // the reader taps in every frame
        OptionalId resumeAt;                             // where the first is resumed, if it is
    };
    // Traced for the first case: c1 starts, its jump to c2 is heard (1), c2 starts, and its jump
    // would start c1 just as before, so it is refused and heard stays 1. In the resumed case the
    // first start of c1 was at "jc", not at the beginning, so a plain start of c1 is no repeat.
    // The jump back to it is heard too (2), and the first repeat is c2.
    const std::vector<Case> cases = {
        {"two chapters jumping to each other",
         {chapter("c1", {jumpTo("c2"), Line("t", 0.0f, "one")}), chapter("c2", {jumpTo("c1"), Line("t", 0.0f, "two")})},
         loop + R"("c1" -> "c2" -> "c1"; the jump to "c1" is not made, the story stays in "c2")",
         1,
         false,
         std::nullopt},
        {"a chapter jumping to itself",
         {chapter("c1", {Line("t", 0.0f, "one"), jumpTo("c1")})},
         loop + R"("c1" -> "c1"; the jump to "c1" is not made, the story stays in "c1")",
         0,
         false,
         std::nullopt},
        {"three chapters in a ring",
         {chapter("c1", {jumpTo("c2")}), chapter("c2", {jumpTo("c3")}), chapter("c3", {jumpTo("c1")})},
         loop + R"("c1" -> "c2" -> "c3" -> "c1"; the jump to "c1" is not made, the story stays in "c3")",
         2,
         false,
         std::nullopt},
        {"a chapter whose state jumps on to the jump in no time",
         {MakeChapter("c1", {State("s1", {toState("s2")}), State("s2", {jumpTo("c2")})}),
          chapter("c2", {jumpTo("c1")})},
         loop + R"("c1" -> "c2" -> "c1"; the jump to "c1" is not made, the story stays in "c2")",
         1,
         false,
         std::nullopt},
        {"a chain back to a chapter resumed at a saved command",
         {chapter("c1", {Line("t", 0.0f, "one"), jumpTo("c2")}), chapter("c2", {jumpTo("c1")})},
         loop + R"("c2" -> "c1" -> "c2"; the jump to "c2" is not made, the story stays in "c1")",
         2,
         false,
         OptionalId("jc")},
        {"chapters that wait for the reader",
         {MakeChapter("c1", {State("s1", {Line("t", 0.0f, "one"), Wait("w", 0.0f, "jc"), jumpTo("c2")})}),
          MakeChapter("c2", {State("s1", {Line("t", 0.0f, "two"), Wait("w", 0.0f, "jc"), jumpTo("c1")})})},
         "",
         8,
         true,
         std::nullopt},
        {"chapters that let story time pass",
         {chapter("c1", {Line("t", 0.0f, "one"), jumpTo("c2", 0.5f)}), chapter("c2", {jumpTo("c1", 0.2f)})},
         "",
         8,
         false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener_->calls.clear();
        log_->Clear();
        // Goes through the same steps for the first start and for each one after a jump: reset,
        // set the chapter, load. An empty position starts the chapter at its beginning.
        const auto start = [&](const std::string& id, const OptionalId& at) {
            for (const auto& ch : c.chapters) {
                if (ch->id != id) continue;
                Engine::Reset();
                Engine::SetChapter(ch, nullptr);
                Engine::Load(at, nullptr);
            }
        };
        start(c.chapters.front()->id, c.resumeAt);
        // Each jump the listener hears of starts its chapter a few frames later.
        const auto jumps = [&] {
            std::vector<std::string> targets;
            for (const auto& call : listener_->calls) {
                // "jumpToChapter(jc," is 17 characters long, and taking 18 off the length also
                // drops the closing bracket: from "jumpToChapter(jc,c2)", 20 characters, the two
                // at position 17 give "c2".
                if (call.rfind("jumpToChapter(jc,", 0) == 0) targets.push_back(call.substr(17, call.size() - 18));
            }
            return targets;
        };
        // Counts the jumps already acted on, so jumps()[started] is the oldest one still waiting
        // for its chapter to start.
        std::size_t started = 0;
        // Endless chains are cut after eight starts, which is where their expected 8 comes from:
        // the loop ends before the last started chapter can jump on. A refused chain adds no more
        // jumps and runs to the frame limit, so an error repeated in later frames would be
        // counted.
        for (int frame = 0; frame < 600 && started < 8; ++frame) {
            if (c.taps) {
                Tap();
            } else {
                Frame();
            }
            // Starts happen only in every fourth frame, never in the call that reports the jump,
            // so a chain has to be recognised across separate loads with idle frames in between.
            if (jumps().size() > started && frame % 4 == 3) start(jumps()[started++], std::nullopt);
        }
        EXPECT_EQ(jumps().size(), c.heard);
        // The story held by the refused jump is heard of, so that the app can offer a way out.
        EXPECT_EQ(std::count(listener_->calls.begin(), listener_->calls.end(), "held"), c.error.empty() ? 0 : 1);
        EXPECT_EQ(log_->Count(Platform::LogLevel::Error), c.error.empty() ? 0u : 1u);
        if (!c.error.empty()) {
            EXPECT_EQ(log_->Count(Platform::LogLevel::Error, c.error), 1u);
        }
    }
}

TEST_F(ContentTest, NewBatchRemovesAnswersAndPopupsWithoutCallingThem) {
    auto ask = Cmd<PopupYesNo>("y1", 0.0f);
    ask->nextYesID = "s2";
    Play(MakeChapter("ch", {State("s1", {Answer("c1", 0.0f, "A", "s2"), ask}), State("s2", {Line("t2", 0.0f, "b")})}));
    EXPECT_EQ(view_->questions.size(), 1u);
    EXPECT_EQ(view_->popups.size(), 1u);
    // Loading another state replaces the batch while an answer and a popup are both open. Each is
    // cleared once over the whole test, so the first batch, which found nothing open, made no such
    // call.
    Engine::Load("s2", nullptr);
    EXPECT_EQ(view_->Calls("clearQuestions").size(), 1u);
    EXPECT_EQ(view_->Calls("closeModals").size(), 1u);
    EXPECT_EQ(content_->OpenPopups(), 0);
    EXPECT_FALSE(content_->IsBlockingInput());
    EXPECT_TRUE(listener_->calls.empty());
}

TEST_F(ContentTest, ChangedVariablesShowTheLineAgainWhole) {
    Engine::SetChapter(MakeChapter("ch", {State("s1", {Line("t1", 0.0f, "Hi <variable player/>!", "Guide")})}),
                       nullptr);
    Engine::Variables().insert_or_assign("player", "Ann");
    Engine::Load(std::nullopt, nullptr);
    EXPECT_EQ(view_->Calls("text"), (Lines{"text(Guide|Hi Ann!)"}));
    // The line does not use this variable, so its change must not show the text again.
    Engine::Variables().insert_or_assign("score", "3");
    Frames(2);
    EXPECT_EQ(view_->Calls("text").size(), 1u);
    // Marks the end of the calls so far; the counts below then cover only what the change of the
    // name causes.
    const std::size_t from = view_->calls.size();
    Engine::Variables().insert_or_assign("player", "Bo");
    Frames(2);
    EXPECT_EQ(view_->Calls("text", from), (Lines{"text(Guide|Hi Bo!)"}));
    // The line is completed as soon as it is shown again, so the reader does not watch the same
    // line being typed twice.
    EXPECT_EQ(view_->Calls("complete", from).size(), 1u);
}

TEST_F(ContentTest, SettingsAndDisabledTypingShowTextsWhole) {
    EngineSettings settings;
    settings.textBackgroundAlpha = 0.25f;
    settings.typingEffect = false;
    Engine::ApplySettings(&settings);
    EXPECT_FLOAT_EQ(view_->opacity, 0.25f);
    Play(MakeChapter("ch", {State("s1", {Line("t1", 0.0f, "whole at once"), Wait("w1", 0.0f, "s2")})}));
    EXPECT_EQ(view_->display, "whole at once");
    EXPECT_FALSE(view_->typing);

    settings.typingEffect = true;
    Engine::ApplySettings(&settings);
    auto quiet = Line("t1", 0.0f, "no typing");
    // Typing is on in the settings again, so the flag on this one line is enough to show it whole.
    quiet->disableTyping = true;
    Play(MakeChapter("ch", {State("s1", {quiet})}));
    EXPECT_FALSE(view_->typing);
    EXPECT_EQ(view_->display, "no typing");
}

// A view that can also be rendered. Its text and popup methods do nothing and its text counts as
// complete, so only the forwarded camera depth and visibility matter.
class RenderableView final : public Content::IView, public Engine::IRenderable {
public:
    void SetTextBoxVisible(bool) override {}
    void ShowText(const std::string&, const std::string&) override {}
    void SetTextBoxOpacity(float) override {}
    void CompleteText() override {}
    bool IsTextComplete() override { return true; }
    void SetAutoIndicator(bool) override {}
    void SetReadyIndicator(bool) override {}
    void ClearQuestions() override {}
    void AddQuestion(const std::string&, const std::string&, std::function<void()>) override {}
    void CloseModals() override {}
    void ShowPopup(const std::string&, const std::string&, std::function<void()>) override {}
    void ShowYesNoModal(const std::string&, const std::string&, std::function<void()>, std::function<void()>) override {
    }
    std::int32_t CameraDepth() override { return 7; }
    void RenderTo(Platform::RenderTexture&) override {}
    void SetVisible(bool visible) override { shown = visible; }
    bool shown = true;
};

TEST_F(ContentTest, RenderingIsForwardedToARenderableViewAndCloneCarriesTheFields) {
    // The recording view gives the module no camera depth to forward, so it reports 0. The other
    // view's 7 can therefore only come from that view.
    EXPECT_EQ(content_->CameraDepth(), 0);
    auto renderable = std::make_shared<RenderableView>();
    Content::SetView(renderable);
    EXPECT_EQ(content_->CameraDepth(), 7);
    content_->SetVisible(false);
    EXPECT_FALSE(renderable->shown);
    Content::SetView(view_);

    // A value unlike the usual 2 s minimum, so a copy that was merely built afresh would be
    // noticed.
    content_->autoMinDelay = 4.5f;
    auto& parent = world_->CreateObject("copies");
    auto* copy = dynamic_cast<Content*>(content_->CloneInto(parent));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, content_);
    EXPECT_EQ(copy->GetObject().Parent(), &parent);
    EXPECT_FLOAT_EQ(copy->autoMinDelay, 4.5f);
    // The original stays the registered module.
    const auto modules = Engine::Modules();
    EXPECT_EQ(std::count(modules.begin(), modules.end(), static_cast<Engine::IModule*>(copy)), 0);
}

TEST_F(ContentTest, WithoutAViewNothingIsAccepted) {
    Content::SetView(nullptr);
    Play(MakeChapter("ch", {State("s1", {Line("t1", 0.0f, "hidden"), Wait("w1", 0.0f, "s2")}),
                            State("s2", {Line("t2", 0.0f, "x")})}));
    Frames(2);
    EXPECT_FALSE(content_->TextShown());
    EXPECT_TRUE(view_->Calls("text").empty());
    // Said once, at the first command of the module's own; the state's other ones add nothing.
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "Content: no view was installed, so the story's texts, choices and popups are not shown "
                          "(first: \"t1\")"),
              1u);
    // Counted by a fragment and without a level, so a second warning worded differently or logged
    // at another level would be found too.
    EXPECT_EQ(log_->Count("no view"), 1u);
}

// A module that moves as the scene does: a lerp under the command's id over its time, then a
// closing event without an id at its end.
class TimedMoves final : public Platform::Cloneable<TimedMoves>, public Engine::IModule {
public:
    void SetEnabled(bool) override {}
    void PrepareResources(const Engine::CommandList&, IResourcePreloader&) override {}
    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource&) override {
        auto move = std::dynamic_pointer_cast<Commands::Scene2D::MoveObjectXY>(command);
        // Refusing other commands leaves the texts, waits and answers of the same state to the
        // Content module.
        if (!move) return false;
        animator.AddLerp(move->id, move->startTime, move->time, move->easing, [this](float t) { progress = t; });
        // For a move of 1 s from 0 s this event lies at 1 s, after the wait at 0.5 s has opened.
        // The timeline thus still has something to run while the story waits, which is the
        // situation the test below is about.
        animator.AddEvent(std::nullopt, move->startTime + move->time, [this](float) { ++settled; });
        return true;
    }
    void BeginBatch(Animator&, const Engine::CommandList&, IResourceSource&) override {}
    void UpdateModule(Animator&, float) override {}

    // Starts outside the 0 to 1 range of a lerp, so a move that never ran cannot be taken for one
    // at its beginning.
    float progress = -1.0f;
    int settled = 0;

protected:
    // Registration follows enabling, and OnDisable takes it back, so the engine does not keep a
    // module that is switched off.
    void OnEnable() override { Engine::RegisterModule<TimedMoves>(*this, false, 0); }
    void OnDisable() override { Engine::UnregisterModule(*this); }
};

// The opening state moves a figure from 0 s, shows a line at 0.5 s and waits there; the two
// answers follow in the next state, or in the same state at the wait's time, or a popup does.
// Whether the move ends before, at or after the wait starts, the ready mark shows once it has
// ended and a tap then offers the answers (or the popup, whose closing goes on past it).
TEST_F(ContentTest, AWaitThatStartsWhileAMoveRunsTakesTheTap) {
    enum class Next { AnswersInNextState, AnswersAfterTheWait, PopupAfterTheWait };
    struct Case {
        float move;  // seconds; 0 is an instant move
        Next next;
    };
    const Case cases[] = {
        {0.3f, Next::AnswersInNextState},  {0.5f, Next::AnswersInNextState},  {0.6f, Next::AnswersInNextState},
        {1.0f, Next::AnswersInNextState},  {0.0f, Next::AnswersAfterTheWait}, {0.3f, Next::AnswersAfterTheWait},
        {0.5f, Next::AnswersAfterTheWait}, {0.6f, Next::AnswersAfterTheWait}, {1.0f, Next::AnswersAfterTheWait},
        {2.5f, Next::AnswersAfterTheWait}, {0.3f, Next::PopupAfterTheWait},   {1.0f, Next::PopupAfterTheWait},
    };
    // One module serves all rounds, so its count of ended moves is set back to zero in each.
    auto* moves = &world_->CreateObject("moves").AddComponent<TimedMoves>();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.move << " s, layout " << static_cast<int>(c.next));
        view_->calls.clear();
        listener_->calls.clear();
        moves->settled = 0;
        auto walk = Cmd<Commands::Scene2D::MoveObjectXY>("walk", 0.0f);
        walk->objectID = "hero";
        walk->time = c.move;
        walk->easing = Easing::EaseInOutQuad;
        auto popup = Cmd<Popup>("note", 0.5f);
        popup->text = "A note";
        std::vector<std::shared_ptr<Command>> opening{walk, Line("t1", 0.5f, "Hello")};
        std::vector<std::shared_ptr<Command>> next{Answer("a1", 0.0f, "Left", "s3"), Answer("a2", 0.0f, "Right", "s3")};
        switch (c.next) {
            case Next::AnswersInNextState: opening.push_back(Wait("w1", 0.5f, "s2")); break;
            case Next::AnswersAfterTheWait:
                opening.push_back(Wait("w1", 0.5f, "a1"));
                opening.push_back(Answer("a1", 0.5f, "Left", "s3"));
                opening.push_back(Answer("a2", 0.5f, "Right", "s3"));
                // The next state now holds a line instead of the answers. If the tap skipped the
                // answers after the wait and went to the next state, no question would be recorded
                // and the check would fail.
                next = {Line("t2", 0.0f, "Unseen")};
                break;
            case Next::PopupAfterTheWait:
                opening.push_back(Wait("w1", 0.5f, "note"));
                opening.push_back(popup);
                opening.push_back(Line("t3", 0.5f, "After the note"));
                break;
        }
        Play(MakeChapter("ch", {State("s1", opening), State("s2", next), State("s3", {Line("t4", 0.0f, "End")})}));
        // Covers the later of the move's end and the line's start, plus 0.3 s for typing "Hello":
        // a move of 0.3 s gives 0.8 s, one of 2.5 s gives 2.8 s.
        RunFor(std::max(c.move, 0.5f) + 0.3f);  // typed, and the move has ended
        EXPECT_EQ(moves->settled, 1);
        EXPECT_GT(moves->progress, 0.99f);
        EXPECT_TRUE(view_->readyShown);
        EXPECT_EQ(content_->WaitNextID(), c.next == Next::AnswersInNextState    ? OptionalId("s2")
                                          : c.next == Next::AnswersAfterTheWait ? OptionalId("a1")
                                                                                : OptionalId("note"));
        // The wait has to stay open and still take a tap after a long idle time, with no event
        // left on the timeline.
        RunFor(2.0f);  // long after the move
        Tap();
        Frames(3);
        // A single input is heard, so the tap was neither lost nor spent on completing the text,
        // and the frames after it caused no second one.
        ASSERT_EQ(listener_->calls.size(), 1u);
        if (c.next == Next::PopupAfterTheWait) {
            ASSERT_EQ(view_->popups.size(), 1u);
            view_->Answer();
            Frames(3);
            EXPECT_EQ(view_->Calls("text").back(), "text(|After the note)");
        } else {
            EXPECT_EQ(view_->Calls("question"), (Lines{"question(Left)", "question(Right)"}));
        }
    }
}

// For every command class: whether the module takes it and what it puts on the timeline, then
// what the view and the listener hear while a state holding it plays (its first answer picked,
// a popup closed), and the wait's target.
TEST_F(ContentTest, EachCommandClassReachesItsHandler) {
    // One set of values serves all classes. Those that have a purchase id keep the given "gem" and
    // do not get a generated one.
    const Common::JsonImage fields = {{"id", "c"},          {"speaker", "Ann"},   {"text", "Hi"},     {"title", "Note"},
                                      {"nextID", "s2"},     {"nextYesID", "s2"},  {"nextNoID", "s3"}, {"elseID", "s3"},
                                      {"chapterId", "ch2"}, {"purchaseID", "gem"}};
    // A batch of nothing, played a while, closes what the last one opened.
    auto settle = [this] {
        Play(MakeChapter("ch", {State("s1", {})}));
        RunFor(0.2f);
    };
    // Builds one string from parts set off by bars: how the module took the command when offered
    // directly, the view's calls, the listener's calls, and the wait's target if one is open. The
    // command is offered first and played afterwards, and the lists are cleared in between so that
    // only the playing is recorded.
    auto run = [this, &settle](const std::shared_ptr<Command>& command) {
        std::string digest = TakenBy(*content_, command, "c");
        Chapter::CommandState first = State("s1", {});
        // A null command is left out, and the state is then played empty.
        if (command) first.commands.push_back(command);
        view_->calls.clear();
        listener_->calls.clear();
        Play(MakeChapter("ch", {first, State("s2", {}), State("s3", {})}));
        RunFor(0.2f);
        // The first answer is picked and a popup closed with its first button.
        if (!view_->questions.empty()) view_->questions.front().onChoice();
        if (!view_->popups.empty()) view_->Answer();
        // Gives the state reached by the pick or the closed popup a frame before the calls are
        // read.
        Frame();
        digest += " |";
        for (const auto& call : view_->calls) digest += " " + call;
        digest += " |";
        for (const auto& call : listener_->calls) digest += " " + call;
        if (content_->WaitNextID()) digest += " | wait " + *content_->WaitNextID();
        settle();
        return digest;
    };
    settle();
    // The maps must be equal, so a command class whose result changes needs its row changed here.
    // The "Content" row shows a command the module does not take directly, though playing it gives
    // a line and a wait. In the "Choice" row, clearQuestions comes from the batch of s2 that the
    // pick loads.
    const std::map<std::string, std::string> expected = {
        {"ChapterEnd", "taken E / | | chapterEnd(c)"},
        {"Choice", "taken E | question(Hi) clearQuestions | choice(c,s2,gem)"},
        {"Content", "- | text(Ann|Hi) box(1) ready(0) ready(1) | | wait s2"},
        {"EpisodeEnd", "taken E / | | episodeEnd(c)"},
        {"HideText", "taken E | |"},
        {"JumpToChapter", "taken E / | | jumpToChapter(c,ch2)"},
        {"Popup", "taken E / e | popup(Note|Hi) |"},
        {"PopupYesNo", "taken E / | yesNo(Note|Hi) |"},
        {"PremiumChoice", "taken E | question(Hi) clearQuestions | choice(c,s2,gem)"},
        {"Text", "taken E | text(Ann|Hi) box(1) ready(0) ready(1) |"},
        {"WaitInput", "taken E / | | | wait s2"}};
    EXPECT_EQ(WhatEachCommandClassDoes(fields, run), expected);
}

}  // namespace
}  // namespace Taleweave::Player::Testing
