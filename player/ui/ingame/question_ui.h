#pragma once
// The choice list of a playing chapter: one button per option, made from one of two templates
// (normal, and premium with a price), placed in order under one parent whose layout arranges
// them, and destroyed by Clear when the choice is over. A button only reports its press; what
// it means is the caller's business. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Taleweave::Player::UI {

// The button of one option. It binds itself to the Button of its own object when it wakes,
// so that every copy of a template answers for itself.
class QuestionChoiceUI final : public Platform::Cloneable<QuestionChoiceUI> {
public:
    Platform::Handle<Platform::UI::Text> _priceText;  // none in the normal template
    Platform::Handle<Platform::UI::Text> _choiceText;
    std::function<void()> Callback;

    // Shows the text and activates the button.
    void SetText(const std::string& text);
    // Shows the price when the button has a price control.
    void SetPrice(const std::string& text);
    // What a press does: the callback, when set.
    void OnClick();

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Awake() override;
};

class QuestionUI final : public Platform::Component {
public:
    Platform::Handle<Platform::UI::RectTransform> _content;
    Platform::Handle<QuestionChoiceUI> _choiceTemplate;
    Platform::Handle<QuestionChoiceUI> _premiumChoiceTemplate;
    std::int32_t _jpCharsPerLine = 18;
    bool _japanese = false;

    // One button at the end: premium (with its price) when price is above 0.
    void AddChoice(const std::string& text, std::int32_t price, std::function<void()> onChoice);
    // Deactivates and destroys every button, then hides the list.
    void Clear();
    void SetVisible(bool visible);
    const std::vector<Platform::Handle<QuestionChoiceUI>>& Choices() const { return choices_; }

protected:
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const Platform::ReferenceMap& map) override;

private:
    std::vector<Platform::Handle<QuestionChoiceUI>> choices_;
};

}  // namespace Taleweave::Player::UI
