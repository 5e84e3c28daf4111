// A chapter written as a stored object image, read back by the content loader and played
// through the real engine with the General module and a recording text module, frame by frame.

#include <gtest/gtest.h>

#include "common/binary_serializer.h"
#include "common/content_loader.h"
#include "common/stored_value.h"
#include "player/engine/commands/flow.h"
#include "player/engine/testing/engine_fixture.h"

namespace Taleweave::Player::Testing {
namespace {

using Lines = std::vector<std::string>;
using Common::StoredObject;
using Common::StoredValue;

std::shared_ptr<Commands::Content> Line(std::string id, float time, std::string text) {
    auto c = Cmd<Commands::Content>(std::move(id), time);
    c->speaker = "Ann";
    c->text = std::move(text);
    return c;
}

// intro: two lines, a visit counter and a branch on it; first: a line and a jump back;
// again: two lines, the last one ending the chapter.
std::vector<std::uint8_t> ChapterImage() {
    auto chapter = MakeChapter(
        "tale",
        {State("intro", {Line("l1", 0.0f, "Hello"), ExprCmd("e1", 0.0f, "visits++"), Line("l2", 0.5f, "How are you?"),
                         CondCmd("c1", 1.0f, "visits > 1", "again", "first")}),
         State("first", {Line("f1", 0.0f, "First time"), JumpCmd("j1", 0.2f, "intro")}),
         State("again", {Line("a1", 0.0f, "Welcome back"), Line("a2", 0.5f, "The end")})});
    auto bytes = Common::BinarySerializer::Serialize(chapter, {false, Common::Compression::DeflateCompression});
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::vector<std::uint8_t>{});
}

class EngineEndToEnd : public EngineTest {
protected:
    std::shared_ptr<Chapter> LoadChapter() {
        const auto image = ChapterImage();
        const Common::ContentLoader loader(ChapterContentTypes());
        return loader.LoadChapter<Chapter>(&image).value();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame(1.0f / 60.0f);
    }
};

TEST_F(EngineEndToEnd, AStoredChapterPlaysThroughItsBranches) {
    auto chapter = LoadChapter();
    ASSERT_TRUE(chapter);
    ASSERT_EQ(chapter->states.size(), 3u);

    Engine::SetChapter(chapter, nullptr);
    ASSERT_TRUE(Engine::HasID("l2"));
    Engine::Load(std::nullopt, nullptr);
    Frames(5);
    EXPECT_EQ(Shown(), (Lines{"show:Hello"}));
    EXPECT_EQ(journal_.Count("wait:l1"), 1);

    // The reader taps: on to the line's next command; the second line's text starts with its
    // beat, and the counter runs.
    Tap();
    EXPECT_EQ(Shown(), (Lines{"show:Hello", "show:How are you?"}));
    EXPECT_EQ(Engine::Variables().at("visits"), "1");
    Frames(40);
    EXPECT_EQ(journal_.Count("wait:l2"), 1);

    // Paused, the story holds; the tap then reaches the branch: first visit.
    Engine::SetPaused(true);
    Frames(30);
    EXPECT_FALSE(Engine::IsPlaying());
    Engine::SetPaused(false);
    Tap();
    EXPECT_EQ(Shown().back(), "show:First time");
    Frames(5);
    Tap();
    Frames(20);  // the jump back to intro: a new entry into it
    EXPECT_EQ(Shown().back(), "show:Hello");
    EXPECT_EQ(Engine::Variables().at("visits"), "1");
    Tap();
    EXPECT_EQ(Engine::Variables().at("visits"), "2");
    Frames(40);
    Tap();
    EXPECT_EQ(Shown().back(), "show:Welcome back");

    // The last line of the last state waits with no next id.
    Frames(5);
    Tap();
    Frames(40);
    EXPECT_EQ(Shown().back(), "show:The end");
    ASSERT_TRUE(moduleA_->waitingSet);
    EXPECT_FALSE(moduleA_->waiting.has_value());

    // Reset: the chapter and the variables are gone, and nothing more plays.
    Engine::Reset();
    EXPECT_TRUE(Engine::Variables().empty());
    const std::size_t shown = Shown().size();
    Frames(30);
    Tap();
    EXPECT_EQ(Shown().size(), shown);
}

TEST_F(EngineEndToEnd, ResumingFromASavedCommandAndReplayingItsSection) {
    auto chapter = LoadChapter();
    ASSERT_TRUE(chapter);
    Engine::SetChapter(chapter, nullptr);
    Engine::Variables().insert_or_assign("visits", "1");  // from the save
    ASSERT_TRUE(Engine::HasID("c1"));
    bool ready = false;
    Engine::Load("c1", [&] { ready = true; });
    EXPECT_TRUE(ready);
    // Resuming at the branch replays what lies before it (the counter runs once) and takes the
    // branch for a second visit.
    EXPECT_EQ(Engine::Variables().at("visits"), "2");
    Frames(5);
    EXPECT_EQ(Shown().back(), "show:Welcome back");

    // Back into intro by state id, then back again within it: the counter runs once per entry.
    Engine::Load("intro", nullptr);
    EXPECT_EQ(Engine::Variables().at("visits"), "2");  // e1 lies behind l1's wait
    Frames(5);
    Tap();
    EXPECT_EQ(Engine::Variables().at("visits"), "3");
    Engine::Jump("l1", true, nullptr);  // a jump back within the state replays e1's section
    Frames(5);
    Tap();
    EXPECT_EQ(Engine::Variables().at("visits"), "3");
}

}  // namespace
}  // namespace Taleweave::Player::Testing
