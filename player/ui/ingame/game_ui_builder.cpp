/*
 * Builds the whole in-game interface in code: a canvas with its view and camera, the text box, the
 * choice list and the backlog button. Each part is created under its parent, laid out, and then
 * stored in the handle through which GameTextUI, QuestionUI or GameUIView reaches it, so a new
 * control works only once its handle is set. Buttons call back through handles to the view or the
 * box. Parts that depend on the story's state, such as the speaker box, ready icon and choice
 * list, start inactive.
 */
#include "player/ui/ingame/game_ui_builder.h"

#include "platform/ui/layout.h"
#include "platform/ui/ui_builder.h"
#include "player/ui/i18n_string.h"

namespace Taleweave::Player::UI {

namespace Build = Platform::UI::Build;
using Platform::Color;
using Platform::Object;
using Platform::Vector2;
using Platform::UI::RectTransform;
using Platform::UI::Text;
using Platform::UI::TextAnchor;

namespace {

// The alphas of kPanel and kSpeakerPanel are only starting values, since
// GameTextUI::SetBackgroundAlpha overwrites them. The one in kSpeakerBacking stays.
constexpr Color kPanel{0.08f, 0.08f, 0.14f, 1.0f};
constexpr Color kSpeakerPanel{0.55f, 0.2f, 0.35f, 1.0f};
constexpr Color kSpeakerBacking{0.55f, 0.2f, 0.35f, 0.85f};
constexpr Color kLight{0.97f, 0.97f, 0.97f, 1.0f};
constexpr Color kPremium{0.95f, 0.75f, 0.2f, 1.0f};

// Returns the RectTransform so that the caller can adjust it further or store it in a handle.
RectTransform& Pin(Object& object, Vector2 anchor, Vector2 position, Vector2 size) {
    RectTransform& rect = RectTransform::Of(object);
    rect.Place(anchor, position, size);
    return rect;
}

Text& PlainLabel(Object& parent, std::string name, std::string_view text, int size, Color color,
                 const GameUIOptions& options) {
    Text& label = Build::Label(parent, std::move(name), text, size, color);
    // A label is only for show and must not catch clicks meant for what lies under it.
    label.SetRaycastTarget(false);
    if (options.font) label.SetFont(options.font);
    return label;
}

// A button whose label is a localization key, calling `action` when clicked.
Platform::UI::Button& KeyButton(Object& parent, std::string name, std::string_view key, Color color,
                                std::function<void()> action, const GameUIOptions& options) {
    Platform::UI::Button& button = Build::MakeButton(parent, std::move(name), key, 18);
    button.GetComponent<Platform::UI::Image>()->SetColor(color);
    // Relies on MakeButton naming its label object "Text"; the result is used without a null
    // check.
    Text* label = button.GetObject().FindChild("Text")->GetComponent<Text>();
    if (options.font) label->SetFont(options.font);
    // Register takes the label's current text as the key, so this works because the button was
    // made with the key as its caption.
    I18NString::Register(label);
    button.OnClick().AddListener(std::move(action));
    return button;
}

QuestionChoiceUI& ChoiceTemplate(Object& parent, std::string name, Color color, bool premium,
                                 const GameUIOptions& options) {
    Platform::UI::Button& button = Build::MakeButton(parent, std::move(name), "", 20);
    button.GetComponent<Platform::UI::Image>()->SetColor(color);
    Object& object = button.GetObject();
    RectTransform::Of(object).SetSizeDelta({440.0f, 64.0f});
    // The column in BuildGameUI controls its children's sizes, so the height of a choice in the
    // list comes from this element and not from the size set above.
    auto& layout = object.AddComponent<Platform::UI::LayoutElement>();
    layout.SetPreferredHeight(64.0f);
    auto& choice = object.AddComponent<QuestionChoiceUI>();
    Text* text = object.FindChild("Text")->GetComponent<Text>();
    if (options.font) text->SetFont(options.font);
    choice._choiceText = text;
    if (premium) {
        // Pulls the right edge of the text in by 70, which leaves a strip for the 60 wide price
        // label.
        RectTransform::Of(text->GetObject()).SetOffsetMax({-70.0f, 0.0f});
        Text& price = PlainLabel(object, "Price", "", 20, Build::kTextColor, options);
        Pin(price.GetObject(), {1.0f, 0.5f}, {-8.0f, 0.0f}, {60.0f, 40.0f});
        price.SetAlignment(TextAnchor::MiddleRight);
        choice._priceText = &price;
    }
    // A template is not shown itself. Its caption is empty and is not registered with I18NString.
    object.SetActive(false);
    return choice;
}

}  // namespace

GameUIView& BuildGameUI(Platform::World& world, const GameUIOptions& options) {
    Platform::UI::Canvas& canvas =
        Build::MakeCanvas(world, "GameUI", options.referenceResolution,
                          Platform::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize, options.sortingOrder);
    Object& root = canvas.GetObject();
    GameUIView& view = root.AddComponent<GameUIView>();
    view._canvas = &canvas;
    view._camera = std::make_shared<Platform::Camera>();
    view._camera->SetOrthographicSize(5.0f);
    view._camera->SetDepth(Platform::UI::kCanvasCameraDepth);
    // The mask holds one bit per layer, so the shift leaves the UI layer as the only one drawn.
    view._camera->SetCullingMask(1u << Platform::UI::kUiLayer);
    view._camera->SetClearFlags(Platform::CameraClearFlags::SolidColor);
    // Clearing to a transparent colour keeps the render target see-through wherever no control is
    // drawn.
    view._camera->SetBackgroundColor(Color::Clear());
    view._camera->SetEnabled(false);  // it only draws into render targets
    // The button handlers capture handles instead of references, so a click after the component is
    // destroyed finds null and does nothing.
    Platform::Handle<GameUIView> viewHandle(&view);

    // The text box, along the bottom.
    Object& boxObject = Build::UiObject(root, "TextBox");
    RectTransform& boxRect = RectTransform::Of(boxObject);
    boxRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    boxRect.SetPivot({0.5f, 0.0f});
    boxRect.SetAnchoredPosition({0.0f, 12.0f});
    // The anchors span the parent's width, so x is relative to it: -24 leaves 12 free on each
    // side, and a parent 800 wide gives a box of 776. The height of 250 is absolute because both
    // anchors lie on the bottom edge.
    boxRect.SetSizeDelta({-24.0f, 250.0f});
    // The view's text boxes share one speaker width: this one and any copied from it.
    GameTextUI& box = boxObject.AddComponent<GameTextUI>(std::make_shared<SpeakerWidth>());
    Platform::Handle<GameTextUI> boxHandle(&box);
    Platform::UI::Image& textBg = Build::Panel(boxObject, "TextBg", kPanel);
    textBg.SetRaycastTarget(false);
    box._textBg = &textBg;

    Object& speakerBox = Build::UiObject(boxObject, "SpeakerBox");
    RectTransform& speakerBoxRect = Pin(speakerBox, {0.0f, 1.0f}, {12.0f, 22.0f}, {300.0f, 44.0f});
    // With the pivot at half height, the offset of 22 rests the lower edge of the 44 high box on
    // the top edge of the text box.
    speakerBoxRect.SetPivot({0.0f, 0.5f});
    box._speakerBox = &speakerBoxRect;
    Platform::UI::Image& speakerBg = Build::Panel(speakerBox, "SpeakerBg", kSpeakerPanel);
    speakerBg.SetRaycastTarget(false);
    RectTransform& speakerBgRect = RectTransform::Of(speakerBg.GetObject());
    // Both anchors are the same point on the left, so the size delta is the real size, as
    // FitSpeakerBox expects, and the plate grows to the right.
    speakerBgRect.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    speakerBgRect.SetPivot({0.0f, 0.5f});
    speakerBgRect.SetAnchoredPosition({0.0f, 0.0f});
    // FitSpeakerBox takes this width of 120 as the shared minimum if none has been taken yet, and
    // keeps the height as it is.
    speakerBgRect.SetSizeDelta({120.0f, 44.0f});
    auto& speakerFitter = speakerBg.GetObject().AddComponent<Platform::UI::ContentSizeFitter>();
    speakerFitter.SetHorizontalFit(Platform::UI::ContentSizeFitter::FitMode::PreferredSize);
    auto& speakerLayout = speakerBg.GetObject().AddComponent<Platform::UI::HorizontalLayoutGroup>();
    // FitSpeakerBox adds the left and right padding, 32 together, to the name's width before
    // comparing it with the limits.
    speakerLayout.SetPadding({16, 16, 4, 4});
    speakerLayout.SetChildControlSize(true, true);
    speakerLayout.SetChildForceExpand(true, true);
    box._speakerBg = &speakerBg;
    // Under the name, out of the layout: the plate stays nearly opaque whatever alpha the
    // reader gives the text background, so that no figure behind it shows through the name.
    Platform::UI::Image& backing = Build::Panel(speakerBg.GetObject(), "Backing", kSpeakerBacking);
    backing.SetRaycastTarget(false);
    RectTransform::Of(backing.GetObject()).Stretch();
    backing.GetObject().AddComponent<Platform::UI::LayoutElement>().SetIgnoreLayout(true);
    Text& speaker = PlainLabel(speakerBg.GetObject(), "Speaker", "", 24, kLight, options);
    speaker.SetAlignment(TextAnchor::MiddleCenter);
    speaker.SetHorizontalOverflow(Platform::UI::HorizontalWrapMode::Overflow);
    // The name is measured at the maximum, 24; when the plate gets a fixed width, best fit may
    // shrink it down to 10.
    speaker.SetResizeTextMinSize(10);
    speaker.SetResizeTextMaxSize(24);
    box._speaker = &speaker;
    speakerBox.SetActive(false);

    // The two text controls fill the panel inside its margins.
    const auto panelText = [&](std::string name) -> Text& {
        Text& control = PlainLabel(boxObject, std::move(name), "", 22, kLight, options);
        RectTransform& rect = RectTransform::Of(control.GetObject());
        rect.Stretch();
        // The offsets count from the stretched corners: of the box's height of 250, 24 at the
        // bottom and 34 at the top are left free, so 192 remain for the text.
        rect.SetOffsetMin({24.0f, 24.0f});
        rect.SetOffsetMax({-24.0f, -34.0f});
        control.SetAlignment(TextAnchor::UpperLeft);
        return control;
    };
    box._text = &panelText("Text");
    Text& textJp = panelText("TextJp");
    // Its lines are broken by the box; the control itself never wraps them.
    textJp.SetHorizontalOverflow(Platform::UI::HorizontalWrapMode::Overflow);
    // The normal control starts as the active one. GameTextUI tells the mode from these active
    // flags, so both must not be active together.
    textJp.GetObject().SetActive(false);
    box._textJp = &textJp;

    Platform::UI::Image& ready = Build::Panel(boxObject, "ReadyIcon", kLight);
    ready.SetRaycastTarget(false);
    box._readyIcon = &Pin(ready.GetObject(), {1.0f, 0.0f}, {-22.0f, 18.0f}, {16.0f, 16.0f});
    ready.GetObject().SetActive(false);

    // Both auto buttons share this handler, because OnAutoBtn works out the direction from which
    // of them is showing.
    const auto onAuto = [boxHandle] {
        if (GameTextUI* b = boxHandle.Get()) b->OnAutoBtn();
    };
    Platform::UI::Button& autoOff = KeyButton(boxObject, "BtnAutoOff", "INGAME_AUTO", kLight, onAuto, options);
    box._autoOffBtn = &Pin(autoOff.GetObject(), {1.0f, 1.0f}, {-150.0f, 20.0f}, {110.0f, 36.0f});
    Platform::UI::Button& autoOn =
        KeyButton(boxObject, "BtnAutoOn", "INGAME_AUTO_ON", Build::kAccentColor, onAuto, options);
    // Placed exactly where the off button is; SetAutoButtons shows one and hides the other, so
    // they look like a single switch.
    box._autoOnBtn = &Pin(autoOn.GetObject(), {1.0f, 1.0f}, {-150.0f, 20.0f}, {110.0f, 36.0f});
    autoOn.GetObject().SetActive(false);
    Platform::UI::Button& close = KeyButton(
        boxObject, "BtnClose", "INGAME_HIDE", kLight,
        [boxHandle] {
            if (GameTextUI* b = boxHandle.Get()) b->OnCloseBtn();
        },
        options);
    Pin(close.GetObject(), {1.0f, 1.0f}, {-34.0f, 20.0f}, {80.0f, 36.0f});
    view._textBox = &box;

    // The choice list, in the middle.
    Object& questionsObject = Build::UiObject(root, "Questions");
    RectTransform::Of(questionsObject).Stretch();
    QuestionUI& questions = questionsObject.AddComponent<QuestionUI>();
    Object& content = Build::UiObject(questionsObject, "Content");
    // The width of 460 less the padding of 10 on each side gives the choices 440. The height is
    // only a start, as the fitter below replaces it.
    RectTransform& contentRect = Pin(content, {0.5f, 0.55f}, {0.0f, 0.0f}, {460.0f, 200.0f});
    auto& column = content.AddComponent<Platform::UI::VerticalLayoutGroup>();
    column.SetSpacing(14.0f);
    column.SetPadding({10, 10, 10, 10});
    column.SetChildControlSize(true, true);
    // Choices are stretched to the full width but keep their own height.
    column.SetChildForceExpand(true, false);
    // The height follows the active choices: two of 64 with the spacing of 14 and the padding make
    // 10 + 64 + 14 + 64 + 10 = 162.
    content.AddComponent<Platform::UI::ContentSizeFitter>().SetVerticalFit(
        Platform::UI::ContentSizeFitter::FitMode::PreferredSize);
    questions._content = &contentRect;
    // The templates live outside the content object, so the column never lays them out, and under
    // an inactive parent, so they stay hidden even if their own flag is set.
    Object& prototypes = Build::UiObject(questionsObject, "prototype root");
    prototypes.SetActive(false);
    questions._choiceTemplate = &ChoiceTemplate(prototypes, "Choice", kLight, false, options);
    questions._premiumChoiceTemplate = &ChoiceTemplate(prototypes, "PremiumChoice", kPremium, true, options);
    questionsObject.SetActive(false);
    view._questions = &questions;

    KeyButton(
        root, "BtnBacklog", "INGAME_BACKLOG", kLight,
        [viewHandle] {
            if (GameUIView* v = viewHandle.Get()) v->OnBacklogBtn();
        },
        options);
    // In the top left corner: the menu layer keeps its buttons (home, video) at the top right.
    Pin(*root.FindChild("BtnBacklog"), {0.0f, 1.0f}, {12.0f, -12.0f}, {96.0f, 45.0f});
    return view;
}

}  // namespace Taleweave::Player::UI
