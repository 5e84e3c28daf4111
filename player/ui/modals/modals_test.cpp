// The modal stack and its panels, the in-game, menu and loading hosts, on panels made by the
// scene builders and pressed through their buttons.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_world.h"
#include "player/engine/story_context.h"
#include "player/ui/i18n_string.h"
#include "player/ui/interface_services.h"
#include "player/ui/modals/composite_format.h"
#include "player/ui/modals/modal_builders.h"

namespace Taleweave::Player::UI {
namespace {

using Platform::Object;
using Platform::UI::Button;
using Platform::UI::Text;

// A texture without a render device, enough for the advertisement's sizes and its release.
class FakeTexture final : public Platform::Texture {
public:
    FakeTexture(int width, int height) : Texture(width, height) {}
};

// Gives each test a world with a bare canvas and no renderer. A test builds the host it needs
// under the canvas, opens modals by calling the host and answers them through Press or
// CloseTopmost. Time moves only through Frames, so a panel's Start has not run until a test asks
// for frames.
class ModalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any text exists, so that layout needs no font files.
        Platform::UI::UiWorld::Of(world_).defaultFont = Platform::UI::FakeFontMetric::Instance();
        canvas_ = &Platform::UI::Build::MakeCanvas(world_, "Canvas");
    }

    void Frames(int count = 1) {
        // Tests that depend on a panel's Start, such as the name filter or the star listeners,
        // must run frames after opening the panel.
        for (int i = 0; i < count; ++i) world_.Tick(1.0f / 60.0f);
    }
    // Paths are relative to the canvas, as in "GameModals/ModalMessage".
    Object* Find(const std::string& path) const { return world_.Find("Canvas/" + path); }
    // Needs every parent to be active as well, so a panel under a hidden host counts as inactive.
    // Where the panel's own flag matters, the tests ask ActiveSelf through Find. A missing object
    // gives false.
    bool Active(const std::string& path) const {
        Object* o = Find(path);
        return o != nullptr && o->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) const {
        Object* o = Find(path);
        Text* t = o != nullptr ? o->GetComponent<Text>() : nullptr;
        // The path in the result makes a failed comparison name the object that was not found,
        // instead of crashing on a null pointer.
        return t != nullptr ? t->GetText() : "<missing " + path + ">";
    }
    // Presses a button as a click does; false when it is missing or not shown.
    bool Press(const std::string& path) {
        Object* o = Find(path);
        Button* b = o != nullptr ? o->GetComponent<Button>() : nullptr;
        if (b == nullptr || !b->IsInteractable()) return false;
        b->Press();
        return true;
    }

    // First, so that each test runs in a story context of its own that outlives the world.
    InterfaceServices::Scope story_;
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    // Built from sink_, which therefore has to be declared before it.
    Platform::World world_{sink_};
    // Owned by the world; SetUp fills it before a test body runs.
    Platform::UI::Canvas* canvas_ = nullptr;
};

// ---- stack ----

TEST_F(ModalsTest, StackShowsTheTopAndReShowsTheOneBelowWithItsOwnData) {
    GameModalUI& host = Build::GameModals(canvas_->GetObject());
    std::vector<std::string> calls;
    // Building the host may already have cost passes, so the test compares differences and not
    // totals.
    const int passesBefore = host.LayoutPasses();
    host.ShowMessage("First", "one", [&] { calls.push_back("first"); });
    EXPECT_TRUE(Active("GameModals"));
    EXPECT_TRUE(Active("GameModals/ModalMessage"));
    EXPECT_EQ(TextOf("GameModals/ModalMessage/Message"), "one");
    EXPECT_EQ(host.LayoutPasses(), passesBefore + 1);

    // The same panel for the second message; answering it shows the first again before the
    // second's callback runs.
    host.ShowMessage("", "two", [&] {
        // Read from inside the callback: "one" with one modal open shows that the answered entry
        // has left the stack and the entry below has been shown again by the time the callback
        // runs.
        calls.push_back("second sees " + TextOf("GameModals/ModalMessage/Message") + " with " +
                        std::to_string(host.OpenModalCount()) + " open");
    });
    EXPECT_EQ(TextOf("GameModals/ModalMessage/Message"), "two");
    // An empty caption hides its object; showing the first message again must bring it back.
    EXPECT_FALSE(Active("GameModals/ModalMessage/Caption"));
    ASSERT_TRUE(Press("GameModals/ModalMessage/BtnOK"));
    EXPECT_EQ(calls, (std::vector<std::string>{"second sees one with 1 open"}));
    EXPECT_TRUE(Active("GameModals/ModalMessage/Caption"));
    EXPECT_EQ(TextOf("GameModals/ModalMessage/Caption"), "First");

    // The panel's OK now answers the first one; closing the last opens no layout pass.
    const int passes = host.LayoutPasses();
    ASSERT_TRUE(Press("GameModals/ModalMessage/BtnOK"));
    EXPECT_EQ(calls.back(), "first");
    EXPECT_EQ(host.LayoutPasses(), passes);
    EXPECT_FALSE(host.HasOpenModals());
    EXPECT_FALSE(Active("GameModals"));
    // With the host hidden, Active would be false in any case, so the panel's own flag is checked.
    EXPECT_FALSE(Find("GameModals/ModalMessage")->ActiveSelf());
}

