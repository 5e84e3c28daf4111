#include "player/ui/modals/modal_builders.h"

#include "platform/ui/layout.h"
#include "platform/ui/ui_builder.h"
#include "player/ui/i18n_string.h"

namespace Taleweave::Player::UI::Build {

namespace UiBuild = Platform::UI::Build;
using Platform::Handle;
using Platform::Object;
using Platform::Vector2;
using Platform::UI::Button;
using Platform::UI::RectPadding;
using Platform::UI::RectTransform;
using Platform::UI::Text;
using Platform::UI::TextAnchor;

namespace {

constexpr Platform::Color kLayerColor{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Platform::Color kPanelColor{0.98f, 0.97f, 0.94f, 1.0f};
constexpr Platform::Color kButtonColor{0.85f, 0.55f, 0.25f, 1.0f};
constexpr Platform::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Platform::Color kStarOffColor{0.78f, 0.76f, 0.72f, 1.0f};
constexpr Platform::Color kStarOnColor{0.96f, 0.71f, 0.16f, 1.0f};
constexpr float kPanelWidth = 440.0f;
constexpr int kBacklogMeasureSize = 14;

// A panel of the given height centred in the layer. Like the layer, it starts active: its view
// starts on the first frame, takes its fixed texts as keys and hides itself, before any entry
// shows it.
template <class View>
View& MakePanel(Object& layer, std::string name, float height) {
    Platform::UI::Image& image = UiBuild::Panel(layer, std::move(name), kPanelColor);
    RectTransform::Of(image.GetObject()).Place({0.5f, 0.5f}, {0.0f, 0.0f}, {kPanelWidth, height});
    View& view = image.GetObject().template AddComponent<View>();
    return view;
}

// A label placed from the panel's top (y down), across the panel.
Text& PlacedLabel(Object& panel, std::string name, std::string_view text, float top, float height, int size) {
    Text& label = UiBuild::Label(panel, std::move(name), text, size);
    RectTransform& rt = RectTransform::Of(label.GetObject());
    rt.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rt.SetPivot({0.5f, 1.0f});
    rt.SetSizeDelta({-40.0f, height});
    rt.SetAnchoredPosition({0.0f, -top});
    label.SetAlignment(TextAnchor::MiddleCenter);
    label.SetRaycastTarget(false);
    return label;
}

// Forwards its button's clicks to a handler of a view. A component of its own, so that a copy
// of the screen (Instantiate) forwards to the copied view.
template <class View>
class PressForwarder final : public Platform::Cloneable<PressForwarder<View>> {
public:
    using Press = void (View::*)();
    PressForwarder(View* view, Press press) : view_(view), press_(press) {}

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override { map.Remap(view_); }
    void Awake() override {
        Button* button = this->template GetComponent<Button>();
        if (button == nullptr) return;
        Handle<PressForwarder> self(this);
        button->OnClick().AddListener([self] {
            if (PressForwarder* forwarder = self.Get()) forwarder->Forward();
        });
    }

private:
    void Forward() const {
        if (View* view = view_.Get()) (view->*press_)();
    }

    Handle<View> view_;
    Press press_;
};

// `Owner` is the class that declares the handler (the view or one of its bases).
template <class View, class Owner>
void BindPress(Button& button, View& view, void (Owner::*press)()) {
    button.GetObject().template AddComponent<PressForwarder<Owner>>(static_cast<Owner*>(&view), press);
}

// A button with its label at a point of the panel (from its centre, y up), bound to `press`.
template <class View, class Press>
Button& BoundButton(Object& panel, std::string name, std::string_view key, Vector2 position, Vector2 size, View& view,
                    Press press) {
    Button& button = UiBuild::MakeButton(panel, std::move(name), key, 20);
    RectTransform::Of(button.GetObject()).Place({0.5f, 0.5f}, position, size);
    button.GetComponent<Platform::UI::Image>()->SetColor(kButtonColor);
    button.GetObject().FindChild("Text")->GetComponent<Text>()->SetColor(kWhite);
    BindPress(button, view, press);
    return button;
}

Text* ButtonText(Button& button) { return button.GetObject().FindChild("Text")->GetComponent<Text>(); }

// A small square button in the panel's top corner (left or right).
template <class View, class Press>
Button& CornerButton(Object& panel, std::string name, std::string_view label, bool right, View& view, Press press) {
    Button& button = BoundButton(panel, std::move(name), label, {0.0f, 0.0f}, {40.0f, 40.0f}, view, press);
    RectTransform::Of(button.GetObject())
        .Place({right ? 1.0f : 0.0f, 1.0f}, {right ? -26.0f : 26.0f, -26.0f}, {40.0f, 40.0f});
    return button;
}

// Hides the modal layer it sits on at the end of its first frame when no modal is open: the
// layer starts active so that its panels start with it (see MakePanel), and is out of sight by
// the time the frame is drawn.
class LayerHiddenAtStart final : public Platform::Cloneable<LayerHiddenAtStart> {
protected:
    void LateUpdate() override {
        if (done_) return;
        done_ = true;
        if (auto* host = GetComponent<ModalUI>(); host != nullptr && !host->HasOpenModals())
            host->SetLayerVisible(false);
    }

private:
    bool done_ = false;
};

Object& MakeLayer(Object& parent, std::string name) {
    Platform::UI::Image& layer = UiBuild::Panel(parent, std::move(name), kLayerColor);
    layer.GetObject().AddComponent<LayerHiddenAtStart>();
    return layer.GetObject();
}

}  // namespace

namespace {

constexpr float kPanelPadding = 22.0f;
constexpr float kButtonHeight = 50.0f;

// A panel whose children stand in one column from its top, centred across it; `controlHeight`:
// each as tall as it asks to be (a text as tall as it wraps), else as its own rectangle. A child
// that is hidden leaves no room, and the panel's height follows what it holds: it grows about
// its centre, so nothing runs past it.
template <class View>
View& ColumnPanel(Object& layer, std::string name, RectPadding padding, float spacing, bool controlHeight) {
    View& view = MakePanel<View>(layer, std::move(name), 200.0f);
    Object& o = view.GetObject();
    auto& column = o.AddComponent<Platform::UI::VerticalLayoutGroup>();
    column.SetPadding(padding);
    column.SetSpacing(spacing);
    column.SetChildAlignment({0.5f, 0.0f});
    column.SetChildControlSize(false, controlHeight);
    column.SetChildForceExpand(false, false);
    o.AddComponent<Platform::UI::ContentSizeFitter>().SetVerticalFit(
        Platform::UI::ContentSizeFitter::FitMode::PreferredSize);
    return view;
}

// A panel whose height follows what it says: its texts stack from the top, each as tall as its
// wrapped text, with room for the buttons, which stand along its bottom edge.
template <class View>
View& GrowingPanel(Object& layer, std::string name) {
    const int padding = static_cast<int>(kPanelPadding);
    return ColumnPanel<View>(layer, std::move(name), {padding, padding, padding, padding}, 16.0f, true);
}

// The message at the top of an end modal's column.
Text& ColumnMessage(Object& panel, std::string_view key) {
    Text& label = UiBuild::Label(panel, "Message", key, 24);
    RectTransform::Of(label.GetObject()).SetSizeDelta({kPanelWidth - 40.0f, 80.0f});
    label.SetAlignment(TextAnchor::MiddleCenter);
    label.SetRaycastTarget(false);
    return label;
}

// A text of a growing panel, across it, as tall as it wraps.
Text& FlowLabel(Object& panel, std::string name, std::string_view text, int size) {
    Text& label = UiBuild::Label(panel, std::move(name), text, size);
    RectTransform::Of(label.GetObject()).SetSizeDelta({kPanelWidth - 2.0f * kPanelPadding, 30.0f});
    label.SetAlignment(TextAnchor::MiddleCenter);
    label.SetRaycastTarget(false);
    return label;
}

// The room the buttons of a growing panel stand in, last in its column.
void ButtonRoom(Object& panel) {
    Object& room = UiBuild::UiObject(panel, "ButtonRoom", {10.0f, kButtonHeight});
    room.AddComponent<Platform::UI::LayoutElement>().SetPreferredHeight(kButtonHeight);
}

// A button on a growing panel's bottom edge, `x` from its middle.
template <class View, class Press>
Button& BottomButton(Object& panel, std::string name, std::string_view key, float x, float width, View& view,
                     Press press) {
    Button& button = BoundButton(panel, std::move(name), key, {0.0f, 0.0f}, {width, kButtonHeight}, view, press);
    RectTransform::Of(button.GetObject()).Place({0.5f, 0.0f}, {x, kPanelPadding}, {width, kButtonHeight});
    button.GetObject().AddComponent<Platform::UI::LayoutElement>().SetIgnoreLayout(true);
    return button;
}

template <class View>
View& OneButtonPanel(Object& layer, std::string name) {
    auto& view = GrowingPanel<View>(layer, std::move(name));
    Object& o = view.GetObject();
    view._caption = &FlowLabel(o, "Caption", "", 24);
    view._message = &FlowLabel(o, "Message", "", 20);
    ButtonRoom(o);
    view._buttonText = ButtonText(
        BottomButton(o, "BtnOK", "BUTTON_OK", 0.0f, 180.0f, static_cast<OneButtonView&>(view), &OneButtonView::OnOK));
    return view;
}

}  // namespace

ModalMessage& MessagePanel(Object& layer) { return OneButtonPanel<ModalMessage>(layer, "ModalMessage"); }

ModalConfirm& ConfirmPanel(Object& layer) {
    auto& view = GrowingPanel<ModalConfirm>(layer, "ModalConfirm");
    Object& o = view.GetObject();
    view._caption = &FlowLabel(o, "Caption", "", 24);
    view._message = &FlowLabel(o, "Message", "", 20);
    ButtonRoom(o);
    view._confirmText = ButtonText(BottomButton(o, "BtnOK", "BUTTON_YES", -100.0f, 170.0f, view, &ModalConfirm::OnOK));
    view._cancelText =
        ButtonText(BottomButton(o, "BtnCancel", "BUTTON_NO", 100.0f, 170.0f, view, &ModalConfirm::OnCancel));
    return view;
}

ModalPrize& PrizePanel(Object& layer) { return OneButtonPanel<ModalPrize>(layer, "ModalPrize"); }

namespace {
template <class View>
View& ShortagePanel(Object& layer, std::string name, std::string_view messageKey, std::string_view buttonKey) {
    auto& view = GrowingPanel<View>(layer, std::move(name));
    Object& o = view.GetObject();
    view._message = &FlowLabel(o, "Message", messageKey, 20);
    ButtonRoom(o);
    view._buttonText = ButtonText(BottomButton(o, "BtnOK", buttonKey, 0.0f, 220.0f,
                                               static_cast<ModalNotEnoughRuby&>(view), &ModalNotEnoughRuby::OnOK));
    return view;
}
}  // namespace

ModalNotEnoughRuby& NotEnoughRubyPanel(Object& layer) {
    return ShortagePanel<ModalNotEnoughRuby>(layer, "ModalNotEnoughRuby", "MS_NOT_ENOUGH_RUBY", "BUTTON_SHOP");
}

ModalNotEnoughTicket& NotEnoughTicketPanel(Object& layer) {
    return ShortagePanel<ModalNotEnoughTicket>(layer, "ModalNotEnoughTicket", "GET_TICKET_NOW", "BUTTON_GET_TICKET");
}

ModalAd& AdPanel(Object& layer) {
    // The picture, then the OK button under it: the panel is as tall as the picture needs.
    auto& view = ColumnPanel<ModalAd>(layer, "ModalAd", {20, 20, 60, 22}, 20.0f, false);
    Object& o = view.GetObject();
    // The width the picture takes; out of the column.
    Object& frame = UiBuild::UiObject(o, "Frame");
    RectTransform& frameRect = RectTransform::Of(frame);
    frameRect.Place({0.5f, 1.0f}, {0.0f, -60.0f}, {kPanelWidth - 40.0f, 0.0f});
    frame.AddComponent<Platform::UI::LayoutElement>().SetIgnoreLayout(true);
    Object& image = UiBuild::UiObject(o, "Image", {kPanelWidth - 40.0f, 200.0f});
    RectTransform::Of(image).SetPivot({0.5f, 1.0f});
    view._rect = &frameRect;
    view._image = &image.AddComponent<Platform::UI::RawImage>();
    // The view registers no text of its own: the button's key follows the language from here.
    I18NString::Register(
        ButtonText(BoundButton(o, "BtnOK", "BUTTON_OK", {0.0f, 0.0f}, {180.0f, 50.0f}, view, &ModalAd::OnOK)));
    CornerButton(o, "BtnClose", "X", true, view, &ModalAd::OnClose)
        .GetObject()
        .AddComponent<Platform::UI::LayoutElement>()
        .SetIgnoreLayout(true);
    return view;
}

ModalInput& InputPanel(Object& layer) {
    auto& view = MakePanel<ModalInput>(layer, "ModalInput", 280.0f);
    Object& o = view.GetObject();
    view._message = &PlacedLabel(o, "Message", "", 50, 60, 20);
    Platform::UI::InputField& field = UiBuild::MakeInputField(o, "InputField", "");
    RectTransform::Of(field.GetObject()).Place({0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 44.0f});
    view._inputField = &field;
    view._buttonText =
        ButtonText(BoundButton(o, "BtnOK", "BUTTON_OK", {0.0f, -90.0f}, {180.0f, 50.0f}, view, &ModalInput::OnOK));
    view._closeBtn = &RectTransform::Of(CornerButton(o, "BtnClose", "X", true, view, &ModalInput::OnClose).GetObject());
    view._backBtn = &RectTransform::Of(CornerButton(o, "BtnBack", "<", false, view, &ModalInput::OnClose).GetObject());
    return view;
}

ModalList& ListPanel(Object& layer) {
    auto& view = MakePanel<ModalList>(layer, "ModalList", 280.0f);
    Object& o = view.GetObject();
    view._message = &PlacedLabel(o, "Message", "", 50, 60, 20);
    Platform::UI::Dropdown& dropDown = UiBuild::MakeDropdown(o, "Dropdown", {});
    RectTransform::Of(dropDown.GetObject()).Place({0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 44.0f});
    view._dropDown = &dropDown;
    view._buttonText =
        ButtonText(BoundButton(o, "BtnOK", "BUTTON_OK", {0.0f, -90.0f}, {180.0f, 50.0f}, view, &ModalList::OnOK));
    view._closeBtn = &RectTransform::Of(CornerButton(o, "BtnClose", "X", true, view, &ModalList::OnClose).GetObject());
    view._backBtn = &RectTransform::Of(CornerButton(o, "BtnBack", "<", false, view, &ModalList::OnClose).GetObject());
    return view;
}

ModalReview& ReviewPanel(Object& layer, int stars) {
    auto& view = MakePanel<ModalReview>(layer, "ModalReview", 320.0f);
    Object& o = view.GetObject();
    view._caption = &PlacedLabel(o, "Caption", "REVIEW_TITLE", 20, 36, 24);
    view._message = &PlacedLabel(o, "Message", "REVIEW_MESSAGE", 60, 60, 20);
    Object& row = UiBuild::UiObject(o, "Stars");
    RectTransform::Of(row).Place({0.5f, 0.5f}, {0.0f, -15.0f}, {60.0f * static_cast<float>(stars), 50.0f});
    for (int i = 0; i < stars; ++i) {
        // A tile with a star on it, gold while lit; the whole tile takes the press.
        Platform::UI::Toggle& star = UiBuild::MakeToggle(row, "Star" + std::to_string(i), "\u2605");
        RectTransform::Of(star.GetObject())
            .Place({0.0f, 0.5f}, {5.0f + 60.0f * static_cast<float>(i), 0.0f}, {50.0f, 50.0f});
        Object& tile = *star.GetObject().FindChild("Background");
        RectTransform::Of(tile).Stretch();
        tile.GetComponent<Platform::UI::Image>()->SetColor(kStarOffColor);
        Object& lit = *tile.FindChild("Checkmark");
        RectTransform::Of(lit).Stretch();
        lit.GetComponent<Platform::UI::Image>()->SetColor(kStarOnColor);
        Text& glyph = *star.GetObject().FindChild("Label")->GetComponent<Text>();
        RectTransform::Of(glyph.GetObject()).Stretch();
        glyph.SetFontSize(34);
        glyph.SetColor(kWhite);
        glyph.SetAlignment(TextAnchor::MiddleCenter);
        glyph.SetRaycastTarget(false);
        view._stars.emplace_back(&star);
    }
    view._submitText = ButtonText(
        BoundButton(o, "BtnSubmit", "BUTTON_SUBMIT", {-100.0f, -110.0f}, {170.0f, 50.0f}, view, &ModalReview::OnOK));
    view._cancelText = ButtonText(
        BoundButton(o, "BtnCancel", "BUTTON_LATER", {100.0f, -110.0f}, {170.0f, 50.0f}, view, &ModalReview::OnClose));
    return view;
}

// The end modals: the message, then their buttons one under the other; a button the modal
// hides leaves no gap.
constexpr RectPadding kEndPadding{20, 20, 24, 40};
constexpr float kEndSpacing = 14.0f;

ModalChapterEnd& ChapterEndPanel(Object& layer) {
    auto& view = ColumnPanel<ModalChapterEnd>(layer, "ModalChapterEnd", kEndPadding, kEndSpacing, false);
    Object& o = view.GetObject();
    view._message = &ColumnMessage(o, "CHAPTER_END_MESSAGE");
    const Vector2 size{300.0f, 56.0f};
    view._restartFree =
        &BoundButton(o, "BtnRestartFree", "BUTTON_RESTART", {0.0f, 0.0f}, size, view, &ModalChapterEnd::OnRestart);
    view._restartTicket = &BoundButton(o, "BtnRestartTicket", "BUTTON_RESTART_TICKET", {0.0f, 0.0f}, size, view,
                                       &ModalChapterEnd::OnRestart);
    view._continue =
        &BoundButton(o, "BtnContinue", "BUTTON_CONTINUE", {0.0f, 0.0f}, size, view, &ModalChapterEnd::OnContinue);
    view._dramaList =
        &BoundButton(o, "BtnDramaList", "BUTTON_DRAMA_LIST", {0.0f, 0.0f}, size, view, &ModalChapterEnd::OnDramaList);
    return view;
}

ModalGameEnd& GameEndPanel(Object& layer) {
    auto& view = ColumnPanel<ModalGameEnd>(layer, "ModalGameEnd", kEndPadding, kEndSpacing, false);
    Object& o = view.GetObject();
    view._message = &ColumnMessage(o, "GAME_END_MESSAGE");
    const Vector2 size{300.0f, 56.0f};
    view._restartChapter = &BoundButton(o, "BtnRestartChapter", "BUTTON_RESTART_CHAPTER", {0.0f, 0.0f}, size, view,
                                        &ModalGameEnd::OnRestartChapter);
    view._restartEpisode = &BoundButton(o, "BtnRestartEpisode", "BUTTON_RESTART_EPISODE", {0.0f, 0.0f}, size, view,
                                        &ModalGameEnd::OnRestartEpisode);
    view._selectSeason = &BoundButton(o, "BtnSelectSeason", "BUTTON_SELECT_SEASON", {0.0f, 0.0f}, size, view,
                                      &ModalGameEnd::OnSelectSeason);
    view._dramaList =
        &BoundButton(o, "BtnDramaList", "BUTTON_DRAMA_LIST", {0.0f, 0.0f}, size, view, &ModalGameEnd::OnDramaList);
    return view;
}

GameModalUI& GameModals(Object& parent, std::string name) {
    Object& layer = MakeLayer(parent, std::move(name));
    auto& host = layer.AddComponent<GameModalUI>();
    host._messageView = &MessagePanel(layer);
    host._confirm = &ConfirmPanel(layer);
    host._chapterEnd = &ChapterEndPanel(layer);
    host._gameEnd = &GameEndPanel(layer);
    return host;
}

MenuModalUI& MenuModals(Object& parent, std::string name) {
    Object& layer = MakeLayer(parent, std::move(name));
    auto& host = layer.AddComponent<MenuModalUI>();
    host._messageView = &MessagePanel(layer);
    host._list = &ListPanel(layer);
    host._input = &InputPanel(layer);
    host._prizeRuby = &PrizePanel(layer);
    host._notEnoughRuby = &NotEnoughRubyPanel(layer);
    host._notEnoughTicket = &NotEnoughTicketPanel(layer);
    host._review = &ReviewPanel(layer);
    host._confirm = &ConfirmPanel(layer);
    host._ad = &AdPanel(layer);
    return host;
}

LoadingModalUI& LoadingModals(Object& parent, std::string name) {
    Object& layer = MakeLayer(parent, std::move(name));
    auto& host = layer.AddComponent<LoadingModalUI>();
    host._messageView = &MessagePanel(layer);
    host._list = &ListPanel(layer);
    return host;
}

BacklogUI& BacklogScreen(Object& parent, std::string name) {
    Platform::UI::Image& background = UiBuild::Panel(parent, std::move(name), {0.05f, 0.06f, 0.1f, 1.0f});
    Object& screen = background.GetObject();
    auto& backlog = screen.AddComponent<BacklogUI>();

    Platform::UI::ScrollRect& scroll = UiBuild::MakeScrollView(screen, "ScrollView");
    RectTransform& scrollRect = RectTransform::Of(scroll.GetObject());
    scrollRect.Stretch();
    scrollRect.SetOffsetMin({20.0f, 20.0f});
    scrollRect.SetOffsetMax({-20.0f, -80.0f});
    scroll.GetComponent<Platform::UI::Image>()->SetColor({1.0f, 1.0f, 1.0f, 0.08f});
    scroll.SetHorizontal(false);
    auto& list = scroll.GetObject().AddComponent<DynamicVScrollText>();

    Object& content = scroll.Content()->GetObject();
    Object& row = UiBuild::UiObject(content, "RowTemplate", {400.0f, 40.0f});
    RectTransform::Of(row).SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    RectTransform::Of(row).SetPivot({0.5f, 1.0f});
    RectTransform::Of(row).SetSizeDelta({0.0f, 40.0f});
    // The list cuts its rows by the advance of a "T" at the template's font size. A "T" is wider
    // than most letters, so rows are measured at a smaller size than they show at: a row of
    // words then fills the row's width at the shown size (best fit gives every row the largest
    // size up to 22 at which all of them fit, and no smaller than 12).
    Text& label = UiBuild::Label(row, "Label", "", kBacklogMeasureSize, {0.95f, 0.95f, 0.95f, 1.0f});
    RectTransform& labelRect = RectTransform::Of(label.GetObject());
    labelRect.Stretch();
    labelRect.SetOffsetMin({12.0f, 2.0f});
    labelRect.SetOffsetMax({-12.0f, -2.0f});
    label.SetAlignment(TextAnchor::MiddleLeft);
    label.SetSupportRichText(false);
    label.SetResizeTextForBestFit(true);
    label.SetResizeTextMinSize(12);
    label.SetResizeTextMaxSize(22);
    label.SetRaycastTarget(false);
    row.AddComponent<DynamicScrollTextItem>()._label = &label;
    list.SetRowTemplate(&row);

    backlog._scrollView = &list;
    backlog._scrollbar = scroll.VerticalScrollbar();
    Button& close = UiBuild::MakeButton(screen, "BtnClose", "BUTTON_CLOSE", 20);
    // Above the list, its right edge on the list's.
    RectTransform::Of(close.GetObject()).Place({1.0f, 1.0f}, {-20.0f, -16.0f}, {150.0f, 48.0f});
    I18NString::Register(ButtonText(close));
    BindPress(close, backlog, &BacklogUI::OnClose);
    screen.SetActive(false);
    return backlog;
}

}  // namespace Taleweave::Player::UI::Build
