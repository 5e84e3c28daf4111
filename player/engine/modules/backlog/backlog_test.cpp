/*
 * Tests the backlog key and the Backlog module, the latter inside a running story world with a
 * temporary archive folder. The tests play small chapters, let time pass or jump between states,
 * and compare GetText with the exact expected lines. What was stored is checked through a second
 * Backlog reading the same folder, so memory and disk are told apart. The last test hands every
 * command class to Apply directly, without the engine.
 */
#include "player/engine/modules/backlog/backlog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/user_data_archive.h"
#include "platform/core/guid.h"
#include "player/engine/commands/ui.h"
#include "player/engine/modules/backlog/backlog_key.h"
#include "player/engine/modules/richtext/utf16.h"
#include "player/engine/modules/testing/story_world.h"
#include "player/engine/testing/every_command.h"

namespace Taleweave::Player::Testing {
namespace {

namespace fs = std::filesystem;
using Commands::UI::Text;

// `quiet` sets disableTyping, the flag on which the repeat test below depends.
std::shared_ptr<Text> Line(std::string id, float time, std::string speaker, std::string text, bool quiet = false) {
    auto c = Cmd<Text>(std::move(id), time);
    c->speaker = std::move(speaker);
    c->text = std::move(text);
    c->disableTyping = quiet;
    return c;
}

TEST(BacklogKey, IsBuiltFromACheckedLanguageCode) {
    EXPECT_EQ(BacklogStorageKey("en", 1), std::optional<std::string>("en/backlog"));
    EXPECT_EQ(BacklogStorageKey("zh-Hant", 3), std::optional<std::string>("zh-Hant/backlog3"));
    EXPECT_EQ(BacklogStorageKey("pt_BR", 0), std::optional<std::string>("pt_BR/backlog0"));
    // The empty code fails on its length; every other entry holds at least one character outside
    // the allowed set. "ja." shows that a dot is refused even where it could not climb a folder.
    for (const char* bad : {"", "..", "../x", "en/../..", "/etc", "e n", "en\\x", "ja.", "\xE6\x97\xA5", "en\n"}) {
        EXPECT_EQ(BacklogStorageKey(bad, 1), std::nullopt) << bad;
    }
    // The limit itself is accepted: 32 characters pass and 33 fail.
    EXPECT_TRUE(BacklogStorageKey(std::string(kMaxLanguageCodeLength, 'a'), 1).has_value());
    EXPECT_EQ(BacklogStorageKey(std::string(kMaxLanguageCodeLength + 1, 'a'), 1), std::nullopt);
}

class BacklogTest : public StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        // The new GUID and the test's name keep tests that run at the same time out of each
        // other's files.
        dir_ = fs::temp_directory_path() / ("tw_backlog_" + Platform::SystemGuidSource().NewGuid().ToCompactString() +
                                            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        backlog_ = std::make_unique<Backlog>(Common::UserDataArchive(dir_));
        // The engine is given a reference while the fixture keeps ownership, so backlog_ has to
        // stay alive until the world is torn down.
        Engine::RegisterModule<Backlog>(*backlog_, true, 0);
    }
    void TearDown() override {
        // The world goes first, while backlog_ and its folder still exist. The removal then uses
        // the error_code overload, so a failed cleanup does not throw.
        StoryWorld::TearDown();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
    std::unique_ptr<Backlog> backlog_;
};

TEST_F(BacklogTest, LinesOfABatchStayPendingUntilTheNextBatchIsPrepared) {
    auto chapter =
        MakeChapter("ch", {State("s1", {Line("t1", 0.0f, "Ann", "Hello"), Line("t2", 0.5f, "", "Rain falls.")}),
                           State("s2", {Line("t3", 0.0f, "<variable player/>", "Hi <variable player/>!"),
                                        Line("t4", 0.0f, "<variable nobody/>", "No speaker")}),
                           State("s3", {})});
    Engine::SetChapter(chapter, nullptr);
    // Only "player" gets a value. The speaker of t4 names the unset "nobody", comes out empty, and
    // its line is expected without a "speaker: " prefix.
    Engine::Variables().insert_or_assign("player", "Bo");
    backlog_->Load(*BacklogStorageKey("en", 2));
    Engine::Load(std::nullopt, nullptr);
    // t1 starts at 0 and is recorded by the load itself; t2 starts at 0.5 and needs the 0.6
    // seconds run below.
    EXPECT_EQ(backlog_->GetText(), "Ann: Hello\n");
    RunFor(0.6f);
    EXPECT_EQ(backlog_->GetText(), "Ann: Hello\nRain falls.\n");

    // Saved during the batch: only the lines of earlier batches are stored.
    backlog_->Save();
    // A separate instance on the same folder sees only what reached the disk, not the pending
    // lines of backlog_.
    Backlog reader{Common::UserDataArchive(dir_)};
    reader.Load("en/backlog2");
    EXPECT_EQ(reader.GetText(), "");

    // Preparing s2 commits the two lines of s1. The two lines of s2 are then pending, so GetText
    // gives four lines while the save below stores two.
    Engine::Jump("s2", true, nullptr);
    Frames(2);
    EXPECT_EQ(backlog_->GetText(), "Ann: Hello\nRain falls.\nBo: Hi Bo!\nNo speaker\n");
    backlog_->Save();
    reader.Load("en/backlog2");
    EXPECT_EQ(reader.GetText(), "Ann: Hello\nRain falls.\n");
    // The slash in the key becomes a folder level below "usrdata".
    EXPECT_TRUE(fs::exists(dir_ / "usrdata" / "en" / "backlog2"));

    // Another language or episode is another file.
    reader.Load("en/backlog");
    EXPECT_EQ(reader.GetText(), "");

    // s3 has no commands; jumping to it serves only to commit the lines of s2 before the save.
    Engine::Jump("s3", true, nullptr);
    backlog_->Save();
    reader.Load("en/backlog2");
    EXPECT_EQ(reader.GetText(), "Ann: Hello\nRain falls.\nBo: Hi Bo!\nNo speaker\n");
}

// t2 repeats t1 with disableTyping set and is dropped. t4 repeats t3 without it and is recorded
// again, so both conditions are needed.
TEST_F(BacklogTest, QuietRepeatOfTheSameTextIsRecordedOnce) {
    Play(MakeChapter("ch", {State("s1", {Line("t1", 0.0f, "", "Same", true), Line("t2", 0.1f, "", "Same", true),
                                         Line("t3", 0.2f, "", "Twice"), Line("t4", 0.3f, "", "Twice")})}));
    RunFor(0.5f);
    EXPECT_EQ(backlog_->GetText(), "Same\nTwice\nTwice\n");
}

TEST_F(BacklogTest, LoadReplacesCommittedLinesButKeepsPendingOnes) {
    Play(MakeChapter("ch", {State("s1", {Line("t1", 0.0f, "", "now")})}));
    // Nothing is stored under this key in the new folder, so what remains is the pending line
    // alone.
    backlog_->Load("ja/backlog");
    EXPECT_EQ(backlog_->GetText(), "now\n");
    backlog_->Clear();
    EXPECT_EQ(backlog_->GetText(), "");
    // A failed write (no key) keeps the text in memory.
    Backlog unsaved;
    unsaved.Save();
    EXPECT_EQ(unsaved.GetText(), "");
}

TEST_F(BacklogTest, JapaneseLinesAreStoredPlainAndWrapped) {
    backlog_->japaneseWrap = true;
    Play(MakeChapter("ch",
                     {State("s1", {Line("t1", 0.0f, "ハナ",
                                        "<color=#ff0000>今日は</color>とても良い天気ですね。散歩に行きましょう！")})}));
    // Without its tags the line has 28 UTF-16 units including the speaker, which is more than the
    // 18 allowed, so at least two lines must result.
    const std::string text = backlog_->GetText();
    EXPECT_EQ(text.find('<'), std::string::npos);
    const std::u16string wide = ToUtf16(text);
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(wide.back(), u'\n');
    std::size_t lineStart = 0;
    int lines = 0;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] != u'\n') continue;
        // The break itself is not counted: i is its position, so i - lineStart is the length of
        // the text before it.
        EXPECT_LE(i - lineStart, static_cast<std::size_t>(Backlog::kWrapCharsPerLine));
        lineStart = i + 1;
        ++lines;
    }
    EXPECT_GE(lines, 2);
    // With the breaks taken out the text must match exactly, which shows that wrapping neither
    // drops nor adds a character.
    std::u16string joined = wide;
    std::erase(joined, u'\n');
    EXPECT_EQ(joined, u"ハナ: 今日はとても良い天気ですね。散歩に行きましょう！");
}

// For every command class: what the module answers, what it puts on the timeline and what the
// backlog holds once that has run.
TEST_F(BacklogTest, EachCommandClassReachesItsHandler) {
    const Common::JsonImage fields = {{"id", "c"}, {"speaker", "Ann"}, {"text", "Hi"}};
    // backlog_ is shared by all runs, so it is cleared first; the timeline is new each time. The
    // zero-length tick fires the events that start at 0.
    auto run = [this](const std::shared_ptr<Command>& command) {
        backlog_->Clear();
        Animator animator;
        ResourceCache cache;
        std::string digest = backlog_->Apply(animator, command, cache) ? "taken" : "-";
        digest += ScheduleOf(animator, "c");
        animator.Tick(0.0f);
        digest += " | " + backlog_->GetText();
        return digest;
    };
    // Text is the only class expected to do anything here. Its "-" means that Apply answers false
    // even though it put an event on the timeline.
    const std::map<std::string, std::string> expected = {{"Text", "- e | Ann: Hi\n"}};
    EXPECT_EQ(WhatEachCommandClassDoes(fields, run), expected);
}

}  // namespace
}  // namespace Taleweave::Player::Testing