// Keeps a copy of the panel's callback and calls it after the question was answered, as a late
// second press would.
TEST_F(ModalsTest, CallbackRunsAtMostOnceAndMayOpenTheNextModalOnTop) {
    GameModalUI& host = Build::GameModals(canvas_->GetObject());
    ModalConfirm& confirm = *host._confirm;
    int yes = 0;
    int no = 0;
    host.ShowMessage("Below", "stays", nullptr);
    host.ShowYesNoModal(
        "Q", "Go on?",
        [&] {
            ++yes;
            // Opened while the answer is still being delivered. The question must already be off
            // the stack, or the count below would be 3 instead of 2: the message underneath and
            // this one.
            host.ShowMessage("Next", "opened by the answer", nullptr);
        },
        [&] { ++no; });
    const auto stale = confirm.Callback;  // what the panel held while the question was shown
    ASSERT_TRUE(Press("GameModals/ModalConfirm/BtnOK"));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 0);
    EXPECT_EQ(host.OpenModalCount(), 2u);
    EXPECT_EQ(TextOf("GameModals/ModalMessage/Message"), "opened by the answer");
    EXPECT_FALSE(Active("GameModals/ModalConfirm"));
    // A second answer of the same question reaches nobody and closes nothing.
    stale(true);
    stale(false);
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 0);
    EXPECT_EQ(host.OpenModalCount(), 2u);

    // An answer with no callback for it still closes the question.
    host.ShowYesNoModal("Q", "again", nullptr, nullptr);
    host.CloseTopmost();  // the back key answers no
    EXPECT_EQ(host.OpenModalCount(), 2u);
}

// Three different panels share one counter, so a single stray answer from any of them shows.
TEST_F(ModalsTest, CloseAllHidesEveryPanelTopFirstAndAnswersNobody) {
    MenuModalUI& host = Build::MenuModals(canvas_->GetObject());
    int answers = 0;
    host.ShowMessage("a", "b", [&] { ++answers; });
    host.ShowConfirm("c", "d", [&](bool) { ++answers; });
    host.ShowReview([&](int) { ++answers; });
    EXPECT_TRUE(Active("MenuModals/ModalReview"));
    host.CloseAll();
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(host.HasOpenModals());
    EXPECT_FALSE(Active("MenuModals"));
    // The layer is hidden by now, so only each panel's own flag tells whether CloseAll reached it.
    for (const char* panel : {"ModalMessage", "ModalConfirm", "ModalReview"}) {
        EXPECT_FALSE(Find(std::string("MenuModals/") + panel)->ActiveSelf()) << panel;
    }
    host.CloseAll();      // empty: nothing
    host.CloseTopmost();  // empty: nothing
    EXPECT_FALSE(Active("MenuModals"));
}

// A copy must point at its own children and start with an empty stack. References left on the
// original would make the copy's buttons answer the wrong host.
TEST_F(ModalsTest, ACopiedHostHasItsOwnPanelsAndNoOpenModals) {
    MenuModalUI& host = Build::MenuModals(canvas_->GetObject());
    // Leaves the original with an open modal, which the copy must not take over and which must
    // survive the answer given in the copy.
    host.ShowMessage("", "open in the original", nullptr);
    Object* copy = world_.Instantiate(host.GetObject(), &canvas_->GetObject());
    ASSERT_NE(copy, nullptr);
    auto* twin = copy->GetComponent<MenuModalUI>();
    ASSERT_NE(twin, nullptr);
    EXPECT_FALSE(twin->HasOpenModals());
    EXPECT_GT(host.LayoutPasses(), 0);
    EXPECT_EQ(twin->LayoutPasses(), 0);  // the passes were the original's
    // Comparing addresses proves that the references were remapped: one held by the host, one
    // inside the review's vector of stars and one inside the advertisement panel.
    EXPECT_EQ(&twin->_messageView->GetObject(), copy->FindChild("ModalMessage"));
    EXPECT_EQ(&twin->_review->_stars[0]->GetObject(), copy->FindChild("ModalReview/Stars/Star0"));
    EXPECT_EQ(&twin->_ad->_image->GetObject(), copy->FindChild("ModalAd/Image"));
    // Stays empty until an answer comes, so "no" can be told from no answer at all.
    std::optional<bool> answer;
    twin->ShowConfirm("", "in the copy", [&](bool b) { answer = b; });
    EXPECT_EQ(twin->_confirm->_message->GetText(), "in the copy");
    EXPECT_NE(host._confirm->_message->GetText(), "in the copy");
    // The copy's buttons answer the copy's modal.
    copy->FindChild("ModalConfirm/BtnCancel")->GetComponent<Button>()->Press();
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(twin->HasOpenModals());
    EXPECT_TRUE(host.HasOpenModals());
}

