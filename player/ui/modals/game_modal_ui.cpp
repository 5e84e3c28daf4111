/*
 * Adds the game's own dialogs to a general modal host: messages, yes/no questions and the screens
 * at the end of a chapter or of the game. For an end screen the host packs the view, its options
 * and its callbacks into an entry and opens that; the entry's Show copies them to the view and
 * then makes it visible. Message texts may first be broken into lines for Japanese.
 */
#include "player/ui/modals/game_modal_ui.h"

#include "platform/core/object.h"
#include "player/engine/modules/richtext/japanese_line_breaker.h"
#include "player/engine/modules/richtext/rich_text.h"
#include "player/ui/i18n_string.h"

namespace Taleweave::Player::UI {

using Platform::ReferenceMap;

// The label is looked up by the child name "Text", so a button whose label has another name is not
// registered.
void LocalizeButton(Platform::UI::Button* button) {
    if (button == nullptr) return;
    if (Platform::Object* label = button->GetObject().FindChild("Text")) {
        I18NString::Register(label->GetComponent<Platform::UI::Text>());
    }
}

namespace {
// An empty handle is skipped, so a dialog may lack any of the buttons switched through here.
void Activate(const Platform::Handle<Platform::UI::Button>& button, bool active) {
    if (auto* b = button.Get()) b->GetObject().SetActive(active);
}
}  // namespace

// ---- end modals ----

void EndModalView::Call(const std::function<void()>& callback) {
    // Runs a copy, so the callback may reassign the member it was stored in. An empty callback
    // does nothing.
    const std::function<void()> call = callback;
    if (call) call();
}

void EndModalView::RegisterTexts() {
    Register(_message);
    // Buttons() can contain null for a handle that is not set; LocalizeButton passes over it.
    for (Platform::UI::Button* button : Buttons()) LocalizeButton(button);
}

void ModalChapterEnd::RemapReferences(const ReferenceMap& map) {
    // The base class remaps its own handles; the lines after it cover this dialog's buttons.
    EndModalView::RemapReferences(map);
    map.Remap(_restartFree);
    map.Remap(_restartTicket);
    map.Remap(_continue);
    map.Remap(_dramaList);
}

// RegisterTexts works from this list, so a button missing here would keep an unregistered label.
std::vector<Platform::UI::Button*> ModalChapterEnd::Buttons() const {
    return {_restartFree.Get(), _restartTicket.Get(), _continue.Get(), _dramaList.Get()};
}

// The two restart buttons exclude each other: one is switched on as the other is switched off.
void ModalChapterEnd::SetFreeRestart(bool free) {
    Activate(_restartFree, free);
    Activate(_restartTicket, !free);
}

void ModalGameEnd::RemapReferences(const ReferenceMap& map) {
    EndModalView::RemapReferences(map);
    map.Remap(_restartChapter);
    map.Remap(_restartEpisode);
    map.Remap(_selectSeason);
    map.Remap(_dramaList);
}

std::vector<Platform::UI::Button*> ModalGameEnd::Buttons() const {
    return {_restartChapter.Get(), _restartEpisode.Get(), _selectSeason.Get(), _dramaList.Get()};
}

void ModalGameEnd::SetSelectSeasonAction(std::function<void()> action) {
    // Tested before the move below, after which `action` can no longer be relied on. Setting the
    // callback through this method keeps the button's visibility in step with it; an empty action
    // hides the button.
    Activate(_selectSeason, static_cast<bool>(action));
    onSelectSeason = std::move(action);
}

// ---- entries ----

void ModalChapterEndEntry::Show() {
    ModalChapterEnd* view = view_.Get();
    if (view == nullptr) return;
    view->SetFreeRestart(freeRestart_);
    view->onRestart = onRestart_;
    view->onContinue = onContinue_;
    view->onDramaList = onDramaList_;
    view->SetVisible(true);
}

void ModalGameEndEntry::Show() {
    ModalGameEnd* view = view_.Get();
    if (view == nullptr) return;
    view->onRestartChapter = onRestartChapter_;
    view->onRestartEpisode = onRestartEpisode_;
    // Goes through the setter, unlike the other callbacks, because the button has to appear or
    // vanish with the action.
    view->SetSelectSeasonAction(onSelectSeason_);
    view->onDramaList = onDramaList_;
    view->SetVisible(true);
}

// ---- host ----

void GameModalUI::RemapReferences(const ReferenceMap& map) {
    ModalUI::RemapReferences(map);
    map.Remap(_confirm);
    map.Remap(_chapterEnd);
    map.Remap(_gameEnd);
}

// A line length of zero or less turns the breaking off, and text not recognised as Japanese is
// returned unchanged.
std::string GameModalUI::MessageText(const std::string& text) const {
    if (_jpCharsPerLine <= 0 || !JapaneseLineBreaker::IsJapaneseText(text)) return text;
    RichText formatter(text);
    // Lines are broken on the plain text, and the result is built from that, not from the original
    // string.
    std::string broken = JapaneseLineBreaker::BreakLines(formatter.PlainText(), _jpCharsPerLine);
    // Every space becomes a no-break space (U+00A0), so the panel breaks only where we did.
    std::string out;
    out.reserve(broken.size());
    // Going byte by byte works because in UTF-8 the byte 0x20 occurs only as a space. "A B" grows
    // from three bytes to four, so the reserved size is just a starting point.
    for (char c : broken) {
        if (c == ' ') {
            out += "\xC2\xA0";
        } else {
            out += c;
        }
    }
    return out;
}

void GameModalUI::ShowMessage(const std::string& caption, const std::string& text, std::function<void()> onOK) {
    ModalUI::ShowMessage(caption, MessageText(text), std::move(onOK));
}

void GameModalUI::ShowYesNoModal(const std::string& caption, const std::string& text, std::function<void()> onYes,
                                 std::function<void()> onNo) {
    // Folds both callbacks into the single yes/no one that OpenWithCallback is given. Either may
    // be empty, and that answer then calls nothing.
    std::function<void(bool)> answered = [onYes = std::move(onYes), onNo = std::move(onNo)](bool yes) {
        const std::function<void()>& call = yes ? onYes : onNo;
        if (call) call();
    };
    OpenWithCallback<ModalConfirmEntry>(std::move(answered), _confirm.Get(), caption, text);
}

void GameModalUI::ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                                 std::function<void()> onDramaList) {
    // The view's own fields are not touched here: the values wait in the entry until its Show
    // runs.
    OpenModal(std::make_shared<ModalChapterEndEntry>(_chapterEnd.Get(), freeRestart, std::move(onRestart),
                                                     std::move(onContinue), std::move(onDramaList)));
}

void GameModalUI::ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                              std::function<void()> onSelectSeason, std::function<void()> onDramaList) {
    // All four callbacks have the same type, so the compiler would not notice two of them swapped;
    // their order must match the entry's constructor. An empty onSelectSeason is allowed and hides
    // that button when the entry is shown.
    OpenModal(std::make_shared<ModalGameEndEntry>(_gameEnd.Get(), std::move(onRestartChapter),
                                                  std::move(onRestartEpisode), std::move(onSelectSeason),
                                                  std::move(onDramaList)));
}

}  // namespace Taleweave::Player::UI
