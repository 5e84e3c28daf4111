/*
 * Assembles ready-made controls out of plain objects. A control builder creates a root under the
 * given parent, adds the control component, builds the named children and links the control to the
 * parts it drives once those exist. MakeCanvas starts from a world instead and creates a root
 * object without a parent. The builders of controls return the component, and a caller reaches the
 * object through GetObject() to place it. No state is kept between calls.
 */
#include "platform/ui/ui_builder.h"

#include "platform/core/world.h"
#include "platform/ui/event_system.h"

namespace Taleweave::Platform::UI::Build {

namespace {
constexpr Color kTrackColor{0.75f, 0.75f, 0.78f, 1.0f};
constexpr Color kHandleColor{0.35f, 0.35f, 0.4f, 1.0f};
constexpr Color kPlaceholderColor{0.5f, 0.5f, 0.5f, 1.0f};

// Insets are margins measured inward: insetMin from the left and bottom, insetMax from the right
// and top. Offsets at the max corner count outward, hence the sign change: {20, 0} becomes {-20,
// 0} and the rectangle ends 20 units short of the parent's right edge.
RectTransform& Fill(Object& object, Vector2 insetMin = {0.0f, 0.0f}, Vector2 insetMax = {0.0f, 0.0f}) {
    RectTransform& rt = RectTransform::Of(object);
    rt.Stretch();
    rt.SetOffsetMin(insetMin);
    rt.SetOffsetMax({-insetMax.x, -insetMax.y});
    return rt;
}
}  // namespace

// The world comes from the parent, so both belong to the same one. `size` is the real size only
// while the anchors meet in one point; code that spreads them afterwards must set the size delta
// or offsets again.
Object& UiObject(Object& parent, std::string name, Vector2 size) {
    Object& object = parent.GetWorld().CreateObject(std::move(name), &parent);
    RectTransform& rt = object.AddComponent<RectTransform>();
    rt.SetSizeDelta(size);
    return object;
}

Canvas& MakeCanvas(World& world, std::string name, Vector2 referenceResolution, CanvasScaler::ScaleMode mode,
                   int sortingOrder) {
    EventSystem::Ensure(world);
    Object& object = world.CreateObject(std::move(name));
    object.AddComponent<RectTransform>();
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    CanvasScaler& scaler = object.AddComponent<CanvasScaler>();
    scaler.SetUiScaleMode(mode);
    scaler.SetReferenceResolution(referenceResolution);
    return canvas;
}

Image& Panel(Object& parent, std::string name, Color color) {
    Object& object = UiObject(parent, std::move(name));
    // Replaces the default 160 x 30 so the panel follows its parent's size. The image keeps its
    // default raycast setting, so a panel laid over other controls can take their presses.
    RectTransform::Of(object).Stretch();
    Image& image = object.AddComponent<Image>();
    image.SetColor(color);
    return image;
}

Text& Label(Object& parent, std::string name, std::string_view text, int fontSize, Color color) {
    Object& object = UiObject(parent, std::move(name));
    Text& label = object.AddComponent<Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetColor(color);
    return label;
}

Button& MakeButton(Object& parent, std::string name, std::string_view label, int fontSize) {
    Object& object = UiObject(parent, std::move(name));
    Image& background = object.AddComponent<Image>();
    background.SetColor(kControlColor);
    Button& button = object.AddComponent<Button>();
    button.SetTargetGraphic(&background);
    Text& text = Label(object, "Text", label, fontSize);
    Fill(text.GetObject());
    text.SetAlignment(TextAnchor::MiddleCenter);
    // The text covers the whole button; with its raycast off, a press lands on the background
    // image on the button's own object.
    text.SetRaycastTarget(false);
    return button;
}

Toggle& MakeToggle(Object& parent, std::string name, std::string_view label, ToggleGroup* group) {
    Object& object = UiObject(parent, std::move(name));
    Toggle& toggle = object.AddComponent<Toggle>();
    Object& background = UiObject(object, "Background", {20.0f, 20.0f});
    RectTransform::Of(background).Place({0.0f, 0.5f}, {0.0f, 0.0f}, {20.0f, 20.0f});
    Image& box = background.AddComponent<Image>();
    box.SetColor(kControlColor);
    toggle.SetTargetGraphic(&box);
    Object& check = UiObject(background, "Checkmark");
    Fill(check, {4.0f, 4.0f}, {4.0f, 4.0f});
    Image& mark = check.AddComponent<Image>();
    mark.SetColor(kAccentColor);
    mark.SetRaycastTarget(false);
    toggle.SetGraphic(&mark);
    Text& text = Label(object, "Label", label);
    // 26 is the box's width of 20 plus a gap of 6; at the default width of 160 the label gets 134.
    Fill(text.GetObject(), {26.0f, 0.0f});
    text.SetAlignment(TextAnchor::MiddleLeft);  // a press on the label toggles too
    if (group != nullptr) toggle.SetGroup(group);
    return toggle;
}

Slider& MakeSlider(Object& parent, std::string name, float min, float max) {
    Object& object = UiObject(parent, std::move(name));
    Slider& slider = object.AddComponent<Slider>();
    Object& background = UiObject(object, "Background");
    // In the default height of 30 this leaves a track 10 high; the fill area uses the same insets
    // and so lies exactly over it.
    Fill(background, {0.0f, 10.0f}, {0.0f, 10.0f});
    background.AddComponent<Image>().SetColor(kTrackColor);
    Object& area = UiObject(object, "Fill Area");
    Fill(area, {0.0f, 10.0f}, {0.0f, 10.0f});
    Object& fill = UiObject(area, "Fill");
    RectTransform& fillRect = Fill(fill);
    fill.AddComponent<Image>().SetColor(kAccentColor);
    Object& handleArea = UiObject(object, "Handle Slide Area");
    Fill(handleArea);
    Object& handle = UiObject(handleArea, "Handle");
    RectTransform& handleRect = RectTransform::Of(handle);
    // Anchored to the left edge over the full height, so the size delta gives a width of 12 and
    // adds nothing to the height.
    handleRect.SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    handleRect.SetSizeDelta({12.0f, 0.0f});
    Image& knob = handle.AddComponent<Image>();
    knob.SetColor(kHandleColor);
    slider.SetTargetGraphic(&knob);
    slider.SetFillRect(&fillRect);
    slider.SetHandleRect(&handleRect);
    slider.SetMinValue(min);
    slider.SetMaxValue(max);
    // Set after both limits so that the value meets the final range, and without notifying so that
    // construction raises no change event.
    slider.SetValueWithoutNotify(min);
    return slider;
}

Scrollbar& MakeScrollbar(Object& parent, std::string name) {
    Object& object = UiObject(parent, std::move(name), {20.0f, 160.0f});
    object.AddComponent<Image>().SetColor(kTrackColor);
    Scrollbar& bar = object.AddComponent<Scrollbar>();
    Object& area = UiObject(object, "Sliding Area");
    Fill(area, {2.0f, 2.0f}, {2.0f, 2.0f});
    Object& handle = UiObject(area, "Handle");
    RectTransform& handleRect = RectTransform::Of(handle);
    // The anchors alone size the handle, as the size delta is zero: the sliding area is 16 x 156
    // after its insets, so a fifth of its height is 31.2.
    handleRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.2f});
    handleRect.SetSizeDelta({0.0f, 0.0f});
    Image& knob = handle.AddComponent<Image>();
    knob.SetColor(kHandleColor);
    bar.SetTargetGraphic(&knob);
    bar.SetHandleRect(&handleRect);
    return bar;
}

