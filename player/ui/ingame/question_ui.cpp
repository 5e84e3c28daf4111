/*
 * Builds the list of answer buttons from two templates and takes it down again. Each answer is a
 * copy of a template placed under the content, and a press runs the callback stored in that copy.
 * The list keeps only handles to its buttons, so one destroyed elsewhere is skipped. Adding an
 * answer does not show the list, while clearing also hides it.
 */
#include "player/ui/ingame/question_ui.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/selectable.h"
#include "player/engine/modules/richtext/japanese_line_breaker.h"
#include "player/engine/modules/richtext/rich_text.h"

namespace Taleweave::Player::UI {

void QuestionChoiceUI::RemapReferences(const Platform::ReferenceMap& map) {
    _priceText.Remap(map);
    _choiceText.Remap(map);
}

void QuestionChoiceUI::Awake() {
    auto* button = GetComponent<Platform::UI::Button>();
    if (button == nullptr) return;
    Platform::Handle<QuestionChoiceUI> self(this);
    // The handle turns null once the choice is destroyed, so a late click does nothing. The
    // callback is looked up at click time, so it may be set after this.
    button->OnClick().AddListener([self] {
        if (QuestionChoiceUI* choice = self.Get()) choice->OnClick();
    });
}

void QuestionChoiceUI::SetText(const std::string& text) {
    if (auto* label = _choiceText.Get()) label->SetText(text);
    GetObject().SetActive(true);
}

void QuestionChoiceUI::SetPrice(const std::string& text) {
    if (auto* price = _priceText.Get()) price->SetText(text);
}

void QuestionChoiceUI::OnClick() {
    // A copy: the callback may clear the list, and this button with it.
    if (std::function<void()> callback = Callback) callback();
}

std::unique_ptr<Platform::Component> QuestionUI::Clone() const {
    auto copy = std::make_unique<QuestionUI>(*this);
    // The copied handles still mean the original's buttons; without this, clearing the copy would
    // destroy them.
    copy->choices_.clear();
    return copy;
}

void QuestionUI::RemapReferences(const Platform::ReferenceMap& map) {
    _content.Remap(map);
    _choiceTemplate.Remap(map);
    _premiumChoiceTemplate.Remap(map);
}

void QuestionUI::AddChoice(const std::string& text, std::int32_t price, std::function<void()> onChoice) {
    std::string shown = text;
    if (_japanese && _jpCharsPerLine > 0) {
        RichText formatter(text);
        // Tags are dropped before the characters are counted, and spaces become unbreakable so
        // that none of them adds a line break of its own.
        shown = TextSpaces::ToNoBreakSpaces(JapaneseLineBreaker::BreakLines(formatter.PlainText(), _jpCharsPerLine));
    }
    QuestionChoiceUI* templ = price > 0 ? _premiumChoiceTemplate.Get() : _choiceTemplate.Get();
    Platform::UI::RectTransform* content = _content.Get();
    if (templ == nullptr || content == nullptr) {
        GetWorld().Log().Warning("Choice list: a template or the content is missing");
        return;
    }
    Platform::Object* copy = GetWorld().Instantiate(templ->GetObject(), &content->GetObject());
    QuestionChoiceUI* choice = copy != nullptr ? copy->GetComponent<QuestionChoiceUI>() : nullptr;
    if (choice == nullptr) return;
    // The size is read before this choice is added, so numbering starts at 0 and runs across both
    // templates.
    copy->SetName(templ->GetObject().Name() + " " + std::to_string(choices_.size()));
    Platform::UI::MarkUiStructureChanged(GetWorld());
    choice->SetText(shown);
    choice->Callback = std::move(onChoice);
    choices_.emplace_back(choice);
    choice->SetPrice(std::to_string(price));
}

void QuestionUI::Clear() {
    for (const auto& handle : choices_) {
        if (QuestionChoiceUI* choice = handle.Get()) {
            choice->GetObject().SetActive(false);
            GetWorld().Destroy(&choice->GetObject());
        }
    }
    choices_.clear();
    SetVisible(false);
}

void QuestionUI::SetVisible(bool visible) { GetObject().SetActive(visible); }

}  // namespace Taleweave::Player::UI
