/*
 * Drives a text box: SetText prepares a line and either shows it at once or hands it to typing_,
 * which Update reveals by elapsed time and FinishTyping completes. A non-null typing_ is the sole
 * sign of a running animation. Which of the two text controls is active decides both where text
 * goes and whether it is broken as Japanese, so SetJapanese belongs before SetText. SetSpeaker
 * sizes the name plate separately, with a minimum width shared between boxes.
 */
#include "player/ui/ingame/game_text_ui.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "player/engine/engine.h"
#include "player/engine/modules/content/content.h"
#include "player/engine/modules/richtext/japanese_line_breaker.h"
#include "player/engine/modules/richtext/utf16.h"

namespace Taleweave::Player::UI {

using Platform::UI::RectTransform;
using Platform::UI::Text;

namespace {

bool ActiveSelf(const Platform::Component* c) { return c != nullptr && c->GetObject().ActiveSelf(); }

void SetActive(const Platform::Component* c, bool active) {
    if (c != nullptr) c->GetObject().SetActive(active);
}

}  // namespace

GameTextUI::GameTextUI(std::shared_ptr<SpeakerWidth> speakerWidth) : speakerWidth_(std::move(speakerWidth)) {
    if (!speakerWidth_) throw std::invalid_argument("GameTextUI: made without the text boxes' speaker width");
}

// The member-wise copy shares the SpeakerWidth and would share the running RichText too. Dropping
// the latter leaves the original's animation to the original alone.
std::unique_ptr<Platform::Component> GameTextUI::Clone() const {
    auto copy = std::make_unique<GameTextUI>(*this);
    copy->typing_.reset();
    return copy;
}

void GameTextUI::RemapReferences(const Platform::ReferenceMap& map) {
    _speakerBox.Remap(map);
    _textBg.Remap(map);
    _speakerBg.Remap(map);
    _speaker.Remap(map);
    _text.Remap(map);
    _textJp.Remap(map);
    _autoOnBtn.Remap(map);
    _autoOffBtn.Remap(map);
    _readyIcon.Remap(map);
    // These cache components of the original's name background. Once reset, FitSpeakerBox finds
    // them again through the remapped _speakerBg.
    speakerFitter_.Reset();
    speakerLayout_.Reset();
}

Text* GameTextUI::GetActiveText() const {
    Text* normal = _text.Get();
    // The Japanese control is the fallback without a test of its own, so the result can be
    // inactive or null.
    if (ActiveSelf(normal)) return normal;
    return _textJp.Get();
}

void GameTextUI::SetVisible(bool visible) {
    if (GetObject().ActiveSelf() && !visible) FinishTyping();
    GetObject().SetActive(visible);
}

void GameTextUI::SetSpeaker(const std::string& speaker) {
    if (speaker.empty()) {
        SetActive(_speakerBox.Get(), false);
        return;
    }
    if (Text* name = _speaker.Get()) name->SetText(TextSpaces::ToNoBreakSpaces(speaker));
    SetActive(_speakerBox.Get(), true);
    FitSpeakerBox();
}

void GameTextUI::SetText(const std::string& text) {
    // Ends the old animation before anything else, also for an empty text; otherwise the next
    // Update would write the old line over the new one.
    typing_.reset();
    Text* active = GetActiveText();
    if (text.empty()) {
        if (active != nullptr) active->SetText("");
        return;
    }
    RichText formatter(text);
    std::string shown = text;
    if (IsJapanese()) {
        shown = JapaneseLineBreaker::BreakLines(formatter.PlainText(), _jpCharsPerLine);
        // The typing has to run over the text with its line breaks, so the formatter is rebuilt
        // from the broken text.
        formatter = RichText(shown);
        Text* jp = _textJp.Get();
        if (jp != nullptr && _jpCharsPerLine >= 1) {
            // Measures one full line at size 16 and keeps the width for later texts, so
            // _jpCharsPerLine has to be set before the first Japanese text.
            if (jpLineWidth_ < 0.001f) {
                jp->SetText16(std::u16string(static_cast<std::size_t>(_jpCharsPerLine), u'\u3042'));
                jp->SetFontSize(16);
                jpLineWidth_ = jp->PreferredWidth();
            }
            RectTransform& rect = RectTransform::Of(jp->GetObject());
            Platform::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
            if (jpLineWidth_ >= 0.001f) {
                // Takes width as proportional to font size: if the line measures 288 at size 16, a
                // 432 wide control gets 432 * 16 / 288 = 24. The cast drops any fraction, so the
                // size is not rounded up past the fit.
                jp->SetFontSize(static_cast<int>(rect.GetRect().width * 16.0f / jpLineWidth_));
            } else if (!jpWidthWarned_) {
                // A font without the full-width letter measures nothing: keep the size.
                jpWidthWarned_ = true;
                GetWorld().Log().Warning("Japanese text: the font has no width for a line; keeping its size");
            }
        }
    }
    if (active == nullptr) return;
    // At a speed of zero or less the typing would never reach its end, so the text is shown whole.
    if (!UseTypeAnimation || _charsPerSecond <= 0.0f) {
        active->SetText(shown);
        return;
    }
    active->SetText("");
    typing_ = std::make_shared<RichText>(std::move(formatter));
    typeTime_ = 0.0f;
}

void GameTextUI::Update() {
    if (!typing_) return;
    typeTime_ += GetWorld().UnscaledDeltaTime();
    // Counts from the total time rather than adding up per frame, so no fraction is lost: 0.25 s
    // at 100 per second gives 25. The cap keeps the cast within the range of int32.
    const double count = static_cast<double>(typeTime_) * static_cast<double>(_charsPerSecond);
    const auto typed = static_cast<std::int32_t>(std::min(count, 2147483647.0));
    Text* target = ActiveSelf(_textJp.Get()) ? _textJp.Get() : _text.Get();
    if (target != nullptr) target->SetText(typing_->Reveal(typed));
    if (typed >= typing_->VisibleLength()) typing_.reset();
}

bool GameTextUI::FinishTyping() {
    if (!typing_) return false;
    if (Text* active = GetActiveText()) active->SetText(typing_->Reveal(typing_->VisibleLength()));
    typing_.reset();
    return true;
}

bool GameTextUI::IsJapanese() const { return ActiveSelf(_textJp.Get()); }

void GameTextUI::SetJapanese(bool japanese) {
    SetActive(_text.Get(), !japanese);
    SetActive(_textJp.Get(), japanese);
}

void GameTextUI::SetReadyIcon(bool shown) { SetActive(_readyIcon.Get(), shown); }

void GameTextUI::SetAutoButtons(bool on) {
    SetActive(_autoOffBtn.Get(), !on);
    SetActive(_autoOnBtn.Get(), on);
}

void GameTextUI::SetBackgroundAlpha(float alpha) {
    backgroundAlpha_ = std::clamp(alpha, 0.0f, 1.0f);
    // std::clamp lets NaN through because its comparisons are false; NaN is also the one value
    // unequal to itself.
    if (!(backgroundAlpha_ == backgroundAlpha_)) backgroundAlpha_ = 0.0f;  // NaN
    for (Platform::UI::Image* bg : {_textBg.Get(), _speakerBg.Get()}) {
        if (bg == nullptr) continue;
        Platform::Color c = bg->GetColor();
        c.a = backgroundAlpha_;
        bg->SetColor(c);
    }
}

// The off button shows while auto mode is off, so its being active is exactly the new setting to
// ask for.
void GameTextUI::OnAutoBtn() { Engine::SetTextOptions(ActiveSelf(_autoOffBtn.Get()), true, true); }

void GameTextUI::OnCloseBtn() {
    if (!Engine::IsPlaying()) return;
    if (Content* content = GetWorld().FindComponent<Content>()) content->OnPause();
}

void GameTextUI::FitSpeakerBox() {
    Platform::UI::Image* bg = _speakerBg.Get();
    Text* name = _speaker.Get();
    RectTransform* box = _speakerBox.Get();
    if (bg == nullptr || name == nullptr || box == nullptr) return;
    if (!speakerFitter_) speakerFitter_ = bg->GetComponent<Platform::UI::ContentSizeFitter>();
    if (!speakerLayout_) speakerLayout_ = bg->GetComponent<Platform::UI::HorizontalLayoutGroup>();
    RectTransform& bgRect = RectTransform::Of(bg->GetObject());
    // A reference into the shared object: the first box to fit a name sets the minimum for all
    // boxes that share it, before the width is changed below.
    float& minWidth = speakerWidth_->min;
    if (minWidth <= 0.0f) minWidth = bgRect.SizeDelta().x;
    // The name is measured at its full size; a best fit left on for an earlier name could shrink
    // it.
    name->SetResizeTextForBestFit(false);
    name->SetFontSize(name->ResizeTextMaxSize());
    const float height = bgRect.SizeDelta().y;
    float width = name->PreferredWidth();
    if (auto* layout = speakerLayout_.Get()) {
        width += static_cast<float>(layout->Padding().left + layout->Padding().right);
    }
    auto* fitter = speakerFitter_.Get();
    std::optional<float> target;
    // With a box of 300 and a minimum of 120, a width of 332 becomes 300, 72 becomes 120, and 232
    // needs no target.
    if (width > box->GetRect().width) {
        target = box->GetRect().width;
    } else if (width < minWidth) {
        target = minWidth;
    }
    // The fitter would replace a fixed width with the preferred one, so it runs only when there is
    // no target.
    if (fitter != nullptr) fitter->SetEnabled(!target.has_value());
    if (target) {
        bgRect.SetSizeDelta({*target, height});
        name->SetResizeTextForBestFit(true);
    }
}

}  // namespace Taleweave::Player::UI
