/*
 * Builds the slot machine's canvas in code and exposes it to the bound game as a set of setters,
 * so the game decides what happens and the screen only shows it. Each frame a driver component on
 * the canvas calls OnFrame, which updates the game first and then moves the coins and stars
 * according to the state the game has just set. Taps go the other way, from button listeners into
 * the game. Symbols, reels and their images share one index order, fixed while building. Objects
 * are held through handles that are checked on use, since the world owns them and may drop them
 * first. The built-in pictures are made at the first SetShown(true), the sounds in the
 * constructor.
 */
#include "app/ui/jackpot_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include "app/ui/jackpot_art.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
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
using Platform::Vector2;

// Runs the screen's frame from the canvas object, which stays active while the game hides.
class JackpotScreenDriver final : public Platform::Cloneable<JackpotScreenDriver> {
public:
    // Not owned. Build sets it and the screen's destructor clears it, so an Update that still runs
    // before the canvas object is gone finds no screen to call.
    JackpotScreen* owner = nullptr;

protected:
    void Update() override {
        if (owner != nullptr) owner->OnFrame();
    }
};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSymbolPixels = 96;
// Smaller than the 140 unit width of a reel, so a symbol at scale 1 has 6 units free on either
// side.
constexpr Vector2 kSymbolBox{128.0f, 128.0f};
constexpr Vector2 kReelBox{140.0f, 280.0f};
// Reel centres stand at -156, 0 and 156. With 140 wide slots that leaves gaps of 16 and spans 452
// units, inside the 476 that the window keeps of the 500 wide frame.
constexpr float kReelSpacing = 156.0f;
constexpr int kGlowPixels = 160;
// Twelve rays look the same after every 30 degrees, so the twelve frames step by 2.5 degrees.
// SetGlowFrame relies on both numbers, and MakeArt passes the same ones to the drawing.
constexpr int kGlowRays = 12;
constexpr int kGlowFrames = 12;  // over one ray period
constexpr int kCoinCount = 14;
constexpr int kStarCount = 8;
constexpr float kCoinFall = 1080.0f;  // the height a coin falls through before it starts again
constexpr Color kGold{1.0f, 0.8f, 0.2f, 1.0f};

// The position in this table is the symbol index used by SetSymbolPose and SymbolWidth when the
// options bring no symbols. The null pictures make MakeArt supply white shapes, which these
// colours tint.
const JackpotSymbol kDefaultSymbols[] = {
    {"cherry", nullptr, {0.86f, 0.08f, 0.16f, 1.0f}}, {"heart", nullptr, {1.0f, 0.42f, 0.7f, 1.0f}},
    {"lemon", nullptr, {0.98f, 0.88f, 0.16f, 1.0f}},  {"rabbit", nullptr, {0.55f, 0.42f, 0.3f, 1.0f}},
    {"vantor", nullptr, {0.2f, 0.45f, 0.95f, 1.0f}},  {"kun", nullptr, {0.2f, 0.75f, 0.3f, 1.0f}},
    {"chan", nullptr, {1.0f, 0.55f, 0.1f, 1.0f}},     {"seven", nullptr, {0.62f, 0.2f, 0.86f, 1.0f}},
};

JackpotColor ToView(Color c) { return {c.r, c.g, c.b, c.a}; }
Color FromView(JackpotColor c) { return {c.r, c.g, c.b, c.a}; }

// An image that does not catch taps, centred at `position` of its parent.
PUI::Image& Decor(Object& parent, std::string name, Color color, Vector2 position, Vector2 size,
                  std::shared_ptr<Platform::Sprite> sprite = nullptr) {
    // Creates a plain child object, then the image on it. Leaving the raycast target off matters
    // here: a decoration lying over BtnSpin would otherwise take the taps meant for the game.
    Object& object = PUI::Build::UiObject(parent, std::move(name), size);
    PUI::RectTransform::Of(object).Place({0.5f, 0.5f}, position, size);
    PUI::Image& image = object.AddComponent<PUI::Image>();
    image.SetColor(color);
    image.SetRaycastTarget(false);
    if (sprite) image.SetSprite(std::move(sprite));
    return image;
}

// Does nothing once the object is gone, so the view's setters need no check of their own before
// calling it.
void SetActive(const Platform::Handle<Object>& object, bool active) {
    if (Object* o = object.Get()) o->SetActive(active);
}

// The same for a handle to a component: it switches the whole object the component sits on,
// children included, rather than the component alone.
template <class T>
void SetActive(const Platform::Handle<T>& component, bool active) {
    if (T* c = component.Get()) c->GetObject().SetActive(active);
}