// The back key (CloseTopmost) on each kind of modal.
TEST_F(ModalsTest, BackKeyAnswersPerPanel) {
    // Each case opens one modal, sends the back key and compares the recorded answers. The
    // recorders turn the different answer types into strings so that one table covers them all.
    MenuModalUI& host = Build::MenuModals(canvas_->GetObject());
    std::vector<std::string> answers;
    // Text is recorded in quotes, so an empty answer reads "\"\"" and cannot be mistaken for an
    // absent one, which reads "null".
    const auto text = [&](std::optional<std::string> s) { answers.push_back(s ? "\"" + *s + "\"" : "null"); };
    const auto flag = [&](bool b) { answers.push_back(b ? "true" : "false"); };
    struct Case {
        std::string name;
        std::function<void()> open;
        std::string answer;  // empty: no answer, the modal stays
    };
    auto texture = std::make_shared<FakeTexture>(4, 2);
    const std::vector<Case> cases = {
        {"message", [&] { host.ShowMessage("c", "t", [&] { answers.push_back("ok"); }); }, "ok"},
        {"confirm", [&] { host.ShowConfirm("c", "t", flag); }, "false"},
        {"prize", [&] { host.ShowLoginBonus(3, [&] { answers.push_back("ok"); }); }, "ok"},
        {"rubies", [&] { host.ShowNotEnoughRuby(std::nullopt, flag); }, "false"},
        {"tickets", [&] { host.ShowNotEnoughTicket(std::nullopt, flag); }, "false"},
        {"ad", [&] { host.ShowAd(texture, flag); }, "false"},
        {"review", [&] { host.ShowReview([&](int n) { answers.push_back(std::to_string(n)); }); }, "0"},
        {"input closable", [&] { host.ShowNameInput("m", "v", 10, true, text); }, "null"},
        {"input not closable", [&] { host.ShowNameInput("m", "v", 10, false, text); }, ""},
        {"list",
         [&] {
             host.ShowList("m", {"a", "b"}, text);
         },
         "null"},
    };
    for (const Case& c : cases) {
        // The case that may not be closed leaves its modal open, so each round first empties the
        // stack and then the recorded answers.
        host.CloseAll();
        answers.clear();
        c.open();
        host.CloseTopmost();
        if (c.answer.empty()) {
            // A refused back key must neither answer nor take the modal down.
            EXPECT_TRUE(answers.empty()) << c.name;
            EXPECT_EQ(host.OpenModalCount(), 1u) << c.name;
        } else {
            // Comparing the whole list also catches an answer given twice.
            EXPECT_EQ(answers, std::vector<std::string>{c.answer}) << c.name;
            EXPECT_FALSE(host.HasOpenModals()) << c.name;
        }
    }

    // The loading host's list can only be left by choosing.
    LoadingModalUI& loading = Build::LoadingModals(canvas_->GetObject());
    answers.clear();
    loading.ShowList("Language", {"English", "日本語"}, text);
    loading.CloseTopmost();
    EXPECT_FALSE(Active("LoadingModals/ModalList/BtnClose"));
    EXPECT_FALSE(Active("LoadingModals/ModalList/BtnBack"));
    // Called directly because the buttons are hidden: OnClose itself has to refuse, not just its
    // buttons.
    loading._list->OnClose();
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(loading.HasOpenModals());
    // Index 1 is the second option. Choosing needs no permission to close, so OK still answers and
    // the modal leaves.
    loading._list->_dropDown->SetValue(1);
    ASSERT_TRUE(Press("LoadingModals/ModalList/BtnOK"));
    EXPECT_EQ(answers, std::vector<std::string>{"\"日本語\""});
}

// ---- panels ----

