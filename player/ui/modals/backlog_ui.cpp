/*
 * Turns a long text into one-line rows that fit a list's width, and runs the screen that shows
 * them. A text given to the screen loses its style tags and goes to the list, which measures one
 * character, splits the text, stores the rows and rebuilds; the screen then scrolls to the end and
 * evens out the font size. Text that arrives before the screen has started waits in a pending
 * slot. Rows are measured in UTF-16 units but stored as UTF-8, so offsets are converted between
 * the two on the way.
 */
#include "player/ui/modals/backlog_ui.h"

#include <algorithm>
#include <climits>

#include "platform/core/world.h"
#include "platform/text/unicode.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text_generator.h"

namespace Taleweave::Player::UI {

using Platform::UI::Text;
using Platform::UI::ToUtf16;
using Platform::UI::ToUtf8;

namespace {

// The cases are control characters in Unicode, not separators, so they are tested here before
// IsSeparator is asked about the rest.
bool IsSpace(char16_t c) {
    switch (c) {
        case u'\t':
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case u'\u0085': return true;
        default: break;
    }
    return Platform::IsSeparator(c);
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Walks well-formed UTF-8 text by UTF-16 units: the byte where a unit offset begins, for
// offsets asked in increasing order (never inside a surrogate pair).
class Utf8Cursor {
public:
    explicit Utf8Cursor(const std::string& text) : text_(text) {}
    // The position is kept between calls, so cutting all rows walks the text once; an offset
    // behind the position does not move it back. The lead byte gives the length of a character,
    // and a four-byte one counts as two units. In "aé😀b", Advance(4) passes 1 + 2 + 4 bytes and
    // returns 7, where "b" begins.
    size_t Advance(size_t units) {
        while (units_ < units && byte_ < text_.size()) {
            const auto lead = static_cast<unsigned char>(text_[byte_]);
            const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            byte_ += bytes;
            units_ += bytes == 4 ? 2 : 1;
        }
        return byte_;
    }

private:
    // Held by reference: the string must outlive the cursor.
    const std::string& text_;
    size_t byte_ = 0;
    size_t units_ = 0;
};

}  // namespace

std::vector<std::u16string> SplitRows(std::u16string_view text, int charsPerRow) {
    std::vector<std::pair<size_t, size_t>> spans;
    SplitRowSpans(text, charsPerRow, spans);
    std::vector<std::u16string> rows;
    rows.reserve(spans.size());
    for (const auto& [start, length] : spans) rows.emplace_back(text.substr(start, length));
    return rows;
}

// With 6 units per row, "ab cde fghijklm" gives (0, 6) "ab cde", then (7, 6) "fghijk", cut because
// no white space follows within the row, then (13, 2) "lm". Spans already in the vector are kept.
void SplitRowSpans(std::u16string_view text, int charsPerRow, std::vector<std::pair<size_t, size_t>>& spans) {
    const size_t n = static_cast<size_t>(std::max(charsPerRow, 1));
    size_t p = 0;
    while (true) {
        while (p < text.size() && IsSpace(text[p])) ++p;
        if (p >= text.size()) break;
        // The longest run of at most n units, not crossing a line feed, followed by white
        // space or the end.
        size_t limit = 0;
        while (limit < n && p + limit < text.size() && text[p + limit] != u'\n') ++limit;
        size_t length = 0;
        // Tried from the longest down, so the first hit is the answer. `limit` is at least 1 here,
        // since text[p] is not white space and n is at least 1. When the scan stopped at a line
        // feed, the first try succeeds. A row can end in white space itself: "ab  cd" at 3 units
        // starts with "ab ".
        for (size_t l = limit; l >= 1; --l) {
            if (p + l == text.size() || IsSpace(text[p + l])) {
                length = l;
                break;
            }
        }
        if (length == 0) {
            // A run longer than a row: a full row of it, the rest on the next rows.
            length = limit;
            // A row ending on a high surrogate gives that unit to the next row. At 3 units, "ab😀c"
            // becomes "ab" and "😀c".
            if (length > 1 && IsHigh(text[p + length - 1])) --length;
        }
        spans.emplace_back(p, length);
        p += length;
    }
}

// ---- list ----

int DynamicVScrollText::GetLineWidth() const {
    const float width = Platform::UI::RectTransform::Of(GetObject()).GetRect().width;
    return static_cast<int>(width / 1.5f);
}

int DynamicVScrollText::GetCharWidth() {
    // -1 means not measured yet. Any measured value is kept, so a later change of the template's
    // font or size does not alter it.
    if (charWidth_ >= 0) return charWidth_;
    Platform::Object* rowTemplate = RowTemplate();
    Text* label = rowTemplate != nullptr ? rowTemplate->GetComponentInChildren<Text>(false) : nullptr;
    if (label == nullptr) return 0;  // not measured: tried again at the next Load
    // This writes to the row template itself, whose label keeps "TEST" afterwards.
    label->SetText("TEST");
    int advance = 0;
    if (const auto& font = label->GetFont()) {
        font->RequestCharactersInTexture(u"TEST", label->FontSize(), label->FontStyle());
        Platform::UI::CharacterInfo info;
        if (font->GetCharacterInfo(U'T', info, label->FontSize())) advance = info.advance;
    }
    charWidth_ = advance;
    return charWidth_;
}

// A list 500 wide has a line width of 333 (500 / 1.5, truncated); with a "T" advance of 20 that
// makes 16 units per row. An advance of 0, measured or not, skips the division and ends in the
// one-per-row fallback.
int DynamicVScrollText::CharsPerRow() {
    const int charWidth = GetCharWidth();
    const int perRow = charWidth > 0 ? GetLineWidth() / charWidth : 0;
    if (perRow < 1) {
        GetWorld().Log().Warning("Backlog list too narrow for its font: one character per row");
        return 1;
    }
    return perRow;
}

void DynamicVScrollText::Load(const std::string& text) {
    text_ = text;
    // The list's width is its laid-out one (what is drawn is made at the frame's end).
    Platform::UI::Canvas::ForceUpdateLayouts(GetWorld());
    const std::u16string wide = ToUtf16(text);
    std::vector<std::string> lines;
    if (Platform::UI::IsWellFormedUtf8(text)) {
        // Well-formed text: each row is the same bytes of the text, taken where they stand.
        std::vector<std::pair<size_t, size_t>> spans;
        SplitRowSpans(wide, CharsPerRow(), spans);
        lines.reserve(spans.size());
        Utf8Cursor cursor(text);
        for (const auto& [start, length] : spans) {
            const size_t from = cursor.Advance(start);
            // `from` is read before the cursor moves on to the row's end. The next row starts at
            // or after that end, which keeps the offsets in the increasing order the cursor needs.
            lines.emplace_back(text, from, cursor.Advance(start + length) - from);
        }
    } else {
        // The cursor trusts lead bytes, which malformed text does not honour, so here the rows are
        // cut from the converted text and turned back into UTF-8.
        const std::vector<std::u16string> rows = SplitRows(wide, CharsPerRow());
        lines.reserve(rows.size());
        for (const auto& row : rows) lines.push_back(ToUtf8(row));
    }
    // Stored before the count and the rebuild, because row views fetch their text through Row,
    // which reads lines_.
    lines_ = std::move(lines);
    SetRowCount(static_cast<int>(lines_->size()));
    Rebuild();
}

// Returns a reference: a row's string lasts until the next Load replaces lines_, and the static
// empty string serves a bad index or a list not loaded yet.
const std::string& DynamicVScrollText::Row(int index) const {
    static const std::string kEmpty;
    if (!lines_ || index < 0 || index >= static_cast<int>(lines_->size())) return kEmpty;
    return (*lines_)[static_cast<size_t>(index)];
}

void DynamicScrollTextItem::UpdateItem(int index, Platform::UI::RecyclingList& list) {
    // Row belongs to this list type only; in another kind of list the label keeps its text.
    auto* text = dynamic_cast<DynamicVScrollText*>(&list);
    if (Text* label = _label.Get(); label != nullptr && text != nullptr) label->SetText(text->Row(index));
}

// ---- screen ----

void BacklogUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_scrollView);
    map.Remap(_scrollbar);
}