// The text control of the object at `path` below `root`; null when none.
PUI::Text* TextAt(Object& root, std::string_view path) {
    Object* object = root.FindChild(path);
    return object != nullptr ? object->GetComponent<PUI::Text>() : nullptr;
}

// Shows `sprite` on the image of the object of `rect`.
void SetSpriteOf(const Platform::Handle<PUI::RectTransform>& rect, const std::shared_ptr<Platform::Sprite>& sprite) {
    if (PUI::RectTransform* r = rect.Get()) {
        if (auto* image = r->GetObject().GetComponent<PUI::Image>()) image->SetSprite(sprite);
    }
}

// Sets the scale outright rather than multiplying the current one, so calling it each frame with
// the same value does not add up. Null is accepted because callers pass the result of a handle's
// Get directly.
void SetScale(Object* object, float x, float y) {
    if (object != nullptr) PUI::RectTransform::Of(*object).SetLocalScale({x, y, 1.0f});
}

}  // namespace

std::span<const JackpotSymbol> JackpotScreen::DefaultSymbols() { return kDefaultSymbols; }

// "BtnExit" becomes "JackpotCanvas/Jackpot/BtnExit"; an empty path gives the root path without a
// trailing slash.
std::string JackpotScreen::PathOf(std::string_view path) {
    return path.empty() ? std::string(kRootPath) : std::string(kRootPath) + "/" + std::string(path);
}

JackpotScreen::JackpotScreen(Platform::World& world, JackpotScreenOptions options)
    : world_(world), options_(std::move(options)) {
    // The symbols must be settled before Build, which makes one image per symbol in each reel. The
    // list is not changed afterwards, so an index that is valid here is also valid in every reel's
    // image list.
    symbols_ = options_.symbols;
    if (symbols_.empty()) symbols_.assign(std::begin(kDefaultSymbols), std::end(kDefaultSymbols));
    Build();
    MakeSounds();
}

JackpotScreen::~JackpotScreen() {
    if (music_) music_->Stop();
    if (effects_) effects_->Stop();
    // The handle is empty when the world has already dropped the canvas. Otherwise the driver is
    // cut off before the canvas is destroyed, as it holds a raw pointer to this screen.
    if (Object* canvas = canvas_.Get()) {
        if (auto* driver = canvas->GetComponent<JackpotScreenDriver>()) driver->owner = nullptr;
        canvas->GetWorld().Destroy(canvas);
    }
}

PUI::Text& JackpotScreen::AddText(Object& parent, std::string name, std::string_view text, int size, Color color,
                                  Vector2 position, Vector2 box) {
    // The text is centred on `position` and may run past its box in both directions, so a long
    // translation is shown whole rather than cut. Like the decorations, a label lets taps through
    // to the play area.
    PUI::Text& label = PUI::Build::Label(parent, std::move(name), text, size, color);
    PUI::RectTransform::Of(label.GetObject()).Place({0.5f, 0.5f}, position, box);
    label.SetAlignment(PUI::TextAnchor::MiddleCenter);
    label.SetHorizontalOverflow(PUI::HorizontalWrapMode::Overflow);
    label.SetVerticalOverflow(PUI::VerticalWrapMode::Overflow);
    label.SetRaycastTarget(false);
    return label;
}

