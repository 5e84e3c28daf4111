/*
 * Ties the panels of the in-game screen to the story side and draws the layer into a texture on
 * request. The newest view is found through a slot in the current InterfaceServices; panels are
 * held by handles, and a missing one is passed over. For a picture, RenderToTexture finishes the
 * typed line, detaches the canvas from the screen, sizes it with FitCanvas and leaves the drawing
 * to a routine at the end of the frame.
 */
#include "player/ui/ingame/game_ui_view.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "player/ui/interface_services.h"

namespace Taleweave::Player::UI {

using Platform::UI::CanvasScaler;
using Platform::UI::RectTransform;

namespace {

Platform::Handle<GameUIView>& InstanceSlot() { return InterfaceServices::Current().gameView; }

}  // namespace

GameUIView::GameUIView() { InstanceSlot() = Platform::Handle<GameUIView>(this); }

GameUIView::~GameUIView() = default;

GameUIView* GameUIView::Instance() { return InstanceSlot().Get(); }

// Copying does not run the default constructor, which registers a view, so the slot is set here;
// from then on Instance returns the copy.
std::unique_ptr<Platform::Component> GameUIView::Clone() const {
    auto copy = std::make_unique<GameUIView>(*this);
    InstanceSlot() = Platform::Handle<GameUIView>(copy.get());
    return copy;
}

void GameUIView::RemapReferences(const Platform::ReferenceMap& map) {
    _textBox.Remap(map);
    _questions.Remap(map);
    _canvas.Remap(map);
}

// The host is a raw pointer, and the handle on its owner is the only sign that it still lives, so
// it must last as long as the owner. A null owner unbinds it.
void GameUIView::SetModalHost(Platform::Component* owner, IGameModalHost* host) {
    modalOwner_ = owner;
    modal_ = owner != nullptr ? host : nullptr;
}

void GameUIView::SetBacklogScreen(Platform::Component* owner, IBacklogScreen* screen) {
    backlogOwner_ = owner;
    backlog_ = owner != nullptr ? screen : nullptr;
}

bool GameUIView::IsJapanese() const {
    const GameTextUI* box = _textBox.Get();
    return box != nullptr && box->IsJapanese();
}

void GameUIView::SetJapanese(bool japanese) {
    if (GameTextUI* box = _textBox.Get()) box->SetJapanese(japanese);
    if (QuestionUI* questions = _questions.Get()) questions->_japanese = japanese;
}

void GameUIView::SetVisible(bool visible) { GetObject().SetActive(visible); }

std::int32_t GameUIView::CameraDepth() const { return _camera ? static_cast<std::int32_t>(_camera->Depth()) : 0; }

void GameUIView::RenderToTexture(std::shared_ptr<Platform::RenderTexture> target) {
    // Comes before the early return: the line is completed even when nothing can be drawn.
    if (GameTextUI* box = _textBox.Get()) box->FinishTyping();
    Platform::UI::Canvas* canvas = _canvas.Get();
    if (!_camera || canvas == nullptr || !target) return;
    _camera->SetTargetTexture(target);
    // Has to precede FitCanvas: a canvas that drives its root follows the screen and would undo
    // the fit to the target.
    canvas->SetDrivesRoot(false);
    canvas->SetWorldCamera(_camera.get());
    FitCanvas(target->Width(), target->Height());
    // The canvas lies in the camera's world at its own place: the camera looks at its middle.
    const Platform::Rect placed = RectTransform::Of(canvas->GetObject()).CanvasRect();
    _camera->SetPosition({placed.x + placed.width * 0.5f, placed.y + placed.height * 0.5f, -10.0f});
    if (GetObject().ActiveInHierarchy()) {
        StartRoutine(RenderAtEndOfFrame(std::move(target)));
    } else {
        _camera->SetTargetTexture(nullptr);
    }
}

// The target is taken by value because the coroutine resumes after its caller has returned, when a
// reference could dangle.
Platform::Routine GameUIView::RenderAtEndOfFrame(std::shared_ptr<Platform::RenderTexture> target) {
    co_await Platform::EndOfFrame();
    if (_camera && _camera->TargetTexture() == target) {
        _camera->Render();
        _camera->SetTargetTexture(nullptr);
    }
    if (Platform::UI::Canvas* canvas = _canvas.Get()) {
        canvas->SetWorldCamera(nullptr);
        canvas->SetDrivesRoot(true);
    }
}

void GameUIView::FitCanvas(std::int32_t width, std::int32_t height) {
    Platform::UI::Canvas* canvas = _canvas.Get();
    if (canvas == nullptr || width <= 0 || height <= 0) return;
    RectTransform& rect = RectTransform::Of(canvas->GetObject());
    const CanvasScaler* scaler = canvas->GetComponent<CanvasScaler>();
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // Keeps the reference height and takes the width from the picture's shape. With a reference
    // height of 960, a 640 by 640 picture needs a width of 960; from 540, dx is 420, and a pivot
    // of 0.5 moves each side out by 210.
    if (scaler != nullptr && scaler->UiScaleMode() == CanvasScaler::ScaleMode::ScaleWithScreenSize) {
        const float refH = scaler->ReferenceResolution().y;
        const Platform::Rect current = rect.GetRect();
        const float dx = w / h * refH - current.width;
        const float dy = refH - current.height;
        const Platform::Vector2 pivot = rect.Pivot();
        const Platform::Vector2 min = rect.OffsetMin();
        const Platform::Vector2 max = rect.OffsetMax();
        rect.SetOffsetMin({min.x - dx * pivot.x, min.y - dy * pivot.y});
        rect.SetOffsetMax({max.x + dx * (1.0f - pivot.x), max.y + dy * (1.0f - pivot.y)});
        const float ortho = _camera ? _camera->OrthographicSize() : 1.0f;
        // The camera sees twice its orthographic size in height: at size 5 and a height of 960, s
        // is 10 / 960, about 0.0104.
        const float s = 2.0f * ortho / rect.GetRect().height;
        rect.SetLocalScale({s, s, s});
        return;
    }
    if (scaler != nullptr && scaler->UiScaleMode() != CanvasScaler::ScaleMode::ConstantPixelSize) {
        GetWorld().Log().Error("Canvas Scaler mode not supported.");
        return;
    }
    // No scaler counts as factor 1. Factor 2 and a 360 by 640 picture give e = 0.5, offsets of 90
    // and 160 either way, and s = 10 / 320 = 0.03125.
    const float e = scaler != nullptr ? 1.0f / scaler->ScaleFactor() : 1.0f;
    rect.SetOffsetMin({-w * 0.5f * e, -h * 0.5f * e});
    rect.SetOffsetMax({w * 0.5f * e, h * 0.5f * e});
    const float s = 10.0f / (e * h);
    rect.SetLocalScale({s, s, 0.0f});
}

void GameUIView::ShowBacklog(const std::string* text) {
    IBacklogScreen* screen = Backlog();
    if (screen == nullptr) return;
    screen->SetVisible(true);
    screen->SetText(text != nullptr ? *text : std::string());
    // The screen may outlive the view, so its callback holds a handle instead of this.
    Platform::Handle<GameUIView> self(this);
    screen->SetOnClosed([self] {
        GameUIView* view = self.Get();
        if (view == nullptr) return;
        if (std::function<void(bool)> toggled = view->BacklogToggled) toggled(false);
    });
}

void GameUIView::OnBacklogBtn() {
    if (std::function<void(bool)> toggled = BacklogToggled) toggled(true);
}

}  // namespace Taleweave::Player::UI
