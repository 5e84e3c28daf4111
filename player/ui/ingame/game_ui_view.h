#pragma once
// GameUIView: the root of the user interface over the story scene while a chapter plays. It
// holds a camera and a canvas of its own and the four panels of the layer: the text box, the
// choice list, the in-game modal host and the backlog screen. The story side finds it through
// Instance and drives the panels through its fields.
//
// The backlog button does not open the backlog: it reports the press through BacklogToggled
// (true); whoever set it fetches the text and calls ShowBacklog. The screen's close is
// reported through the same callback (false).
//
// The modal host and the backlog screen are reached through the small interfaces below, so
// that the in-game layer does not depend on their screens; each is bound with the component
// that implements it, and a destroyed component reads as none. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/ui/canvas.h"
#include "player/ui/ingame/game_text_ui.h"
#include "player/ui/ingame/question_ui.h"

namespace Taleweave::Player::UI {

// What the story side needs of the in-game modal host.
class IGameModalHost {
public:
    virtual ~IGameModalHost() = default;
    // Takes every modal down without answers.
    virtual void CloseAll() = 0;
    virtual void ShowMessage(const std::string& caption, const std::string& text, std::function<void()> onOK) = 0;
    virtual void ShowYesNoModal(const std::string& caption, const std::string& text, std::function<void()> onYes,
                                std::function<void()> onNo) = 0;
    virtual void ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                                std::function<void()> onDramaList) = 0;
    virtual void ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                             std::function<void()> onSelectSeason, std::function<void()> onDramaList) = 0;
};

// What the in-game view needs of the backlog screen.
class IBacklogScreen {
public:
    virtual ~IBacklogScreen() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetText(const std::string& text) = 0;
    // Called each time the screen is hidden; replaces the previous one.
    virtual void SetOnClosed(std::function<void()> onClosed) = 0;
};

class GameUIView final : public Platform::Component {
public:
    GameUIView();
    ~GameUIView() override;

    // The running story's view created last; never cleared while it lives.
    static GameUIView* Instance();

    // Set up with the scene. The camera belongs to the scene too (shared with its builder).
    std::shared_ptr<Platform::Camera> _camera;
    Platform::Handle<GameTextUI> _textBox;
    Platform::Handle<QuestionUI> _questions;
    Platform::Handle<Platform::UI::Canvas> _canvas;
    void SetModalHost(Platform::Component* owner, IGameModalHost* host);
    void SetBacklogScreen(Platform::Component* owner, IBacklogScreen* screen);
    IGameModalHost* Modal() const { return modalOwner_ ? modal_ : nullptr; }
    IBacklogScreen* Backlog() const { return backlogOwner_ ? backlog_ : nullptr; }

    // Set by the story side: true when the backlog button is pressed, false when the backlog
    // screen closes.
    std::function<void(bool)> BacklogToggled;

    bool IsJapanese() const;
    void SetJapanese(bool japanese);
    void SetVisible(bool visible);
    std::int32_t CameraDepth() const;
    // Shows the whole text, then draws the layer once into `target` at the end of this frame,
    // after the canvas has laid out and handed over its drawing; the camera then draws to the
    // screen again and the canvas follows the screen again. The target must live until then.
    void RenderToTexture(std::shared_ptr<Platform::RenderTexture> target);
    // Opens the backlog screen with the text (none: empty).
    void ShowBacklog(const std::string* text);
    void ShowBacklog(const std::string& text) { ShowBacklog(&text); }
    // Handler of the backlog button.
    void OnBacklogBtn();

    // Sizes and scales the canvas rectangle for a picture of that many pixels (public for the
    // render path and its tests).
    void FitCanvas(std::int32_t width, std::int32_t height);

protected:
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const Platform::ReferenceMap& map) override;

private:
    Platform::Routine RenderAtEndOfFrame(std::shared_ptr<Platform::RenderTexture> target);

    Platform::Handle<Platform::Component> modalOwner_;
    IGameModalHost* modal_ = nullptr;
    Platform::Handle<Platform::Component> backlogOwner_;
    IBacklogScreen* backlog_ = nullptr;
};

}  // namespace Taleweave::Player::UI
