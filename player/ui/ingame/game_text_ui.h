#pragma once
// GameTextUI: the text box of a playing chapter. It shows the speaker's name in a small box
// above the text panel, types the line out at a steady speed over real frame times (the typed
// part shown, the rest kept in the layout in a transparent colour, so lines never move while
// it types), and carries the ready icon, the two auto-mode buttons and the close button.
//
// It has two text controls: the normal one shows the text with its markup and wraps by
// itself; the Japanese one shows it without markup, broken by JapaneseLineBreaker every
// _jpCharsPerLine characters, at a font size that fits that many full-width characters on a
// line. Exactly one of them is active. All counts are UTF-16 units. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "player/engine/modules/richtext/rich_text.h"

namespace Taleweave::Player::UI {

// The narrowest the name background of a text box may become: one value for the text boxes
// made with the same one (a copied box shares its original's), taken from the first speaker
// shown (0 until then).
struct SpeakerWidth {
    float min = 0.0f;
};

class GameTextUI final : public Platform::Component {
public:
    // Without a speaker width the box cannot be made (std::invalid_argument).
    explicit GameTextUI(std::shared_ptr<SpeakerWidth> speakerWidth);

    // Set up with the scene.
    Platform::Handle<Platform::UI::RectTransform> _speakerBox;  // widest the name may grow
    Platform::Handle<Platform::UI::Image> _textBg;
    Platform::Handle<Platform::UI::Image> _speakerBg;  // with a ContentSizeFitter and a HorizontalLayoutGroup
    Platform::Handle<Platform::UI::Text> _speaker;     // best fit, with a maximum size
    Platform::Handle<Platform::UI::Text> _text;
    Platform::Handle<Platform::UI::Text> _textJp;
    std::int32_t _jpCharsPerLine = 18;
    Platform::Handle<Platform::UI::RectTransform> _autoOnBtn;
    Platform::Handle<Platform::UI::RectTransform> _autoOffBtn;
    Platform::Handle<Platform::UI::RectTransform> _readyIcon;
    bool UseTypeAnimation = true;
    float _charsPerSecond = 100.0f;

    // Finishes the typing first when a shown box is hidden.
    void SetVisible(bool visible);
    // Empty: hides the speaker box. Otherwise shows the name with no-break spaces and fits
    // its background.
    void SetSpeaker(const std::string& speaker);
    // Shows a new text, typed or at once.
    void SetText(const std::string& text);
    // Shows the whole text of a running animation; false (and nothing changed) when none runs.
    bool FinishTyping();
    bool IsTypingDone() const { return typing_ == nullptr; }
    bool IsJapanese() const;
    void SetJapanese(bool japanese);
    void SetReadyIcon(bool shown);
    void SetAutoButtons(bool on);
    // Clamped to 0..1; the alpha of both backgrounds.
    void SetBackgroundAlpha(float alpha);
    float BackgroundAlpha() const { return backgroundAlpha_; }

    // Handlers of the buttons.
    void OnAutoBtn();
    void OnCloseBtn();

    // The narrowest name background, shared with the boxes made with the same SpeakerWidth.
    float SpeakerMinWidth() const { return speakerWidth_->min; }

protected:
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Update() override;

private:
    Platform::UI::Text* GetActiveText() const;
    void FitSpeakerBox();

    std::shared_ptr<SpeakerWidth> speakerWidth_;
    float jpLineWidth_ = 0.0f;
    bool jpWidthWarned_ = false;
    float backgroundAlpha_ = 1.0f;
    float typeTime_ = 0.0f;
    std::shared_ptr<RichText> typing_;  // none when no animation runs
    Platform::Handle<Platform::UI::ContentSizeFitter> speakerFitter_;
    Platform::Handle<Platform::UI::HorizontalLayoutGroup> speakerLayout_;
};

}  // namespace Taleweave::Player::UI