TEST_F(ModalsTest, PanelsStartHiddenAndRegisterTheirFixedTexts) {
    // Only these two keys have a text here; they are the ones the test looks at.
    I18NString::SetI18N(std::map<std::string, std::string>{{"BUTTON_YES", "Yes"}, {"MS_NOT_ENOUGH_RUBY", "No rubies"}});
    MenuModalUI& host = Build::MenuModals(canvas_->GetObject());
    // A panel left active in the scene hides itself when it starts.
    host.SetLayerVisible(true);
    // With the layer visible, both panels become active in the hierarchy and can start within the
    // two frames that follow.
    Find("MenuModals/ModalConfirm")->SetActive(true);
    Find("MenuModals/ModalNotEnoughRuby")->SetActive(true);
    Frames(2);
    EXPECT_FALSE(Find("MenuModals/ModalConfirm")->ActiveSelf());
    // The label was registered when the panel started, so it stays translated although the panel
    // has hidden itself again.
    EXPECT_EQ(TextOf("MenuModals/ModalConfirm/BtnOK/Text"), "Yes");
    // The shortage message of the scene is a key and shows its text.
    EXPECT_EQ(TextOf("MenuModals/ModalNotEnoughRuby/Message"), "No rubies");
    // A message an entry wrote is shown as written.
    host.ShowNotEnoughRuby(std::string("BUTTON_YES but written"), nullptr);
    Frames(2);
    EXPECT_EQ(TextOf("MenuModals/ModalNotEnoughRuby/Message"), "BUTTON_YES but written");
}

// Checks the filter twice: alone, one unit at a time, and installed in the input field, where
// pasted text has to pass through it too.
TEST_F(ModalsTest, NameFilterKeepsLettersAndDigitsOnTypingAndPaste) {
    struct Case {
        std::u16string typed;
        std::u16string kept;
    };
    const Case cases[] = {
        {u"a b-1", u"ab1"},     {u"かなカナ漢字", u"かなカナ漢字"},
        {u"１２３", u"１２３"},                // full-width digits
        {u"Ǆǅ", u"Ǆǅ"},                        // titlecase
        {u"ʰー", u"ʰー"},                      // modifier letters
        {u"x😀y", u"xy"},                       // both halves of the emoji are dropped
        {u"\n\t.,!?_@", u""},   {u"Ⅻ²", u""},  // letter-like numbers and superscripts are not Nd
    };
    // Plays the part of the field: each unit is offered together with the text kept so far and is
    // appended only when the filter returns something other than 0. In "x😀y" the emoji is two
    // units, so four go in and two stay.
    for (const Case& c : cases) {
        std::u16string kept;
        for (char16_t unit : c.typed) {
            if (char16_t out = NameCharacterFilter(kept, static_cast<int>(kept.size()), unit)) kept += out;
        }
        EXPECT_EQ(kept, c.kept) << Platform::UI::ToUtf8(c.typed);
    }

    MenuModalUI& host = Build::MenuModals(canvas_->GetObject());
    // Starts with a text no modal answers, so an absent answer can be told from a callback that
    // never ran.
    std::optional<std::string> name = "unset";
    host.ShowNameInput("Your name", "", 10, true, [&](std::optional<std::string> s) { name = std::move(s); });
    Frames(2);  // the panel starts and installs the filter
    auto* field = Find("MenuModals/ModalInput/InputField")->GetComponent<Platform::UI::InputField>();
    field->ActivateInputField();
    // The space, the hyphen, the second space and both halves of the emoji are refused, which
    // leaves 7 units.
    field->Paste("Ta ro-1 太郎😀");
    EXPECT_EQ(field->GetText(), "Taro1太郎");
    field->Paste("ABCDEFGH");  // the limit of 10 units
    // With 7 of 10 units taken, the first 3 of the 8 pasted letters fit and the rest is cut off.
    EXPECT_EQ(field->GetText(), "Taro1太郎ABC");
    ASSERT_TRUE(Press("MenuModals/ModalInput/BtnOK"));
    EXPECT_EQ(name, "Taro1太郎ABC");

    // OK on an empty input answers the empty text; close and back answer none.
    host.ShowNameInput("Your name", "", 10, true, [&](std::optional<std::string> s) { name = std::move(s); });
    ASSERT_TRUE(Press("MenuModals/ModalInput/BtnOK"));
    // Empty text is an answer of its own and differs from none.
    EXPECT_EQ(name, "");
    for (const char* button : {"BtnClose", "BtnBack"}) {
        // Reset for each button, or the second round would pass on the first one's result.
        name = "unset";
        host.ShowNameInput("Your name", "x", 10, true, [&](std::optional<std::string> s) { name = std::move(s); });
        ASSERT_TRUE(Press(std::string("MenuModals/ModalInput/") + button));
        EXPECT_EQ(name, std::nullopt) << button;
    }
    // Without permission to close, neither button shows.
    host.ShowNameInput("Your name", "x", 10, false, nullptr);
    EXPECT_FALSE(Active("MenuModals/ModalInput/BtnClose"));
    EXPECT_FALSE(Active("MenuModals/ModalInput/BtnBack"));
}

