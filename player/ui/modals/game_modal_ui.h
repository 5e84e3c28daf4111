#pragma once
// GameModalUI: the modal host of the in-game screen. The story engine shows messages (a
// Japanese one is stripped of markup and broken into lines of _jpCharsPerLine first), asks
// yes/no questions, and shows the chapter-end and game-end modals, which it takes down with
// CloseAll: their buttons only call the caller's callbacks, and the back key leaves them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/selectable.h"
#include "player/ui/modals/modal_ui.h"
#include "player/ui/modals/modal_views.h"

namespace Taleweave::Player::UI {

// What the end modals share: a message and buttons whose labels are localization keys, and
// handlers that only call the callbacks the entry set (absent ones are skipped).
class EndModalView : public ModalView {
public:
    Platform::Handle<Platform::UI::Text> _message;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override { map.Remap(_message); }
    void RegisterTexts() override;
    // The buttons, in field order.
    virtual std::vector<Platform::UI::Button*> Buttons() const = 0;
    static void Call(const std::function<void()>& callback);
};

// Restart (free or for a ticket), continue with the next chapter, or back to the drama list.
class ModalChapterEnd final : public Platform::Cloneable<ModalChapterEnd, EndModalView> {
public:
    // Shows the free restart face when free, the ticket face otherwise.
    void SetFreeRestart(bool free);
    void OnRestart() { Call(onRestart); }
    void OnContinue() { Call(onContinue); }
    void OnDramaList() { Call(onDramaList); }

    Platform::Handle<Platform::UI::Button> _restartFree;
    Platform::Handle<Platform::UI::Button> _restartTicket;
    Platform::Handle<Platform::UI::Button> _continue;
    Platform::Handle<Platform::UI::Button> _dramaList;
    std::function<void()> onRestart;
    std::function<void()> onContinue;
    std::function<void()> onDramaList;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    std::vector<Platform::UI::Button*> Buttons() const override;
};

// Restart the chapter or the episode, choose another season (only with a callback for it),
// or back to the drama list.
class ModalGameEnd final : public Platform::Cloneable<ModalGameEnd, EndModalView> {
public:
    // Shows _selectSeason exactly when the callback is present, then keeps it.
    void SetSelectSeasonAction(std::function<void()> action);
    void OnRestartChapter() { Call(onRestartChapter); }
    void OnRestartEpisode() { Call(onRestartEpisode); }
    void OnSelectSeason() { Call(onSelectSeason); }
    void OnDramaList() { Call(onDramaList); }

    Platform::Handle<Platform::UI::Button> _restartChapter;
    Platform::Handle<Platform::UI::Button> _restartEpisode;
    Platform::Handle<Platform::UI::Button> _selectSeason;
    Platform::Handle<Platform::UI::Button> _dramaList;
    std::function<void()> onRestartChapter;
    std::function<void()> onRestartEpisode;
    std::function<void()> onDramaList;
    std::function<void()> onSelectSeason;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    std::vector<Platform::UI::Button*> Buttons() const override;
};

// Registers the text of the button's direct child "Text" as a localization key.
void LocalizeButton(Platform::UI::Button* button);

// Cancel does nothing: the caller closes the end modals.
class ModalChapterEndEntry : public PanelEntry<ModalChapterEnd> {
public:
    ModalChapterEndEntry(ModalChapterEnd* view, bool freeRestart, std::function<void()> onRestart,
                         std::function<void()> onContinue, std::function<void()> onDramaList)
        : PanelEntry(view),
          freeRestart_(freeRestart),
          onRestart_(std::move(onRestart)),
          onContinue_(std::move(onContinue)),
          onDramaList_(std::move(onDramaList)) {}
    void Show() override;
    void Cancel() override {}

private:
    bool freeRestart_;
    std::function<void()> onRestart_;
    std::function<void()> onContinue_;
    std::function<void()> onDramaList_;
};

class ModalGameEndEntry : public PanelEntry<ModalGameEnd> {
public:
    ModalGameEndEntry(ModalGameEnd* view, std::function<void()> onRestartChapter,
                      std::function<void()> onRestartEpisode, std::function<void()> onSelectSeason,
                      std::function<void()> onDramaList)
        : PanelEntry(view),
          onRestartChapter_(std::move(onRestartChapter)),
          onRestartEpisode_(std::move(onRestartEpisode)),
          onSelectSeason_(std::move(onSelectSeason)),
          onDramaList_(std::move(onDramaList)) {}
    void Show() override;
    void Cancel() override {}

private:
    std::function<void()> onRestartChapter_;
    std::function<void()> onRestartEpisode_;
    std::function<void()> onSelectSeason_;
    std::function<void()> onDramaList_;
};

class GameModalUI final : public Platform::Cloneable<GameModalUI, ModalUI> {
public:
    void ShowMessage(const std::string& caption, const std::string& text, std::function<void()> onOK) override;
    // Exactly one of the callbacks (either may be empty) after the question has closed.
    void ShowYesNoModal(const std::string& caption, const std::string& text, std::function<void()> onYes,
                        std::function<void()> onNo);
    void ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                        std::function<void()> onDramaList);
    void ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                     std::function<void()> onSelectSeason, std::function<void()> onDramaList);

    // The text a message shows: a Japanese text without markup, broken into lines of
    // _jpCharsPerLine with no-break spaces; any other text unchanged.
    std::string MessageText(const std::string& text) const;

    Platform::Handle<ModalConfirm> _confirm;
    Platform::Handle<ModalChapterEnd> _chapterEnd;
    Platform::Handle<ModalGameEnd> _gameEnd;
    int _jpCharsPerLine = 16;  // 0 or less: no wrapping

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
};

}  // namespace Taleweave::Player::UI