void JackpotScreen::Build() {
    // Sizes and positions in the build methods are in units of this 540 by 960 reference layout,
    // which the canvas scales to the screen.
    PUI::Canvas& canvas =
        PUI::Build::MakeCanvas(world_, kCanvasName, {540.0f, 960.0f}, PUI::CanvasScaler::ScaleMode::ScaleWithScreenSize,
                               options_.sortingOrder);
    canvas_ = &canvas.GetObject();
    canvas.GetObject().AddComponent<JackpotScreenDriver>().owner = this;
    Object& root = PUI::Build::UiObject(canvas.GetObject(), "Jackpot");
    PUI::RectTransform::Of(root).Stretch();
    root_ = &root;

    // Kept as the base colour: SetBackgroundColor multiplies by it instead of replacing it.
    backgroundColor_ = {0.2f, 0.1f, 0.32f, 1.0f};
    PUI::Image& background = PUI::Build::Panel(root, "Background", backgroundColor_);
    background.SetRaycastTarget(false);
    background_ = &background;

    // Under everything else that is drawn, over the background: a tap anywhere that no
    // button takes is the game's input.
    PUI::Image& playArea = PUI::Build::Panel(root, "BtnSpin", Color::Clear());
    auto& spin = playArea.GetObject().AddComponent<PUI::Button>();
    spin.SetTargetGraphic(&playArea);
    // The listener captures a raw `this`, so it also holds a weak reference to life_, which dies
    // with the screen. A click delivered after that is dropped before game_ is read. Until Bind is
    // called game_ is null and a tap does nothing.
    std::weak_ptr<int> life = life_;
    spin.OnClick().AddPersistentListener([this, life] {
        if (!life.expired() && game_) game_->OnInput();
    });

    BuildMachine(root);
    // The win's glow, chest, coins and stars over the machine and under every label.
    BuildWinDecoration(root);

    AddText(root, "Title", options_.texts.title, 56, {1.0f, 0.8f, 0.25f, 1.0f}, {0.0f, 366.0f}, {500.0f, 80.0f});
    AddText(root, "PointsCaption", options_.texts.pointsCaption, 22, {0.85f, 0.8f, 0.95f, 1.0f}, {0.0f, 305.0f},
            {400.0f, 36.0f});
    points_ = &AddText(root, "PointsText", "0", 40, {0.98f, 0.98f, 0.92f, 1.0f}, {0.0f, 262.0f}, {400.0f, 56.0f});

    available_ = &AddText(root, "AvailableText", options_.texts.available, 40, {1.0f, 0.9f, 0.3f, 1.0f},
                          {0.0f, -230.0f}, {460.0f, 60.0f});
    unavailable_ = &AddText(root, "UnavailableText", options_.texts.unavailable, 30, {0.7f, 0.7f, 0.76f, 1.0f},
                            {0.0f, -230.0f}, {460.0f, 60.0f});
    lose_ = &AddText(root, "LoseText", options_.texts.lose, 40, {0.55f, 0.8f, 1.0f, 1.0f}, {0.0f, -230.0f},
                     {460.0f, 60.0f});
    available_->GetObject().SetActive(false);
    lose_->GetObject().SetActive(false);
    // The win counter, under the machine where the labels of a play stand (none of them shows
    // during a win), clear of the frame even at its pulse's height.
    winPoints_ = &AddText(root, "WinPoints", "", 60, kGold, {0.0f, -250.0f}, {420.0f, 90.0f});
    winPoints_->GetObject().SetActive(false);

    // Built after the play area, so the buttons lie above it and take their own taps; only taps
    // that miss them reach BtnSpin.
    BuildButtons(root);

    // The last panel added, so it covers everything, buttons included. It catches no taps: while
    // it is visible the controls beneath still receive them.
    PUI::Image& fade = PUI::Build::Panel(root, "Fade", Color::Black());
    fade.SetRaycastTarget(false);
    fade.GetObject().SetActive(false);
    fade_ = &fade;

    // Has to follow every AddText and BuildButtons, since it visits the labels that exist at this
    // moment; one added later would keep the toolkit's default font.
    if (options_.font) {
        for (PUI::Text* text : canvas.GetObject().GetComponentsInChildren<PUI::Text>(true))
            text->SetFont(options_.font);
    }
    // The labels' texts are keys: they show in the reader's language, and follow it.
    for (PUI::Text* label :
         {TextAt(root, "Title"), TextAt(root, "PointsCaption"), available_.Get(), unavailable_.Get(), lose_.Get(),
          TextAt(root, "BtnMute/Text"), TextAt(root, "BtnUnmute/Text"), TextAt(root, "BtnExit/Text")}) {
        // PointsText and WinPoints are left out because they hold finished text, not keys: the
        // first is set by SetPointsText, the second is already formatted by WinPointsText.
        Player::UI::I18NString::Register(label);
    }
    // This undoes the overflow AddText set, as fitting needs a box that limits the text. The size
    // then ranges from 16 up to the label's own 60, so short texts are not enlarged.
    if (PUI::Text* winPoints = winPoints_.Get()) {
        // A long text (another language's, or a key a table lacks) shrinks to fit its box.
        winPoints->SetHorizontalOverflow(PUI::HorizontalWrapMode::Wrap);
        winPoints->SetVerticalOverflow(PUI::VerticalWrapMode::Truncate);
        winPoints->SetResizeTextForBestFit(true);
        winPoints->SetResizeTextMinSize(16);
        winPoints->SetResizeTextMaxSize(winPoints->FontSize());
        winPoints->SetText(WinPointsText(0));
    }
    // The screen starts hidden. Activating this one object in SetShown brings up the whole tree,
    // with each child keeping its own active state.
    root.SetActive(false);
}