void BacklogUI::Start() {
    // Set before SetText is called below, which would otherwise put the text back in the pending
    // slot.
    started_ = true;
    if (pendingText_) {
        std::string text = std::move(*pendingText_);
        pendingText_.reset();
        SetText(text);
    }
}

void BacklogUI::Update() {
    const Platform::UI::EventSystem* events = Platform::UI::EventSystem::Current(GetWorld());
    if (closeOnBackKey && events != nullptr && events->BackPressed()) OnClose();
}

bool BacklogUI::IsVisible() const { return GetObject().ActiveSelf(); }

void BacklogUI::SetVisible(bool visible) {
    // Activation comes first: UpdateContent starts its routine only on an object that is active in
    // the hierarchy.
    GetObject().SetActive(visible);
    if (visible) {
        UpdateContent();
    } else {
        // Calls a copy, so the handler may replace or clear onClosed while it runs.
        const std::function<void()> closed = onClosed;
        if (closed) closed();
    }
}

void BacklogUI::SetText(const std::string& text) {
    if (!started_) {
        pendingText_ = text;
        return;
    }
    // Load comes before the font pass, which has to work on the row views as they stand after the
    // rebuild.
    if (DynamicVScrollText* list = _scrollView.Get()) list->Load(StripStyleTags(text));
    UpdateContent();
    ApplyCommonFontSize();
}