// Covering a modal and uncovering it shows its entry afresh: what the entry was opened with
// returns, and what the user did on the panel in between does not.
TEST_F(ModalsTest, CoveredPanelsGetTheirEntrysDataBack) {
    MenuModalUI& host = Build::MenuModals(canvas_->GetObject());
    Frames(1);
    std::optional<std::string> name;
    host.ShowNameInput("Name", "preset", 10, true, [&](std::optional<std::string> s) { name = std::move(s); });
    Frames(2);
    auto* field = Find("MenuModals/ModalInput/InputField")->GetComponent<Platform::UI::InputField>();
    // Changes the field but not the entry, which still holds "preset".
    field->SetText("typed");
    host.ShowMessage("", "on top", nullptr);
    ASSERT_TRUE(Press("MenuModals/ModalMessage/BtnOK"));
    EXPECT_EQ(field->GetText(), "preset");

    // A review covered and shown again has no star lit.
    host.CloseAll();
    // No rating is negative, so -1 means that no answer came.
    int stars = -1;
    host.ShowReview([&](int n) { stars = n; });
    Frames(2);
    // Star index 2 lights 0, 1 and 2. This works through the listeners the panel installs when it
    // starts, hence the frames before it.
    host._review->_stars[2]->SetIsOn(true);
    EXPECT_EQ(host._review->LitStars(), 3);
    host.ShowMessage("", "on top", nullptr);
    ASSERT_TRUE(Press("MenuModals/ModalMessage/BtnOK"));
    EXPECT_EQ(host._review->LitStars(), 0);
    ASSERT_TRUE(Press("MenuModals/ModalReview/BtnSubmit"));
    // The answer counts the stars lit at the moment of the press; the three from before the
    // covering are gone.
    EXPECT_EQ(stars, 0);
}

// Each case presses stars in order and then a button. The panel is the same throughout, so a case
// without presses also shows that nothing is left over from the rating before.
TEST_F(ModalsTest, ReviewStarsGiveTheRating) {
    MenuModalUI& host = Build::MenuModals(canvas_->GetObject());
    struct Case {
        std::vector<int> pressed;  // star positions, in order
        std::string button;
        int rating;
    };
    // Pressing star 2 lights three stars; pressing star 0 afterwards clears the two above it and
    // leaves one. A second press on star 3 turns it off for a moment, then its listener lights 0
    // to 3 again, which gives 4. The cancel button answers 0 whatever is lit.
    const Case cases[] = {
        {{2}, "BtnSubmit", 3}, {{2, 0}, "BtnSubmit", 1}, {{}, "BtnSubmit", 0},
        {{4}, "BtnCancel", 0}, {{3, 3}, "BtnSubmit", 4},  // a lit star pressed again stays lit
    };
    for (const Case& c : cases) {
        int rating = -1;
        host.ShowReview([&](int n) { rating = n; });
        // Lets the panel start, so that its star listeners are in place before the first press.
        Frames(2);
        for (int star : c.pressed) {
            auto* toggle = host._review->_stars[static_cast<size_t>(star)].Get();
            toggle->SetIsOn(!toggle->IsOn());  // what a click on the star does
        }
        ASSERT_TRUE(Press("MenuModals/ModalReview/" + c.button));
        EXPECT_EQ(rating, c.rating) << c.button << " after " << c.pressed.size() << " presses";
        EXPECT_FALSE(host.HasOpenModals());
    }
}

TEST_F(ModalsTest, ListAnswersTheSelectedOptionOrNone) {
    MenuModalUI& host = Build::MenuModals(canvas_->GetObject());
    std::optional<std::string> chosen = "unset";
    const auto keep = [&](std::optional<std::string> s) { chosen = std::move(s); };
    host.ShowList("Pick", {"one", "two", "three"}, keep);
    // Index 1 of the three options, so OK must answer "two".
    host._list->_dropDown->SetValue(1);
    ASSERT_TRUE(Press("MenuModals/ModalList/BtnOK"));
    EXPECT_EQ(chosen, "two");
    // The index stays when the options are replaced; outside the shorter list it answers none.
    host._list->_dropDown->SetValue(2);
    host.ShowList("Pick", {"only"}, keep);
    // Index 2 lies outside a list of one option, so OK has no text to give and answers none.
    EXPECT_EQ(host._list->_dropDown->Value(), 2);
    ASSERT_TRUE(Press("MenuModals/ModalList/BtnOK"));
    EXPECT_EQ(chosen, std::nullopt);
    host.ShowList("Pick", {"a", "b"}, keep);
    ASSERT_TRUE(Press("MenuModals/ModalList/BtnClose"));
    EXPECT_EQ(chosen, std::nullopt);
}