void JackpotScreen::BuildMachine(Object& root) {
    PUI::Image& frame = Decor(root, "Machine", {0.85f, 0.62f, 0.18f, 1.0f}, {0.0f, 20.0f}, {500.0f, 320.0f});
    Object& window = PUI::Build::Panel(frame.GetObject(), "Window", {0.12f, 0.06f, 0.16f, 1.0f}).GetObject();
    window.GetComponent<PUI::Image>()->SetRaycastTarget(false);
    // Insets the window by 12 units on each side, so the frame's colour shows as a border: 500 by
    // 320 leaves 476 by 296, enough for the 280 high reels.
    PUI::RectTransform::Of(window).SetOffsetMin({12.0f, 12.0f});
    PUI::RectTransform::Of(window).SetOffsetMax({-12.0f, -12.0f});

    // One picture per symbol, shared by the three reels; the built-in shapes are drawn when the
    // screen first shows (MakeArt).
    std::vector<std::shared_ptr<Platform::Sprite>> pictures;
    // The list keeps one entry per symbol, null where there is no picture, so that pictures[i]
    // still belongs to symbols_[i] in the loop below.
    for (const JackpotSymbol& symbol : symbols_)
        pictures.push_back(symbol.picture ? PUI::CreateSprite(symbol.picture) : nullptr);
    for (int r = 0; r < 3; ++r) {
        PUI::Image& slot = Decor(window, "Reel" + std::to_string(r), {0.97f, 0.95f, 0.9f, 1.0f},
                                 {kReelSpacing * static_cast<float>(r - 1), 0.0f}, kReelBox);
        // Clips the symbols to the slot, which lets the game move them above and below the visible
        // strip through SetSymbolPose.
        slot.GetObject().AddComponent<PUI::RectMask>();
        Reel reel;
        reel.slot = &slot.Rect();
        for (std::size_t i = 0; i < symbols_.size(); ++i) {
            const JackpotSymbol& symbol = symbols_[i];
            // An image's colour tints its sprite. A supplied picture gets white and keeps its own
            // colours, while a built-in white shape takes the symbol's colour.
            const Color color = symbol.picture ? Color::White() : symbol.color;
            PUI::Image& image = Decor(slot.GetObject(), symbol.name, color, {0.0f, 0.0f}, kSymbolBox, pictures[i]);
            // Images are appended in symbols_ order; SetSymbolPose, SymbolWidth and MakeArt index
            // them by symbol number on that assumption.
            reel.symbols.emplace_back(&image.Rect());
        }
        reels_.push_back(std::move(reel));
    }
}

