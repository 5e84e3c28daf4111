#pragma once
// Screen builders: small functions that create the usual controls with the child names the
// screens and their tests rely on, so that the app and the tests build the same trees.
//   Canvas          "<name>" with Canvas, CanvasScaler and RectTransform (and the world's
//                   event system)
//   Panel           Image stretched over the parent
//   Label           Text
//   Button          Image + Button; child "Text"
//   Toggle          Toggle; children "Background" (Image) with "Checkmark" (Image), "Label"
//   Slider          Slider; "Background", "Fill Area"/"Fill", "Handle Slide Area"/"Handle"
//   Scrollbar       Image + Scrollbar; "Sliding Area"/"Handle"
//   ScrollView      Image + ScrollRect; "Viewport" (RectMask, Image) with "Content" (pinned
//                   at the top, stretched across), "Scrollbar Vertical"
//   Dropdown        Image + Dropdown; "Label", "Arrow"
//   InputField      Image + InputField; "Placeholder", "Text"
// Every new object gets a RectTransform of 160 x 30 centred in its parent unless said
// otherwise; place it with RectTransform::Place or Stretch.
//
// CheckNamedChildren tells which of the wanted paths (relative to a root, "a/b") are missing,
// and logs each as a warning; a screen's test calls it with the names the screen must offer.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"

namespace Taleweave::Platform::UI::Build {

// Colours the builders use unless told otherwise.
inline constexpr Color kControlColor{0.95f, 0.95f, 0.95f, 1.0f};
inline constexpr Color kTextColor{0.12f, 0.12f, 0.12f, 1.0f};
inline constexpr Color kAccentColor{0.25f, 0.5f, 0.9f, 1.0f};

// A new active object with a RectTransform under `parent`.
Object& UiObject(Object& parent, std::string name, Vector2 size = {160.0f, 30.0f});

Canvas& MakeCanvas(World& world, std::string name, Vector2 referenceResolution = {540.0f, 960.0f},
                   CanvasScaler::ScaleMode mode = CanvasScaler::ScaleMode::ScaleWithScreenSize, int sortingOrder = 0);
Image& Panel(Object& parent, std::string name, Color color);
Text& Label(Object& parent, std::string name, std::string_view text, int fontSize = 18, Color color = kTextColor);
Button& MakeButton(Object& parent, std::string name, std::string_view label, int fontSize = 18);
Toggle& MakeToggle(Object& parent, std::string name, std::string_view label, ToggleGroup* group = nullptr);
Slider& MakeSlider(Object& parent, std::string name, float min = 0.0f, float max = 1.0f);
Scrollbar& MakeScrollbar(Object& parent, std::string name);
ScrollRect& MakeScrollView(Object& parent, std::string name);
Dropdown& MakeDropdown(Object& parent, std::string name, std::vector<std::string> options);
InputField& MakeInputField(Object& parent, std::string name, std::string_view placeholder);

// The wanted paths missing below `root` (each logged as a warning when `log` is given).
std::vector<std::string> CheckNamedChildren(const Object& root, const std::vector<std::string>& paths,
                                            Logger* log = nullptr);

}  // namespace Taleweave::Platform::UI::Build