TEST_F(ModalsTest, BonusAndShortageTexts) {
    I18NString::SetI18N(std::map<std::string, std::string>{
        {"LOGIN_BONUS_TITLE", "Daily bonus"},
        {"LOGIN_BONUS_RUBY_MESSAGE", "You got {0} ruby"},  // the singular is not formatted
        {"LOGIN_BONUS_RUBIES_MESSAGE", "You got {0} rubies"},
        {"CHAPTER_COMPLETE_BONUS_TITLE", "Chapter done"},
        {"CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE", "One ruby for you"},
        {"CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", "{0:D2} rubies for you"},
        {"MS_NOT_ENOUGH_RUBY", "Not enough rubies"},
        {"GET_TICKET_NOW", "Get a ticket"},
    });
    MenuModalUI& host = Build::MenuModals(canvas_->GetObject());
    struct Case {
        bool login;
        int rubies;
        std::string caption;
        std::string text;
    };
    // Only exactly 1 takes the singular text; 0 and -3 use the plural. The plural is formatted:
    // with "{0:D2}", 5 becomes "05".
    const Case cases[] = {
        {true, 1, "Daily bonus", "You got {0} ruby"},   {true, 2, "Daily bonus", "You got 2 rubies"},
        {true, 0, "Daily bonus", "You got 0 rubies"},   {true, -3, "Daily bonus", "You got -3 rubies"},
        {false, 1, "Chapter done", "One ruby for you"}, {false, 5, "Chapter done", "05 rubies for you"},
    };
    for (const Case& c : cases) {
        // Counts the callback, so that one press of OK must mean exactly one call.
        int ok = 0;
        if (c.login) {
            host.ShowLoginBonus(c.rubies, [&] { ++ok; });
        } else {
            host.ShowEpisodeBonus(c.rubies, [&] { ++ok; });
        }
        EXPECT_TRUE(Active("MenuModals/ModalPrize"));
        EXPECT_EQ(TextOf("MenuModals/ModalPrize/Caption"), c.caption);
        EXPECT_EQ(TextOf("MenuModals/ModalPrize/Message"), c.text);
        ASSERT_TRUE(Press("MenuModals/ModalPrize/BtnOK"));
        EXPECT_EQ(ok, 1);
    }

    // An absent message falls back to the translated text, while an empty one is a message and is
    // shown empty.
    const std::pair<std::optional<std::string>, std::string> shortages[] = {
        {std::nullopt, "Not enough rubies"}, {"", ""}, {"Buy more", "Buy more"}};
    for (const auto& [message, shown] : shortages) {
        std::optional<bool> answer;
        host.ShowNotEnoughRuby(message, [&](bool b) { answer = b; });
        EXPECT_EQ(TextOf("MenuModals/ModalNotEnoughRuby/Message"), shown);
        ASSERT_TRUE(Press("MenuModals/ModalNotEnoughRuby/BtnOK"));
        EXPECT_EQ(answer, true);
    }
    host.ShowNotEnoughTicket(std::nullopt, nullptr);
    EXPECT_TRUE(Active("MenuModals/ModalNotEnoughTicket"));
    // Without a message, the ticket panel takes its text from GET_TICKET_NOW.
    EXPECT_EQ(TextOf("MenuModals/ModalNotEnoughTicket/Message"), "Get a ticket");
    ASSERT_TRUE(Press("MenuModals/ModalNotEnoughTicket/BtnOK"));  // no callback: it still closes
    EXPECT_FALSE(host.HasOpenModals());
}