void JackpotScreen::BuildWinDecoration(Object& root) {
    Object& glows = PUI::Build::UiObject(root, "Glows", {640.0f, 640.0f});
    PUI::RectTransform::Of(glows).Place({0.5f, 0.5f}, {0.0f, 20.0f}, {640.0f, 640.0f});
    glowRoot_ = &glows;
    const Color colors[4] = {
        {1.0f, 0.85f, 0.3f, 0.8f}, {1.0f, 0.6f, 0.2f, 0.6f}, {1.0f, 0.95f, 0.6f, 0.6f}, {1.0f, 0.7f, 0.4f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        // Glows 0 and 1 are the large ones, 2 and 3 the small ones. SetGlowRotation turns 0 with 2
        // and 1 with 3, so each pair joins a large glow and a small one.
        const float size = i < 2 ? 640.0f : 420.0f;
        glowColors_[i] = colors[i];
        PUI::Image& glow = Decor(glows, "Glow" + std::to_string(i), colors[i], {0.0f, 0.0f}, {size, size});
        glows_[i] = &glow;
    }
    glows.SetActive(false);

    const Color wood{0.55f, 0.3f, 0.12f, 1.0f};
    const Color dark{0.38f, 0.2f, 0.08f, 1.0f};
    PUI::Image& closed = Decor(root, "ChestClosed", wood, {0.0f, 10.0f}, {200.0f, 150.0f});
    Decor(closed.GetObject(), "Lid", dark, {0.0f, 55.0f}, {220.0f, 60.0f});
    Decor(closed.GetObject(), "Band", kGold, {0.0f, 0.0f}, {28.0f, 150.0f});
    Decor(closed.GetObject(), "Lock", kGold, {0.0f, 20.0f}, {48.0f, 44.0f});
    chestClosed_ = &closed.GetObject();
    closed.GetObject().SetActive(false);

    PUI::Image& opened = Decor(root, "ChestOpened", wood, {0.0f, -10.0f}, {200.0f, 110.0f});
    Decor(opened.GetObject(), "Inside", kGold, {0.0f, 50.0f}, {180.0f, 40.0f});
    Decor(opened.GetObject(), "Lid", dark, {0.0f, 110.0f}, {220.0f, 70.0f});
    Decor(opened.GetObject(), "Band", kGold, {0.0f, 0.0f}, {28.0f, 110.0f});
    chestOpened_ = &opened.GetObject();
    opened.GetObject().SetActive(false);

    Object& coins = PUI::Build::UiObject(root, "Coins");
    PUI::RectTransform::Of(coins).Stretch();
    coinsRoot_ = &coins;
    for (int i = 0; i < kCoinCount; ++i) {
        // Since 5 and 14 share no factor, (i * 5) % 14 gives every coin its own column, with
        // neighbours in the list far apart. Coin 0 stands at -240, coin 1 at column 5 or about
        // -55, and coin 3 at column 1 or about -203.
        const float x = -240.0f + 480.0f * static_cast<float>((i * 5) % kCoinCount) / (kCoinCount - 1);
        // The y value is a distance already fallen, not a position, and runs from 0 to 975, below
        // kCoinFall. The coins are therefore spread over the whole fall when a burst starts.
        const Vector2 start{x, 75.0f * static_cast<float>(i)};  // how far into its fall it starts
        PUI::Image& coin = Decor(coins, "Coin" + std::to_string(i), kGold, start, {40.0f, 40.0f});
        // Speeds repeat in a cycle of five, from 420 to 568 units per second, so the coins drift
        // apart instead of falling as a fixed pattern.
        coins_.push_back({&coin.Rect(), start, 420.0f + 37.0f * static_cast<float>(i % 5)});
        coin.GetObject().SetActive(false);
    }
    coins.SetActive(false);

    Object& stars = PUI::Build::UiObject(root, "Stars");
    PUI::RectTransform::Of(stars).Place({0.5f, 0.5f}, {0.0f, 20.0f}, {0.0f, 0.0f});
    starsRoot_ = &stars;
    for (int i = 0; i < kStarCount; ++i) {
        // Eight stars stand 45 degrees apart around the machine's centre, alternating between
        // radius 210 and 160. Star 0 is at (210, 0), star 1 at about (113, 113).
        const float angle = 2.0f * kPi * static_cast<float>(i) / kStarCount;
        const float radius = i % 2 == 0 ? 210.0f : 160.0f;
        PUI::Image& star = Decor(stars, "Star" + std::to_string(i), {1.0f, 1.0f, 0.65f, 1.0f},
                                 {radius * std::cos(angle), radius * std::sin(angle)}, {56.0f, 56.0f});
        stars_.emplace_back(&star.Rect());
    }
    stars.SetActive(false);
}

void JackpotScreen::MakeArt() {
    // SetShown(true) calls this each time; the flag limits the drawing to the first call. It must
    // come after Build, as it fills images that already exist.
    if (artMade_) return;
    artMade_ = true;
    // The built-in pictures, one per symbol without its own, shared by the three reels.
    for (std::size_t i = 0; i < symbols_.size(); ++i) {
        // Symbols with their own picture received it in BuildMachine and must not be overwritten
        // here.
        if (symbols_[i].picture) continue;
        const std::shared_ptr<Platform::Sprite> picture = JackpotArt::SymbolPicture(symbols_[i].name, kSymbolPixels);
        for (const Reel& reel : reels_) SetSpriteOf(reel.symbols[i], picture);
    }
    glowFrames_ = JackpotArt::GlowFrames(kGlowFrames, kGlowRays, kGlowPixels);
    for (const auto& glow : glows_) {
        if (PUI::Image* image = glow.Get()) image->SetSprite(glowFrames_.front());
    }
    const std::shared_ptr<Platform::Sprite> coin = JackpotArt::CoinPicture();
    for (const Coin& c : coins_) SetSpriteOf(c.rect, coin);
    const std::shared_ptr<Platform::Sprite> star = JackpotArt::StarPicture();
    for (const auto& rect : stars_) SetSpriteOf(rect, star);
}

void JackpotScreen::BuildButtons(Object& root) {
    std::weak_ptr<int> life = life_;
    // Makes one button that forwards its click to a method of the game, given as a member pointer.
    // The listener copies that pointer and the weak life_ reference, and does nothing if the
    // screen has gone or no game is bound.
    const auto button = [&](const char* name, const std::string& label, Vector2 anchor, Vector2 position, Color color,
                            void (Jackpot::*action)()) -> PUI::Button& {
        PUI::Button& control = PUI::Build::MakeButton(root, name, label, 24);
        PUI::RectTransform::Of(control.GetObject()).Place(anchor, position, {150.0f, 56.0f});
        control.GetObject().GetComponent<PUI::Image>()->SetColor(color);
        control.OnClick().AddPersistentListener([this, life, action] {
            // The member pointer is applied to the raw pointer because std::shared_ptr has no ->*
            // operator.
            if (!life.expired() && game_) (game_.get()->*action)();
        });
        return control;
    };
    muteColor_ = {1.0f, 0.82f, 0.35f, 1.0f};
    PUI::Button& mute =
        button("BtnMute", options_.texts.mute, {1.0f, 1.0f}, {-16.0f, -16.0f}, muteColor_, &Jackpot::OnMute);
    // Occupies the same place as BtnMute, so just one of the two may be active at a time. Starting
    // with this one hidden agrees with soundEnabled_ starting as true; SetMuteButtons swaps them
    // later.
    PUI::Button& unmute =
        button("BtnUnmute", options_.texts.unmute, {1.0f, 1.0f}, {-16.0f, -16.0f}, muteColor_, &Jackpot::OnUnmute);
    muteBtn_ = mute.GetObject().GetComponent<PUI::Image>();
    unmuteBtn_ = unmute.GetObject().GetComponent<PUI::Image>();
    unmute.GetObject().SetActive(false);
    PUI::Button& exit = button("BtnExit", options_.texts.exit, {0.0f, 1.0f}, {16.0f, -16.0f}, PUI::Build::kControlColor,
                               &Jackpot::OnExit);
    exit_ = &exit.GetObject();
}

void JackpotScreen::MakeSounds() {
    // Without an audio device both sources stay null, which every sound method checks, so the game
    // can ask for sounds regardless.
    if (options_.audio == nullptr) return;
    music_ = options_.audio->CreateSource();
    effects_ = options_.audio->CreateSource();
    clips_ = options_.effects;
    // The built-in tones replace an empty list only. If the options give some clips, the names
    // missing among them stay silent.
    if (clips_.empty()) clips_ = JackpotArt::EffectClips();
    std::shared_ptr<Platform::AudioClip> music = options_.music;
    if (!music) music = JackpotArt::Music();
    music_->SetClip(std::move(music));
    music_->SetLoop(true);
}

void JackpotScreen::OnFrame() {
    // The driver's canvas stays active while the game is hidden, so this check is what stops the
    // game from being updated then.
    if (!IsShown()) return;
    const float dt = world_.DeltaTime();
    // Kept for the call: the game may close the screen or be replaced from inside it.
    if (std::shared_ptr<Jackpot> game = game_) {
        game->Update(dt, world_.TimeAsDouble(), world_.Input().KeyDown(Platform::Key::kBack));
    }
    // Checked again because the update may have hidden the screen. The members used from here on
    // also mean that the game's Update must not destroy the screen itself.
    if (!IsShown()) return;
    const Object* coins = coinsRoot_.Get();
    if (coinsEmitting_ && coins != nullptr && coins->ActiveSelf()) {
        coinTime_ += dt;
        for (const Coin& coin : coins_) {
            if (PUI::RectTransform* rect = coin.rect.Get()) {
                // Wraps each coin from the bottom back to the top, between y = 540 and -540, just
                // beyond the 960 high layout. Coin 3 after 2 seconds has covered 225 + 531 * 2 =
                // 1287, which wraps to 207 and puts it at y = 333.
                const float fallen = std::fmod(coin.start.y + coin.speed * coinTime_, kCoinFall);
                rect->SetAnchoredPosition({coin.start.x, 0.5f * kCoinFall - fallen});
            }
        }
    }
    const Object* stars = starsRoot_.Get();
    if (stars != nullptr && stars->ActiveSelf()) {
        const float t = world_.Time();
        for (std::size_t i = 0; i < stars_.size(); ++i) {
            // Each star swings between scale 0.5 and 1.1 about every 1.6 seconds. Adding the index
            // shifts the phase by one radian per star, so they twinkle out of step.
            const float s = 0.8f + 0.3f * std::sin(4.0f * t + static_cast<float>(i));
            if (PUI::RectTransform* rect = stars_[i].Get()) rect->SetLocalScale({s, s, 1.0f});
        }
    }
}

// Asks for the state in the hierarchy, so a disabled canvas above the root also counts as not
// shown.
bool JackpotScreen::IsShown() const {
    const Object* root = root_.Get();
    return root != nullptr && root->ActiveInHierarchy();
}

Object* JackpotScreen::Find(std::string_view path) const {
    Object* root = root_.Get();
    if (root == nullptr) return nullptr;
    return path.empty() ? root : root->FindChild(path);
}

std::vector<std::string> JackpotScreen::SymbolNames() const {
    std::vector<std::string> names;
    for (const JackpotSymbol& symbol : symbols_) names.push_back(symbol.name);
    return names;
}

// Gives 0 for a reel that does not exist or whose object is gone, so a caller should expect a zero
// width.
float JackpotScreen::ReelWidth(int reel) const {
    if (reel < 0 || reel >= ReelCount()) return 0.0f;
    const PUI::RectTransform* slot = reels_[static_cast<std::size_t>(reel)].slot.Get();
    return slot != nullptr ? slot->GetRect().width : 0.0f;
}

float JackpotScreen::SymbolWidth(int reel, int symbol) const {
    if (reel < 0 || reel >= ReelCount() || symbol < 0 || symbol >= SymbolCount()) return 0.0f;
    const PUI::RectTransform* image =
        reels_[static_cast<std::size_t>(reel)].symbols[static_cast<std::size_t>(symbol)].Get();
    return image != nullptr ? image->GetRect().width : 0.0f;
}

// Returns the colour the glow was built with, not the one last set by SetGlowColor, so a fade can
// be computed from a fixed base. An index outside 0 to 3 is clamped to the nearest glow.
JackpotColor JackpotScreen::GlowColor(int glow) const { return ToView(glowColors_[std::clamp(glow, 0, 3)]); }

JackpotColor JackpotScreen::MuteColor() const { return ToView(muteColor_); }

std::string JackpotScreen::WinPointsText(std::int64_t points) const {
    return Player::UI::FormatCount(options_.texts.winPoints, points);
}

void JackpotScreen::SetShown(bool shown) {
    // The canvas stays enabled (so that it keeps its place among the app's canvases and their
    // render target); with the game's object inactive it draws and catches nothing.
    if (shown) MakeArt();
    SetActive(root_, shown);
    // Hiding silences the music and any effect still sounding. Showing again does not restart
    // them; that takes a new play call.
    if (!shown) {
        if (music_) music_->Stop();
        if (effects_) effects_->Stop();
    }
}

void JackpotScreen::SetFade(bool active, float alpha) {
    SetActive(fade_, active);
    if (PUI::Image* fade = fade_.Get()) fade->SetColor({0.0f, 0.0f, 0.0f, alpha});
}

void JackpotScreen::SetExitVisible(bool visible) { SetActive(exit_, visible); }

void JackpotScreen::SetAvailableText(bool visible, float scaleFactor) {
    SetActive(available_, visible);
    if (PUI::Text* text = available_.Get()) SetScale(&text->GetObject(), scaleFactor, scaleFactor);
}

void JackpotScreen::SetUnavailableTextVisible(bool visible) { SetActive(unavailable_, visible); }

void JackpotScreen::SetLoseText(bool active, float rotationY) {
    SetActive(lose_, active);
    // Turned about its vertical axis, the label narrows to nothing at a quarter turn.
    if (PUI::Text* text = lose_.Get())
        SetScale(&text->GetObject(), std::fabs(std::cos(rotationY * kPi / 180.0f)), 1.0f);
}

void JackpotScreen::SetPointsText(const std::string& text) {
    if (PUI::Text* points = points_.Get()) points->SetText(text);
}

void JackpotScreen::SetSymbolPose(int reel, int symbol, float y, float scale) {
    // Indices out of range are ignored. `y` is measured from the slot's centre, where each symbol
    // was placed, and symbols far enough from it are clipped by the reel's mask.
    if (reel < 0 || reel >= ReelCount() || symbol < 0 || symbol >= SymbolCount()) return;
    PUI::RectTransform* image = reels_[static_cast<std::size_t>(reel)].symbols[static_cast<std::size_t>(symbol)].Get();
    if (image == nullptr) return;
    image->SetAnchoredPosition({0.0f, y});
    image->SetLocalScale({scale, scale, 1.0f});
}

void JackpotScreen::SetBackgroundColor(JackpotColor color) {
    // The given colour is a tint on the base: white restores the original background, and a red of
    // 0.5 turns the base's 0.2 into 0.1. The base itself is not changed, so repeated calls do not
    // darken it further.
    if (PUI::Image* background = background_.Get()) background->SetColor(backgroundColor_ * FromView(color));
}

void JackpotScreen::SetMuteButtonsColor(JackpotColor color) {
    // Colours both buttons, the hidden one too, so that switching between them does not change the
    // colour. Here the colour replaces the old one, and muteColor_ keeps the original for
    // MuteColor.
    for (PUI::Image* image : {muteBtn_.Get(), unmuteBtn_.Get()}) {
        if (image != nullptr) image->SetColor(FromView(color));
    }
}

void JackpotScreen::SetGlowActive(bool active) { SetActive(glowRoot_, active); }

void JackpotScreen::SetGlowColor(int glow, JackpotColor color) {
    if (glow < 0 || glow > 3) return;
    if (PUI::Image* image = glows_[glow].Get()) image->SetColor(FromView(color));
}

void JackpotScreen::SetGlowFrame(int glow, float degrees) {
    // No range check: the only caller, SetGlowRotation, passes 0 to 3. Before MakeArt has run
    // glowFrames_ is empty, and the image is left as it is.
    PUI::Image* image = glows_[glow].Get();
    if (image == nullptr || glowFrames_.empty() || !glowFrames_.front()) return;
    // The rays repeat every 360 / kGlowRays degrees: a turn is a frame of that period.
    const float period = 360.0f / kGlowRays;
    // fmod keeps the sign of its input, so a negative turn is moved up by one period. 101 degrees
    // leaves 11, and 11 / 30 * 12 = 4.4 selects frame 4; -4 degrees becomes 26 and selects frame
    // 10.
    float within = std::fmod(degrees, period);
    if (within < 0.0f) within += period;
    // The clamp is needed for a tiny negative turn: adding the period can round to exactly 30,
    // which would give frame 12, one past the end.
    const int frame = std::clamp(static_cast<int>(within / period * kGlowFrames), 0, kGlowFrames - 1);
    if (image->GetSprite() != glowFrames_[static_cast<std::size_t>(frame)])
        image->SetSprite(glowFrames_[static_cast<std::size_t>(frame)]);
}

void JackpotScreen::SetGlowRotation(int pair, float degrees) {
    if (pair < 0 || pair > 1) return;
    SetGlowFrame(pair, degrees);
    SetGlowFrame(pair + 2, degrees);
}

void JackpotScreen::SetChestClosed(bool active, float scaleY) {
    SetActive(chestClosed_, active);
    SetScale(chestClosed_.Get(), 1.0f, scaleY);
}

void JackpotScreen::SetChestOpened(bool active, float scaleY) {
    SetActive(chestOpened_, active);
    SetScale(chestOpened_.Get(), 1.0f, scaleY);
}

void JackpotScreen::SetWinPoints(bool active, const std::string& text, float scaleY) {
    SetActive(winPoints_, active);
    if (PUI::Text* points = winPoints_.Get()) {
        points->SetText(text);
        SetScale(&points->GetObject(), 1.0f, scaleY);
    }
}

void JackpotScreen::SetCoins(bool active, bool emitting) {
    SetActive(coinsRoot_, active);
    // Not emitting, a burst shows no coins; each burst starts from the top.
    if (emitting && !coinsEmitting_) coinTime_ = 0.0f;
    coinsEmitting_ = active && emitting;
    for (const Coin& coin : coins_) {
        if (PUI::RectTransform* rect = coin.rect.Get()) {
            rect->GetObject().SetActive(coinsEmitting_);
        }
    }
}

void JackpotScreen::SetStarsActive(bool active) { SetActive(starsRoot_, active); }

void JackpotScreen::SetMuteButtons(bool soundOn) {
    SetActive(muteBtn_, soundOn);
    SetActive(unmuteBtn_, !soundOn);
}

void JackpotScreen::SetSoundEnabled(bool enabled) {
    // Enabling only lifts the block: sounds asked for while disabled were dropped, not queued, and
    // the music stays stopped until the game plays it again.
    soundEnabled_ = enabled;
    if (enabled) return;
    if (music_) music_->Stop();
    if (effects_) effects_->Stop();
}

void JackpotScreen::PlayMusicFromStart() {
    if (!music_ || !soundEnabled_) return;
    // The stop before the play is what sets this apart from PlayMusic, which leaves music that is
    // already running untouched.
    music_->Stop();
    music_->Play();
}

void JackpotScreen::PlayMusic() {
    if (music_ && soundEnabled_ && !music_->IsPlaying()) music_->Play();
}

void JackpotScreen::PlayEffect(const std::string& clip) {
    if (!effects_ || !soundEnabled_) return;
    // Plays the first clip with the given name, so of two with equal names the later is never
    // heard. An unknown name is silently ignored.
    for (const auto& candidate : clips_) {
        if (candidate && candidate->Name() == clip) {
            effects_->PlayOneShot(candidate);
            return;
        }
    }
}

std::unique_ptr<JackpotScreen> CreateJackpot(Platform::World& world, MinigameRegistry& registry,
                                             JackpotScreenOptions options, std::string* error) {
    // Both references are taken before `options` is moved into the screen. They refer to the
    // objects the pointers name, not to `options`, and so remain valid after the move.
    Platform::PersistentSettings& settings = options.settings != nullptr ? *options.settings : world.Settings();
    Platform::RandomSource& random = options.random != nullptr ? *options.random : world.Random();
    auto screen = std::make_unique<JackpotScreen>(world, std::move(options));
    // The game keeps a reference to the screen, which is why the screen is made first and on the
    // heap: returning the unique_ptr does not change its address. If the game is refused, the
    // early return destroys the screen and its canvas.
    std::shared_ptr<Jackpot> game = Jackpot::Create(*screen, registry, settings, random, error);
    if (!game) return nullptr;
    // Until this point the screen has no game, so its frames and buttons do nothing. From here it
    // shares ownership of the game.
    screen->Bind(std::move(game));
    return screen;
}

}  // namespace Taleweave::App::UI