ScrollRect& MakeScrollView(Object& parent, std::string name) {
    Object& object = UiObject(parent, std::move(name), {200.0f, 200.0f});
    object.AddComponent<Image>().SetColor({1.0f, 1.0f, 1.0f, 0.6f});
    ScrollRect& scroll = object.AddComponent<ScrollRect>();
    Object& viewport = UiObject(object, "Viewport");
    // Keeps the rightmost 20 units free for the scrollbar: the 200 x 200 view leaves a viewport of
    // 180 x 200.
    RectTransform& viewRect = Fill(viewport, {0.0f, 0.0f}, {20.0f, 0.0f});
    viewport.AddComponent<RectMask>();
    viewport.AddComponent<Image>().SetColor({1.0f, 1.0f, 1.0f, 0.01f});
    Object& content = UiObject(viewport, "Content");
    RectTransform& contentRect = RectTransform::Of(content);
    // Both anchors lie on the top edge, so the width follows the viewport and the size delta sets
    // the height. With the pivot at the top left, a taller content grows downwards. The starting
    // height of 300 is 100 more than the default viewport shows.
    contentRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    contentRect.SetPivot({0.0f, 1.0f});
    contentRect.SetAnchoredPosition({0.0f, 0.0f});
    contentRect.SetSizeDelta({0.0f, 300.0f});
    Scrollbar& bar = MakeScrollbar(object, "Scrollbar Vertical");
    RectTransform& barRect = RectTransform::Of(bar.GetObject());
    // Overrides the bar's own 20 x 160: it stays 20 wide but takes the view's full height, and its
    // sliding area stretches along.
    barRect.SetAnchors({1.0f, 0.0f}, {1.0f, 1.0f});
    barRect.SetPivot({1.0f, 1.0f});
    barRect.SetAnchoredPosition({0.0f, 0.0f});
    barRect.SetSizeDelta({20.0f, 0.0f});
    scroll.SetContent(&contentRect);
    scroll.SetViewport(&viewRect);
    scroll.SetVerticalScrollbar(&bar);
    return scroll;
}