// Follows the picture's ownership: the modal takes it over when shown, may be covered and shown
// again, and destroys it when it leaves the stack, whether answered or not.
TEST_F(ModalsTest, AdvertisementPictureIsFittedAndReleasedWhenTheModalLeaves) {
    MenuModalUI& host = Build::MenuModals(canvas_->GetObject());
    // Missing or destroyed pictures answer false at once and open nothing.
    std::vector<bool> answers;
    host.ShowAd(nullptr, [&](bool b) { answers.push_back(b); });
    auto destroyed = std::make_shared<FakeTexture>(4, 4);
    // The pointer stays non-null, so the host has to test the destroyed state as well as null.
    destroyed->Destroy();
    host.ShowAd(destroyed, [&](bool b) { answers.push_back(b); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_FALSE(host.HasOpenModals());

    // 400 x 200 pixels in a frame 800 wide: 800 x 400.
    host._ad->_rect->SetSizeWithCurrentAnchors(0, 800.0f);
    auto picture = std::make_shared<FakeTexture>(400, 200);
    // Starts as true so that a false afterwards proves two things: the callback ran, and the
    // picture was still usable inside it.
    bool destroyedInCallback = true;
    host.ShowAd(picture, [&](bool ok) {
        answers.push_back(ok);
        destroyedInCallback = picture->IsDestroyed();
    });
    const Platform::Rect shown = host._ad->_image->Rect().GetRect();
    EXPECT_FLOAT_EQ(shown.width, 800.0f);
    EXPECT_FLOAT_EQ(shown.height, 400.0f);
    EXPECT_EQ(host._ad->_image->GetTexture(), picture);
    // Covered by another modal, the panel lets the picture go; shown again, it has it back.
    host.ShowMessage("", "on top", nullptr);
    EXPECT_NE(host._ad->_image->GetTexture(), picture);
    ASSERT_TRUE(Press("MenuModals/ModalMessage/BtnOK"));
    // Being covered takes the picture off the panel but must not release it, since the same object
    // has to return.
    EXPECT_EQ(host._ad->_image->GetTexture(), picture);
    ASSERT_TRUE(Press("MenuModals/ModalAd/BtnOK"));
    EXPECT_EQ(answers.back(), true);
    EXPECT_FALSE(destroyedInCallback);
    // Released after the callback, which still saw it intact.
    EXPECT_TRUE(picture->IsDestroyed());

    // CloseAll answers nobody but still releases the picture.
    auto second = std::make_shared<FakeTexture>(10, 10);
    host.ShowAd(second, [&](bool b) { answers.push_back(b); });
    const size_t before = answers.size();
    host.CloseAll();
    EXPECT_EQ(answers.size(), before);
    // Release is tied to the entry leaving the stack, not to an answer, so it happens here
    // although no callback ran.
    EXPECT_TRUE(second->IsDestroyed());
}

// ---- in-game ----

TEST_F(ModalsTest, EndModalsShowTheirButtonsAndStayUntilCloseAll) {
    GameModalUI& host = Build::GameModals(canvas_->GetObject());
    std::vector<std::string> calls;
    // Makes a callback that records a name. The name is captured by copy because the callback
    // outlives this call; the list is captured by reference and shared by them all.
    const auto call = [&](std::string name) { return [&calls, name] { calls.push_back(name); }; };
    struct Case {
        bool freeRestart;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    const Case chapterCases[] = {
        {true, {"BtnRestartFree", "BtnContinue", "BtnDramaList"}, {"BtnRestartTicket"}},
        {false, {"BtnRestartTicket", "BtnContinue", "BtnDramaList"}, {"BtnRestartFree"}},
    };
    for (const Case& c : chapterCases) {
        calls.clear();
        // Lies under the end modal to show two things: the end modal covers it, and CloseAll later
        // takes it down without running its callback.
        host.ShowMessage("", "below", [&] { calls.push_back("message"); });
        host.ShowChapterEnd(c.freeRestart, call("restart"), call("continue"), call("list"));
        EXPECT_FALSE(Active("GameModals/ModalMessage"));
        for (const auto& b : c.shown) EXPECT_TRUE(Active("GameModals/ModalChapterEnd/" + b)) << b;
        for (const auto& b : c.hidden) EXPECT_FALSE(Active("GameModals/ModalChapterEnd/" + b)) << b;
        // The first name in each case is the restart button belonging to it: free or ticket. All
        // three buttons can be pressed in a row because none of them closes the modal.
        ASSERT_TRUE(Press("GameModals/ModalChapterEnd/" + c.shown[0]));
        ASSERT_TRUE(Press("GameModals/ModalChapterEnd/BtnContinue"));
        ASSERT_TRUE(Press("GameModals/ModalChapterEnd/BtnDramaList"));
        host.CloseTopmost();  // the back key leaves it
        EXPECT_EQ(calls, (std::vector<std::string>{"restart", "continue", "list"}));
        EXPECT_TRUE(Active("GameModals/ModalChapterEnd"));
        host.CloseAll();
        // Still the three presses; neither the end modal nor the message below it was answered by
        // CloseAll.
        EXPECT_EQ(calls.size(), 3u);
        EXPECT_FALSE(host.HasOpenModals());
    }

    calls.clear();
    // The missing season callback hides its button.
    host.ShowGameEnd(call("chapter"), call("episode"), nullptr, call("list"));
    EXPECT_FALSE(Active("GameModals/ModalGameEnd/BtnSelectSeason"));
    for (const char* b : {"BtnRestartChapter", "BtnRestartEpisode", "BtnDramaList"}) {
        EXPECT_TRUE(Active(std::string("GameModals/ModalGameEnd/") + b)) << b;
    }
    host.CloseAll();
    // A missing chapter or list callback does not hide its button: both can still be pressed and
    // do nothing.
    host.ShowGameEnd(nullptr, call("episode"), call("season"), nullptr);
    for (const char* b : {"BtnRestartChapter", "BtnRestartEpisode", "BtnSelectSeason", "BtnDramaList"}) {
        ASSERT_TRUE(Press(std::string("GameModals/ModalGameEnd/") + b)) << b;
    }
    // Four buttons were pressed and two had callbacks, so two names remain, in the order of the
    // presses.
    EXPECT_EQ(calls, (std::vector<std::string>{"episode", "season"}));
    EXPECT_TRUE(host.HasOpenModals());
}

// Messages with Japanese text lose their tags, get no-break spaces and are broken into short
// lines, whereas captions and Latin text pass through untouched.
TEST_F(ModalsTest, JapaneseMessagesAreWrappedWithoutMarkup) {
    GameModalUI& host = Build::GameModals(canvas_->GetObject());
    const std::string japanese = "<b>今日</b>はとても良い天気ですね。散歩に行きましょう、 公園 まで。";
    host.ShowMessage("<b>題</b>", japanese, nullptr);
    // Measured in UTF-16 units, where each of these characters is one; in UTF-8 bytes the line
    // limit would mean something else.
    const std::u16string shown = Platform::UI::ToUtf16(TextOf("GameModals/ModalMessage/Message"));
    EXPECT_EQ(shown.find(u'<'), std::u16string::npos);
    EXPECT_EQ(shown.find(u' '), std::u16string::npos);  // spaces became no-break spaces
    EXPECT_NE(shown.find(u'\u00A0'), std::u16string::npos);
    size_t start = 0;
    // Takes the text line by line. The last line has no break after it, so its end is the end of
    // the text; start then moves one past the size and the loop ends.
    while (start <= shown.size()) {
        size_t end = shown.find(u'\n', start);
        if (end == std::u16string::npos) end = shown.size();
        EXPECT_LE(end - start, 16u);
        start = end + 1;
    }
    // At least one break must exist, so the length check above has seen more than one line.
    EXPECT_NE(shown.find(u'\n'), std::u16string::npos);
    EXPECT_EQ(TextOf("GameModals/ModalMessage/Caption"), "<b>題</b>");  // the caption is never changed

    const std::string latin = "<b>Hello</b> there, a long line of Latin text that is never broken here";
    // Without Japanese text the message comes back whole, tags included.
    EXPECT_EQ(host.MessageText(latin), latin);
    // Zero switches the treatment off altogether: the tags and plain spaces stay as well.
    host._jpCharsPerLine = 0;
    EXPECT_EQ(host.MessageText(japanese), japanese);
}

TEST_F(ModalsTest, CompositeFormatting) {
    // Placeholders count from 0, so {0} is 7, {1} is "Aki" and {2} is -5.
    const std::vector<FormatArgument> args = {FormatArgument(std::int64_t{7}), FormatArgument(std::string("Aki")),
                                              FormatArgument(std::int64_t{-5})};
    // Dn pads the digits with zeros and leaves the sign out of the count, so -5 as D3 gives
    // "-005". A width of 4 aligns right and -4 aligns left. Doubled braces stand for one, so
    // "{{{0}}}" is a brace, the value and a brace. With three arguments {3} has no value and stays
    // as written.
    const std::pair<std::string, std::string> cases[] = {
        {"{0}", "7"},
        {"{0:D2}:{2:D3}", "07:-005"},
        {"{1} has {0} rubies", "Aki has 7 rubies"},
        {"[{0,4}][{0,-4}]", "[   7][7   ]"},
        {"{{0}} {{{0}}}", "{0} {7}"},
        {"{3} {x} {0:Q} {", "{3} {x} {0:Q} {"},  // malformed items stay as written
        {"a } b", "a } b"},
        {"", ""},
    };
    for (const auto& [format, text] : cases) EXPECT_EQ(FormatComposite(format, args), text) << format;
}

}  // namespace
}  // namespace Taleweave::Player::UI
