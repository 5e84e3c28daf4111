#include "app/ui/ad_placeholder_screen.h"

#include <utility>

#include "platform/core/component.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_builder.h"
#include "player/ui/i18n_string.h"
#include "player/ui/menus/menu_text.h"

namespace Taleweave::App::UI {

namespace PUI = Platform::UI;
using Platform::Color;
using Platform::Object;
using Platform::PlaceholderAdKind;
using Platform::Vector2;

namespace {

constexpr Color kBackdropColor{0.04f, 0.04f, 0.07f, 0.9f};
constexpr Color kPanelColor{0.98f, 0.97f, 0.94f, 1.0f};
constexpr Color kScreenColor{0.1f, 0.1f, 0.16f, 1.0f};
constexpr Color kTitleColor{0.12f, 0.12f, 0.12f, 1.0f};
constexpr Color kMutedColor{0.45f, 0.41f, 0.36f, 1.0f};
constexpr Color kButtonColor{0.85f, 0.55f, 0.25f, 1.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kPanelWidth = 460.0f;

struct KindKeys {
    const char* title;
    const char* note;
};

// A kind that no case handles gets the rewarded video's texts.
KindKeys KeysOf(PlaceholderAdKind kind) {
    switch (kind) {
        case PlaceholderAdKind::RewardedVideo: return {"AD_PLACEHOLDER_VIDEO_TITLE", "AD_PLACEHOLDER_VIDEO_NOTE"};
        case PlaceholderAdKind::OfferWall: return {"AD_PLACEHOLDER_OFFER_WALL_TITLE", "AD_PLACEHOLDER_OFFER_WALL_NOTE"};
        case PlaceholderAdKind::OfferWallVideo:
            return {"AD_PLACEHOLDER_OFFER_VIDEO_TITLE", "AD_PLACEHOLDER_OFFER_VIDEO_NOTE"};
        case PlaceholderAdKind::Interstitial:
            return {"AD_PLACEHOLDER_INTERSTITIAL_TITLE", "AD_PLACEHOLDER_INTERSTITIAL_NOTE"};
    }
    return {"AD_PLACEHOLDER_VIDEO_TITLE", "AD_PLACEHOLDER_VIDEO_NOTE"};
}

std::string Translated(std::string_view key) { return Player::UI::I18NString::Translate(key); }

// A label across `parent` from its top (y down).
PUI::Text& TopLabel(Object& parent, std::string name, float top, float height, int size, Color color) {
    // Both anchors lie on the parent's top edge, so the width follows the parent less 40: in the
    // 460 wide panel a label is 420 wide. With the pivot at the top, `top` is the gap above the
    // label; the title takes 26 to 70 and the subtitle 72 to 102.
    PUI::Text& label = PUI::Build::Label(parent, std::move(name), "", size, color);
    PUI::RectTransform& rt = PUI::RectTransform::Of(label.GetObject());
    rt.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rt.SetPivot({0.5f, 1.0f});
    rt.SetSizeDelta({-40.0f, height});
    rt.SetAnchoredPosition({0.0f, -top});
    label.SetAlignment(PUI::TextAnchor::MiddleCenter);
    label.SetRaycastTarget(false);
    return label;
}

// The back key of a frame, taken before any other component sees it when `take` answers true
// (the placeholder was up and is closed).
class BackKeyGuard final : public Platform::Component {
public:
    explicit BackKeyGuard(std::function<bool()> take) : take_(std::move(take)) {}
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<BackKeyGuard>(*this); }
    void Update() override {
        Platform::World& world = GetWorld();
        // `take_` has side effects, so it is asked only once the key is known to be down. When it
        // answers false, the frame's input stays as it was.
        if (!world.Input().KeyDown(Platform::Key::kBack) || !take_ || !take_()) return;
        // The input is changed in a copy and put back whole; other keys pressed in the same frame
        // stay in it.
        Platform::InputSnapshot input = world.Input();
        std::erase(input.keysDown, Platform::Key::kBack);
        world.SetInput(std::move(input));
    }

private:
    std::function<bool()> take_;
};

}  // namespace

AdPlaceholderScreen::AdPlaceholderScreen(Platform::World& world, int sortingOrder) {
    PUI::Canvas& canvas = PUI::Build::MakeCanvas(world, kCanvasName, {540.0f, 960.0f},
                                                 PUI::CanvasScaler::ScaleMode::ScaleWithScreenSize, sortingOrder);
    canvas_ = &canvas.GetObject();
    // The back key belongs to a placeholder that is up, as it does to a full-screen advert on a
    // phone: it closes it as the close button does, and the screens below never see it. The
    // canvas goes first among the roots, so that its guard runs before their components.
    canvas.GetObject().SetAsFirstSibling();
    // The weak pointer expires with the screen, so a guard that outlives it does not touch `this`.
    // It must be tested before `up_`, which is a member.
    canvas.GetObject().AddComponent<BackKeyGuard>([this, life = std::weak_ptr<int>(life_)] {
        if (life.expired() || up_ == 0) return false;
        OnClose();
        return true;
    });
    Object& root = PUI::Build::UiObject(canvas.GetObject(), "AdPlaceholder");
    PUI::RectTransform::Of(root).Stretch();
    root_ = &root;
    // Over the whole screen: what lies below takes no press while a placeholder is up.
    PUI::Build::Panel(root, "Backdrop", kBackdropColor);

    PUI::Image& panel = PUI::Build::Panel(root, "Panel", kPanelColor);
    PUI::RectTransform::Of(panel.GetObject()).Place({0.5f, 0.5f}, {0.0f, 0.0f}, {kPanelWidth, 560.0f});
    Object& o = panel.GetObject();
    title_ = &TopLabel(o, "Title", 26.0f, 44.0f, 28, kTitleColor);
    subtitle_ = &TopLabel(o, "Subtitle", 72.0f, 30.0f, 18, kMutedColor);

    // Where the advert would play: the seconds left.
    PUI::Image& screen = PUI::Build::Panel(o, "Screen", kScreenColor);
    PUI::RectTransform& screenRect = PUI::RectTransform::Of(screen.GetObject());
    // The size comes to 400 by 225, a 16:9 picture.
    screenRect.Place({0.5f, 1.0f}, {0.0f, -116.0f}, {kPanelWidth - 60.0f, 225.0f});
    screen.SetRaycastTarget(false);
    PUI::Text& seconds = PUI::Build::Label(screen.GetObject(), "SecondsLeft", "", 34, kWhite);
    PUI::RectTransform::Of(seconds.GetObject()).Stretch();
    seconds.SetAlignment(PUI::TextAnchor::MiddleCenter);
    seconds.SetRaycastTarget(false);
    secondsLeft_ = &seconds;

    PUI::Text& note = TopLabel(o, "Note", 362.0f, 100.0f, 18, kTitleColor);
    note.SetAlignment(PUI::TextAnchor::UpperCenter);
    note_ = &note;

    PUI::Button& close = PUI::Build::MakeButton(o, "BtnClose", "", 22);
    PUI::RectTransform::Of(close.GetObject()).Place({0.5f, 0.0f}, {0.0f, 28.0f}, {220.0f, 56.0f});
    close.GetObject().GetComponent<PUI::Image>()->SetColor(kButtonColor);
    // This depends on MakeButton giving the button an Image and a child named "Text".
    PUI::Text* label = close.GetObject().FindChild("Text")->GetComponent<PUI::Text>();
    label->SetColor(kWhite);
    close_ = label;
    close.OnClick().AddPersistentListener([this, life = std::weak_ptr<int>(life_)] {
        if (!life.expired()) OnClose();
    });
    root.SetActive(false);
}

AdPlaceholderScreen::~AdPlaceholderScreen() {
    if (Object* canvas = canvas_.Get()) canvas->GetWorld().Destroy(canvas);
}

void AdPlaceholderScreen::SetText(const Platform::Handle<PUI::Text>& control, const std::string& text) const {
    if (PUI::Text* t = control.Get()) t->SetText(text);
}

int AdPlaceholderScreen::Show(PlaceholderAdKind kind, int secondsLeft, std::function<void()> closed) {
    // Numbers start at 1, so 0 can mean that none is up. A second Show takes over from the first:
    // after numbers 1 and 2, Hide(1) does nothing, and the first caller's `closed` is dropped
    // without being called.
    up_ = ++shows_;
    closed_ = std::move(closed);
    const KindKeys keys = KeysOf(kind);
    SetText(title_, Translated(keys.title));
    SetText(subtitle_, Translated("AD_PLACEHOLDER_SUBTITLE"));
    SetText(note_, Translated(keys.note));
    SetText(close_, Translated("BUTTON_CLOSE"));
    // Works only after `up_` is set, since SetSecondsLeft ignores a number that is not the current
    // one.
    SetSecondsLeft(up_, secondsLeft);
    if (Object* root = root_.Get()) root->SetActive(true);
    return up_;
}

void AdPlaceholderScreen::SetSecondsLeft(int shown, int secondsLeft) {
    if (shown == 0 || shown != up_) return;
    SetText(secondsLeft_,
            Player::UI::FormatComposite(Translated("AD_PLACEHOLDER_SECONDS_LEFT"), {std::to_string(secondsLeft)}));
}

void AdPlaceholderScreen::Hide(int shown) {
    if (shown == 0 || shown != up_) return;
    up_ = 0;
    closed_ = nullptr;
    if (Object* root = root_.Get()) root->SetActive(false);
}

void AdPlaceholderScreen::OnClose() {
    if (up_ == 0) return;
    // The network takes the placeholder down; should it not, the press still closes it.
    const int shown = up_;
    // Taking the callback out first means that it runs at most once, and that a Hide from inside
    // it, which clears `closed_`, does not destroy the function being run.
    std::function<void()> closed = std::exchange(closed_, nullptr);
    if (closed) closed();
    // If the callback already hid this placeholder, or showed a new one, `shown` no longer matches
    // and this does nothing.
    Hide(shown);
}

}  // namespace Taleweave::App::UI
