#pragma once
// What the text-and-choice module (Content) talks to: the view of the text box and the choices
// on the game screen (Content::IView) and the app flow's listener of the story's moments
// (Content::IStoryListener). They stand on their own, below the story's record that holds the
// installed ones and below the module, so that neither the record nor a view includes the
// module. Main thread only.

#include <functional>
#include <string>

namespace Taleweave::Player {

// What the module needs of the screen. A view may also be an Engine::IRenderable, to which
// the module forwards its own IRenderable operations.
class IContentView {
public:
    virtual ~IContentView() = default;
    virtual void SetTextBoxVisible(bool visible) = 0;
    // Puts a speaker and a text into the text box; the text starts typing when the view
    // types texts.
    virtual void ShowText(const std::string& speaker, const std::string& text) = 0;
    // Opacity of the text box backgrounds, 0 to 1.
    virtual void SetTextBoxOpacity(float opacity) = 0;
    // Ends the typing: the whole text at once.
    virtual void CompleteText() = 0;
    // True when no typing is running.
    virtual bool IsTextComplete() = 0;
    virtual void SetAutoIndicator(bool on) = 0;
    // Shows or hides the mark that invites a tap to continue.
    virtual void SetReadyIndicator(bool ready) = 0;
    // Removes all offered answers and hides the list.
    virtual void ClearQuestions() = 0;
    // One answer; onChoice when the reader has picked it (and paid for it).
    virtual void AddQuestion(const std::string& text, const std::string& purchaseID,
                             std::function<void()> onChoice) = 0;
    // Closes every open popup without calling its callbacks.
    virtual void CloseModals() = 0;
    // A message with one button; onClose when it is closed.
    virtual void ShowPopup(const std::string& title, const std::string& text, std::function<void()> onClose) = 0;
    // A question with two buttons; exactly one of the callbacks when answered.
    virtual void ShowYesNoModal(const std::string& title, const std::string& text, std::function<void()> onYes,
                                std::function<void()> onNo) = 0;
};

// The app flow's listener of story events.
class IContentListener {
public:
    virtual ~IContentListener() = default;
    // The reader leaves a WaitInput; called before the jump to nextCommandId.
    virtual void OnInput(const std::string& nextCommandId) = 0;
    // An answer was picked; false forbids the jump (the choice is not taken).
    virtual bool OnChoice(const std::string& commandId, const std::string& nextCommandId,
                          const std::string& purchaseId) = 0;
    virtual void OnChapterEnd(const std::string& commandId) = 0;
    virtual void OnJumpToChapter(const std::string& commandId, const std::string& nextChapterId) = 0;
    // A jump was not made because it would only go round for ever with no time passing (a loop
    // of states, of commands or of chapter starts, or a run past its bound) or leads nowhere:
    // the story stays where it was, and may not go on from there by itself.
    virtual void OnStoryHeld() = 0;
    virtual void OnEpisodeEnd(const std::string& commandId) = 0;
    // The module's Paused was set.
    virtual void OnPause(bool paused) = 0;
};

}  // namespace Taleweave::Player