Dropdown& MakeDropdown(Object& parent, std::string name, std::vector<std::string> options) {
    Object& object = UiObject(parent, std::move(name));
    Image& background = object.AddComponent<Image>();
    background.SetColor(kControlColor);
    Dropdown& dropdown = object.AddComponent<Dropdown>();
    dropdown.SetTargetGraphic(&background);
    Text& caption = Label(object, "Label", "");
    // The wider right inset keeps the caption clear of the arrow; a width of 160 leaves 124 for
    // the text.
    Fill(caption.GetObject(), {8.0f, 0.0f}, {28.0f, 0.0f});
    caption.SetAlignment(TextAnchor::MiddleLeft);
    caption.SetRaycastTarget(false);
    Object& arrow = UiObject(object, "Arrow", {12.0f, 12.0f});
    RectTransform::Of(arrow).Place({1.0f, 0.5f}, {-8.0f, 0.0f}, {12.0f, 12.0f});
    Image& arrowImage = arrow.AddComponent<Image>();
    arrowImage.SetColor(kHandleColor);
    arrowImage.SetRaycastTarget(false);
    dropdown.SetCaptionText(&caption);
    dropdown.SetOptions(std::move(options));
    return dropdown;
}

InputField& MakeInputField(Object& parent, std::string name, std::string_view placeholder) {
    Object& object = UiObject(parent, std::move(name));
    Image& background = object.AddComponent<Image>();
    background.SetColor(Color::White());
    InputField& field = object.AddComponent<InputField>();
    field.SetTargetGraphic(&background);
    Text& hint = Label(object, "Placeholder", placeholder, 18, kPlaceholderColor);
    Fill(hint.GetObject(), {8.0f, 0.0f}, {8.0f, 0.0f});
    hint.SetAlignment(TextAnchor::MiddleLeft);
    hint.SetFontStyle(KStyleItalic);
    hint.SetRaycastTarget(false);
    Text& text = Label(object, "Text", "");
    // Same insets as the placeholder, so typed text starts where the hint stood.
    Fill(text.GetObject(), {8.0f, 0.0f}, {8.0f, 0.0f});
    text.SetAlignment(TextAnchor::MiddleLeft);
    text.SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text.SetRaycastTarget(false);
    field.SetTextComponent(&text);
    field.SetPlaceholder(&hint);
    return field;
}

// Goes through the whole list rather than stopping at the first gap. The result keeps the order of
// `paths`, a missing path listed twice is reported twice, and an empty result means that
// everything was found.
std::vector<std::string> CheckNamedChildren(const Object& root, const std::vector<std::string>& paths, Logger* log) {
    std::vector<std::string> missing;
    for (const std::string& path : paths) {
        if (root.FindChild(path) != nullptr) continue;
        missing.push_back(path);
        if (log != nullptr) log->Warning("UI object " + path + " not found under " + root.Name());
    }
    return missing;
}

}  // namespace Taleweave::Platform::UI::Build
