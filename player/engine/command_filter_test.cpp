/*
 * Runs small hand-made lists through the expansion and compares the outcome entry by entry. Input
 * records have fixed ids and times, and each expected list mixes them with descriptions of the new
 * Text and WaitInput records. Shared records must be the very same objects; new ones have no known
 * pointer, so their fields are checked instead.
 */
#include "player/engine/command_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/engine/commands/audio.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/scene2d.h"
#include "player/engine/commands/ui.h"

namespace Taleweave::Player {
namespace {

using namespace Commands;
using List = CommandFilter::CommandList;

// Replaces the constructor's fresh id with a fixed one, so that a test can expect it as a next id.
template <class T>
std::shared_ptr<T> Make(std::string id, float time) {
    auto c = std::make_shared<T>();
    c->id = std::move(id);
    c->startTime = time;
    return c;
}

std::shared_ptr<Content> Line(std::string id, float time, std::string text) {
    auto c = Make<Content>(std::move(id), time);
    c->speaker = "Ann";
    c->text = std::move(text);
    return c;
}

// One element of the expected result: a shared input record, or a new Text / WaitInput.
struct Expect {
    // The kind decides which of the fields below count.
    enum Kind { Same, Text, Wait } kind;
    std::shared_ptr<Command> same;  // Same
    std::string text;               // Text
    std::string id;                 // Wait: the line's id
    float time = 0.0f;              // Text and Wait
    OptionalId next;                // Wait
};

Expect Same(std::shared_ptr<Command> c) { return {Expect::Same, std::move(c), {}, {}, 0.0f, {}}; }
Expect TextAt(std::string text, float time) { return {Expect::Text, nullptr, std::move(text), {}, time, {}}; }
Expect WaitFor(std::string id, float time, OptionalId next) {
    return {Expect::Wait, nullptr, {}, std::move(id), time, std::move(next)};
}

// A failed ASSERT leaves only this function, and the calling test goes on. The sizes are compared
// first because expected is indexed by positions in got.
void Check(const List& got, const std::vector<Expect>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const Expect& e = expected[i];
        switch (e.kind) {
            // Compares pointers, so an equal copy would fail; a null entry matches an expected
            // null.
            case Expect::Same: EXPECT_EQ(got[i], e.same); break;
            case Expect::Text: {
                auto text = std::dynamic_pointer_cast<UI::Text>(got[i]);
                ASSERT_TRUE(text);
                EXPECT_EQ(text->text, e.text);
                EXPECT_EQ(text->speaker, "Ann");
                EXPECT_FALSE(text->disableTyping);
                EXPECT_EQ(text->startTime, e.time);
                EXPECT_EQ(text->id.size(), 36u);  // a fresh id of its own
                break;
            }
            case Expect::Wait: {
                auto wait = std::dynamic_pointer_cast<UI::WaitInput>(got[i]);
                ASSERT_TRUE(wait);
                EXPECT_EQ(wait->id, e.id);
                EXPECT_EQ(wait->startTime, e.time);
                EXPECT_EQ(wait->nextID, e.next);
                break;
            }
        }
    }
}

// The line is last in its list, so the wait takes the id passed in, or none.
TEST(CommandFilter, LineAloneWaitsForTheNextState) {
    auto a = Line("A", 0.0f, "hello");
    Check(CommandFilter::Expand(List{a}, "S"), {TextAt("hello", 0.0f), WaitFor("A", 0.0f, "S")});
    Check(CommandFilter::Expand(List{a}, std::nullopt), {TextAt("hello", 0.0f), WaitFor("A", 0.0f, std::nullopt)});
}

// The Text goes before X and takes X's time 0, not the line's 2. Z follows the line, so the wait
// names Z and S goes unused.
TEST(CommandFilter, TextStartsWithTheBeat) {
    auto x = Make<Scene2D::AddObject>("X", 0.0f);
    auto y = Make<Scene2D::MoveObjectXY>("Y", 1.0f);
    auto a = Line("A", 2.0f, "line");
    auto z = Make<Audio::PlaySFX>("Z", 2.5f);
    Check(CommandFilter::Expand(List{x, y, a, z}, "S"),
          {TextAt("line", 0.0f), Same(x), Same(y), WaitFor("A", 2.0f, "Z"), Same(z)});
}

// W at index 0 moves the start of the beat to 1, so the Text goes in there with X's time 3, not
// W's 1.
TEST(CommandFilter, BeatBeginsAfterABlockingCommand) {
    auto w = Make<UI::WaitInput>("W", 1.0f);
    auto x = Make<Scene2D::AddObject>("X", 3.0f);
    auto a = Line("A", 5.0f, "line");
    Check(CommandFilter::Expand(List{w, x, a}, std::nullopt),
          {Same(w), TextAt("line", 3.0f), Same(x), WaitFor("A", 5.0f, std::nullopt)});
}

// The wait for A takes X's id before B is reached, and keeps it when the second Text is put in
// ahead of X. That Text starts at X's time 4, since a new beat begins after the first wait.
TEST(CommandFilter, TwoLinesInOneList) {
    auto a = Line("A", 0.0f, "first");
    auto x = Make<Scene2D::AddObject>("X", 4.0f);
    auto b = Line("B", 6.0f, "second");
    Check(CommandFilter::Expand(List{a, x, b}, "S"),
          {TextAt("first", 0.0f), WaitFor("A", 0.0f, "X"), TextAt("second", 4.0f), Same(x), WaitFor("B", 6.0f, "S")});
    // Back to back: the second line's beat starts at itself.
    auto c = Line("C", 1.0f, "third");
    Check(CommandFilter::Expand(List{a, c}, "S"),
          {TextAt("first", 0.0f), WaitFor("A", 0.0f, "C"), TextAt("third", 1.0f), WaitFor("C", 1.0f, "S")});
}

// The result holds the same pointer as the input, so the fix shows through t.
TEST(CommandFilter, LegacyRecordsAreFixedInPlace) {
    auto t = Make<Scene2D::ObjectTransition>("T", 0.0f);
    t->type = Scene2D::ObjectTransition::Type::FadeOut;
    const List out = CommandFilter::Expand(List{t}, std::nullopt);
    Check(out, {Same(t)});
    EXPECT_EQ(t->type, Scene2D::ObjectTransition::Type::Fade);
    EXPECT_TRUE(t->outTransition);
}

// Equal vectors of shared pointers hold the same records in the same order; the differing data
// pointers show that the array is a copy.
TEST(CommandFilter, ListsWithoutLinesComeBackEqualInANewArray) {
    auto x = Make<Scene2D::AddObject>("X", 0.0f);
    auto c = Make<UI::Choice>("C", 1.0f);
    const List input{x, nullptr, c};
    const List out = CommandFilter::Expand(input, "S");
    EXPECT_EQ(out, input);
    EXPECT_NE(out.data(), input.data());
    EXPECT_FALSE(CommandFilter::Expand(std::optional<List>(), "S").has_value());
    // The input array is not changed by an expansion.
    auto a = Line("A", 0.0f, "x");
    const List withLine{a};
    CommandFilter::Expand(withLine, "S");
    ASSERT_EQ(withLine.size(), 1u);
    EXPECT_EQ(withLine[0], a);
}

// The null at index 1 leaves the start of the beat at 0, so the Text still goes before X with time
// 2.
TEST(CommandFilter, NullEntriesDoNotEndABeat) {
    auto x = Make<Scene2D::AddObject>("X", 2.0f);
    auto a = Line("A", 3.0f, "line");
    Check(CommandFilter::Expand(List{x, nullptr, a}, "S"),
          {TextAt("line", 2.0f), Same(x), Same(nullptr), WaitFor("A", 3.0f, "S")});
}

}  // namespace
}  // namespace Taleweave::Player
