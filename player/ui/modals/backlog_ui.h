#pragma once
// The backlog: the screen that lets the reader scroll back through the text shown so far.
//   BacklogUI              the screen: drops the style tags, hands the text to its list,
//                          scrolls to the newest line and gives every row one font size
//   DynamicVScrollText     the list: cuts the text into one-line rows at white space and
//                          keeps row views only for the rows on screen
//   DynamicScrollTextItem  a row view: one text control
// Lengths count UTF-16 units. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/slider.h"

namespace Taleweave::Player::UI {

// Rows of at most `charsPerRow` units: white space before a row is skipped (so empty lines
// give no rows), a row never crosses a line feed, and a row is the longest run that is
// followed by white space or the end of the text. A run longer than a row without white space
// is cut into full rows (never between the halves of a surrogate pair); nothing is dropped.
// A width below 1 counts as 1.
std::vector<std::u16string> SplitRows(std::u16string_view text, int charsPerRow);
// The same rows as (first unit, length) in the text, appended to `spans`.
void SplitRowSpans(std::u16string_view text, int charsPerRow, std::vector<std::pair<size_t, size_t>>& spans);

class DynamicVScrollText final : public Platform::Cloneable<DynamicVScrollText, Platform::UI::RecyclingList> {
public:
    // Cuts the text into rows and rebuilds the list.
    void Load(const std::string& text);
    // The width of the list's own rectangle / 1.5, truncated.
    int GetLineWidth() const;
    // The advance of "T" in the row template's first active text control, measured once.
    int GetCharWidth();
    // The characters a row holds for the current width (at least 1).
    int CharsPerRow();

    const std::optional<std::vector<std::string>>& Lines() const { return lines_; }
    const std::string& LoadedText() const { return text_; }
    // Row i's text (empty outside the rows).
    const std::string& Row(int index) const;

private:
    std::optional<std::vector<std::string>> lines_;
    std::string text_;
    int charWidth_ = -1;
};

class DynamicScrollTextItem final : public Platform::Cloneable<DynamicScrollTextItem>,
                                    public Platform::UI::IDynamicListItem {
public:
    void UpdateItem(int index, Platform::UI::RecyclingList& list) override;
    Platform::Handle<Platform::UI::Text> _label;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override { map.Remap(_label); }
};

class BacklogUI final : public Platform::Cloneable<BacklogUI> {
public:
    // Shows (and scrolls to the newest line) or hides the screen; hiding calls onClosed,
    // every time.
    void SetVisible(bool visible);
    bool IsVisible() const;
    // Shows the text; before the screen has started it is kept until then (the last one).
    void SetText(const std::string& text);
    // The close button.
    void OnClose() { SetVisible(false); }

    // The text without its "i", "b", "size…" and "color…" tags (opening and closing).
    static std::string StripStyleTags(const std::string& text);

    Platform::Handle<DynamicVScrollText> _scrollView;
    Platform::Handle<Platform::UI::Scrollbar> _scrollbar;
    std::function<void()> onClosed;
    // The back key closes the open screen, as its close button does.
    bool closeOnBackKey = true;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Start() override;
    void Update() override;

private:
    void UpdateContent();
    Platform::Routine ScrollNextFrame();
    void ApplyCommonFontSize();

    bool started_ = false;
    std::optional<std::string> pendingText_;
};

}  // namespace Taleweave::Player::UI