void BacklogUI::UpdateContent() {
    // A hidden screen runs no routine; it scrolls when it is shown.
    if (GetObject().ActiveInHierarchy()) StartRoutine(ScrollNextFrame());
}

// The bar goes to 1 and, a frame later, to 0, so the second step is a change even if the bar
// already stood at 0. The handle is read again after the wait instead of keeping a pointer across
// frames.
Platform::Routine BacklogUI::ScrollNextFrame() {
    if (auto* bar = _scrollbar.Get()) bar->SetValue(1.0f);
    co_await Platform::NextFrame();
    if (auto* bar = _scrollbar.Get()) bar->SetValue(0.0f);
}

// The first pass finds the smallest best-fit size among the non-empty texts, the second gives it
// to all of them, empty ones included. Sizes of 30, 24 and 28 end as 24 everywhere.
void BacklogUI::ApplyCommonFontSize() {
    DynamicVScrollText* list = _scrollView.Get();
    if (list == nullptr) return;
    const std::vector<Text*> texts = list->GetObject().GetComponentsInChildren<Text>(false);
    Platform::UI::Canvas::ForceUpdateLayouts(GetWorld());
    Platform::UI::TextGenerator generator;
    int best = INT_MAX;
    for (Text* text : texts) {
        if (text->GetText().empty()) continue;
        const Platform::Rect rect = text->Rect().GetRect();
        Platform::UI::TextGenerationSettings settings = text->GetGenerationSettings({rect.width, rect.height});
        settings.sizeScale = 1.0f;
        // Asked for explicitly, because the second pass below switches best fit off on the
        // controls and a later call must still be able to measure them.
        settings.resizeTextForBestFit = true;
        generator.Populate(text->GetText16(), settings);
        best = std::min(best, generator.FontSizeUsedForBestFit());
    }
    // No text was measured, so the controls keep their sizes.
    if (best == INT_MAX) return;
    for (Text* text : texts) {
        text->SetResizeTextForBestFit(false);
        text->SetFontSize(best);
    }
}

namespace {
bool IsTrimSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

// "i" and "b" must match the whole name, while "size" and "color" match as prefixes, which lets
// "size=20" through with its value. Names are case-sensitive. For "a<b>c</b>d" the pieces "a", "c"
// and "d" are copied, giving "acd".
std::string BacklogUI::StripStyleTags(const std::string& text) {
    if (text.empty()) return text;
    // The kept text is copied out piece by piece; a removed tag moves nothing after it.
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;  // text before this is in `out` or removed
    size_t pos = 0;
    size_t close = std::string::npos;  // the ">" found last
    size_t nameEnd = 0;                // before `close`, after its last non-space
    while (true) {
        const size_t open = text.find('<', pos);
        if (open == std::string::npos) break;
        // The first ">" after a "<" is the one found for an earlier "<" when that lies beyond.
        if (close == std::string::npos || close <= open) {
            close = text.find('>', open + 1);
            // Without a ">" no further tag can be complete; the rest is kept as written.
            if (close == std::string::npos) break;
            // Trimmed once for each ">" and kept with it, so several "<" ahead of the same ">" do
            // not scan its spaces again.
            nameEnd = close;
            while (nameEnd > 0 && IsTrimSpace(text[nameEnd - 1])) --nameEnd;
        }
        size_t a = open + 1;
        if (a < close && text[a] == '/') ++a;
        while (a < close && IsTrimSpace(text[a])) ++a;
        // For "< >" the start has moved past the trimmed end; the max makes the name empty instead
        // of letting b - a wrap around.
        const size_t b = std::max(a, nameEnd);
        const std::string_view name(text.data() + a, b - a);
        if (name == "i" || name == "b" || name.starts_with("size") || name.starts_with("color")) {
            out.append(text, copied, open - copied);
            copied = close + 1;
            pos = close + 1;
        } else {
            // Only this "<" is passed over, so a tag further in is still found: "<x<b>" becomes
            // "<x".
            pos = open + 1;
        }
    }
    out.append(text, copied);
    return out;
}

}  // namespace Taleweave::Player::UI
