/*
 * Stands in for the screen and the story's listener and turns the calls made to them into short
 * strings, so a test can compare what happened and in which order. ShowText starts a text, Type or
 * CompleteText finishes it, and IsTextComplete reads the typing flag they share. Questions and
 * popups wait with their callbacks until a clearing call removes them or, for popups, Answer does.
 * The recorded state is public, so a test can also set the typing speed or the listener's reply
 * before it plays.
 */
#pragma once
// A recording view and listener for tests of the text-and-choice module. The view types its
// texts as the game's text box does (RichText::Reveal of elapsed time x typing speed, once per
// frame through Type) and keeps the offered answers and open popups so a test can pick and
// answer them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/engine/modules/content/content.h"
#include "player/engine/modules/richtext/rich_text.h"

namespace Taleweave::Player::Testing {

class RecordingView final : public Content::IView {
public:
    struct Question {
        std::string text;
        std::string purchaseID;
        std::function<void()> onChoice;
    };
    // One record serves both kinds of popup: the first button's callback is in onClose, so Answer
    // need not know the kind.
    struct Popup {
        std::string title;
        std::string text;
        std::function<void()> onClose;  // or onYes
        std::function<void()> onNo;     // empty for a message popup
    };

    void SetTextBoxVisible(bool visible) override {
        Record(visible ? "box(1)" : "box(0)");
        boxVisible = visible;
    }
    // A text with no visible characters, or a typing speed of zero or less, is complete at once
    // and display takes the string as given. Otherwise display starts empty and the first Type
    // fills it.
    void ShowText(const std::string& speaker, const std::string& text) override {
        Record("text(" + speaker + "|" + text + ")");
        rich.emplace(text);
        elapsed = 0.0f;
        typing = typingSpeed > 0.0f && rich->VisibleLength() > 0;
        display = typing ? std::string() : text;
    }
    void SetTextBoxOpacity(float opacity) override {
        // The entry leaves out the value; a test reads that from the opacity member.
        Record("opacity");
        this->opacity = opacity;
    }
    // Reveals exactly the visible length, so display gets the same form as the last typing frame.
    // Nothing is added to typed, and before the first text there is nothing to reveal.
    void CompleteText() override {
        Record("complete");
        if (rich) display = rich->Reveal(rich->VisibleLength());
        typing = false;
    }
    bool IsTextComplete() override { return !typing; }
    void SetAutoIndicator(bool on) override { Record(on ? "auto(1)" : "auto(0)"); }
    void SetReadyIndicator(bool ready) override {
        Record(ready ? "ready(1)" : "ready(0)");
        readyShown = ready;
    }
    void ClearQuestions() override {
        Record("clearQuestions");
        questions.clear();
    }
    void AddQuestion(const std::string& text, const std::string& purchaseID, std::function<void()> onChoice) override {
        Record("question(" + text + ")");
        questions.push_back({text, purchaseID, std::move(onChoice)});
    }
    void CloseModals() override {
        Record("closeModals");
        popups.clear();
    }
    void ShowPopup(const std::string& title, const std::string& text, std::function<void()> onClose) override {
        Record("popup(" + title + "|" + text + ")");
        popups.push_back({title, text, std::move(onClose), {}});
    }
    void ShowYesNoModal(const std::string& title, const std::string& text, std::function<void()> onYes,
                        std::function<void()> onNo) override {
        Record("yesNo(" + title + "|" + text + ")");
        popups.push_back({title, text, std::move(onYes), std::move(onNo)});
    }

    // One frame of typing.
    void Type(float seconds) {
        if (!typing || !rich) return;
        elapsed += seconds;
        // The fraction is cut off, but elapsed keeps it for the next frame. At 100 characters per
        // second, frames of 0.016 s give 1.6 and then 3.2, so 1 and then 3 characters show.
        const auto count = static_cast<std::int32_t>(elapsed * typingSpeed);
        display = rich->Reveal(count);
        typed.push_back(display);
        // A long frame can step past the end, hence the comparison with >=: 0.25 s at speed 100
        // gives 25 for a text of 10.
        if (count >= rich->VisibleLength()) typing = false;
    }
    // Closes the last popup with its first (or, with no, its second) button.
    void Answer(bool no = false) {
        // Needs an open popup, and one made by ShowYesNoModal if no is set, since a message popup
        // has an empty onNo. The popup is copied and removed before its callback runs, because the
        // callback may open or close popups and so change the list.
        Popup popup = popups.back();
        popups.pop_back();
        if (no) {
            popup.onNo();
        } else {
            popup.onClose();
        }
    }
    // Calls with this prefix, from `from` on.
    std::vector<std::string> Calls(const std::string& prefix, std::size_t from = 0) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < calls.size(); ++i) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (calls[i].rfind(prefix, 0) == 0) out.push_back(calls[i]);
        }
        return out;
    }

    std::vector<std::string> calls;
    std::vector<Question> questions;
    std::vector<Popup> popups;
    std::vector<std::string> typed;  // what each typing frame showed
    std::optional<RichText> rich;
    std::string display;
    // Visible characters per second.
    float typingSpeed = 100.0f;
    float elapsed = 0.0f;
    // Stays at -1 until SetTextBoxOpacity is called.
    float opacity = -1.0f;
    bool typing = false;
    bool boxVisible = false;
    bool readyShown = false;

private:
    void Record(std::string call) { calls.push_back(std::move(call)); }
};

// Writes the story's events and their arguments into one list, so their relative order can be
// checked. Only OnChoice gives an answer back, and allowChoice decides it.
class RecordingListener final : public Content::IStoryListener {
public:
    void OnInput(const std::string& next) override { calls.push_back("input(" + next + ")"); }
    bool OnChoice(const std::string& command, const std::string& next, const std::string& purchase) override {
        calls.push_back("choice(" + command + "," + next + "," + purchase + ")");
        return allowChoice;
    }
    void OnChapterEnd(const std::string& command) override { calls.push_back("chapterEnd(" + command + ")"); }
    void OnJumpToChapter(const std::string& command, const std::string& chapter) override {
        calls.push_back("jumpToChapter(" + command + "," + chapter + ")");
    }
    void OnStoryHeld() override { calls.push_back("held"); }
    void OnEpisodeEnd(const std::string& command) override { calls.push_back("episodeEnd(" + command + ")"); }
    void OnPause(bool paused) override { calls.push_back(paused ? "pause(1)" : "pause(0)"); }

    std::vector<std::string> calls;
    bool allowChoice = true;
};

}  // namespace Taleweave::Player::Testing
