#pragma once
// Content: the engine module of the reader-facing story commands. It turns texts, waits for a
// tap, answers, popups and the chapter and episode ends into calls on a view (the game screen,
// through Content::IView) and reports story events to the app flow (Content::IStoryListener).
// It draws nothing itself; it owns the pacing rules: typing, auto mode, the reader closing the
// text box, and what a tap does at each moment.
//
// One Content component lives in the player's scene; it registers with the engine at the front
// of the module list while enabled. The view and the listener belong to the current story
// (StoryContext), so that the app can install them before or after the component exists;
// without a view every command is refused, which the module says once, in one line, at the
// first command of its own. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "player/engine/content_view.h"
#include "player/engine/engine.h"

namespace Taleweave::Player {

namespace Commands::UI {
class Choice;
class HideText;
class JumpToChapter;
class Popup;
class PopupYesNo;
class Text;
class WaitInput;
}  // namespace Commands::UI

class Content final : public Platform::Cloneable<Content>,
                      public Engine::IModule,
                      public Engine::ICloneableModule,
                      public Engine::IRenderable,
                      public Engine::ISettingsListener,
                      public Engine::IVariablesListener,
                      public Engine::IInputHandler,
                      public Engine::ITextOptionsTarget {
public:
    // The view of the text box and the choices, and the app flow's listener of story events
    // (player/engine/content_view.h).
    using IView = IContentView;
    using IStoryListener = IContentListener;

    Content();
    Content(const Content& other);
    ~Content() override;

    // Installs the story's view (none removes it) and hides its text box and ready mark.
    static void SetView(std::shared_ptr<IView> view);
    static const std::shared_ptr<IView>& View();
    static void SetListener(std::shared_ptr<IStoryListener> listener);
    static const std::shared_ptr<IStoryListener>& Listener();

    bool AutoMode() const { return autoMode_; }
    // Tells the view only when the mode changes.
    void SetAutoMode(bool on);
    bool Paused() const { return paused_; }
    // Sets the engine's Paused and tells the listener, even when unchanged.
    void SetPaused(bool paused);

    // The text box's close button: pauses the story while it plays.
    void OnPause();
    // Moves the story on, as a tap or auto mode does; true when the tap was used.
    bool Proceed();
    // An offered answer was picked.
    void OnChoiceMade(const std::string& commandId, const OptionalId& nextCommandId, const std::string& purchaseId);

    // Engine::IModule
    void SetEnabled(bool enabled) override;
    void PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) override;
    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) override;
    void BeginBatch(Animator& animator, const Engine::CommandList& commands, IResourceSource& resources) override;
    void UpdateModule(Animator& animator, float deltaTime) override;
    // Engine::ICloneableModule: a copy of the component's object under `parent`.
    Engine::IModule* CloneInto(Platform::Object& parent) override;
    // Engine::IRenderable, forwarded to the view when it is one.
    std::int32_t CameraDepth() override;
    void RenderTo(Platform::RenderTexture& target) override;
    void SetVisible(bool visible) override;
    // Engine::ISettingsListener
    void ApplySettings(const EngineSettings& settings) override;
    // Engine::IVariablesListener: shows the line on display again, whole, when its variables
    // changed.
    void OnVariablesChanged(StoryVariables& variables) override;
    // Engine::IInputHandler
    bool IsBlockingInput() override;
    bool OnInput(std::int32_t x, std::int32_t y, std::int32_t screenWidth, std::int32_t screenHeight) override;
    // Engine::ITextOptionsTarget
    void ApplyTextOptions(bool autoMode, bool stopAutoOnTap, bool keepAutoOffAfterInterrupt) override;

    // Fields, for the game screen and tests.
    bool stopAutoOnTap = true;
    bool keepAutoOffAfterInterrupt = true;
    float autoMinDelay = 2.0f;
    float autoDelayPerChar = 0.03f;
    bool TextShown() const { return textShown_; }
    bool ChoicesShown() const { return choicesShown_; }
    std::int32_t OpenPopups() const { return openPopups_; }
    const OptionalId& WaitNextID() const { return waitNextID_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // What Apply picks by the command's class: each puts its command on the timeline.
    void ScheduleText(const std::shared_ptr<Commands::UI::Text>& text, Animator& animator);
    void ScheduleHideText(const std::shared_ptr<Commands::UI::HideText>& hide, Animator& animator);
    void ScheduleWaitInput(const std::shared_ptr<Commands::UI::WaitInput>& wait, Animator& animator);
    void ScheduleChoice(const std::shared_ptr<Commands::UI::Choice>& choice, Animator& animator);
    void SchedulePopup(const std::shared_ptr<Commands::UI::Popup>& popup, Animator& animator);
    void SchedulePopupYesNo(const std::shared_ptr<Commands::UI::PopupYesNo>& yesNo, Animator& animator);
    // The chapter's or the episode's end, reported to the listener by `Report`.
    template <void (IStoryListener::*Report)(const std::string& commandId)>
    void ScheduleStoryEnd(const std::shared_ptr<Command>& end, Animator& animator);
    void ScheduleJumpToChapter(const std::shared_ptr<Commands::UI::JumpToChapter>& jump, Animator& animator);
    void OnTextEvent(const std::shared_ptr<Commands::UI::Text>& text);
    void OnChoiceEvent(const Commands::UI::Choice& choice, const std::function<void()>& onChoice);
    void OnPopupEvent(const Commands::UI::Popup& popup, const std::string& afterPopup);
    void OnPopupClosed(const std::string& afterPopup);
    void OnYesNoEvent(const std::shared_ptr<Commands::UI::PopupYesNo>& popup);
    void OnYesNoAnswered(const OptionalId& next);
    void InterruptAuto();
    void ResumeAuto();
    // A timeline callback that reaches this component while it exists.
    std::function<void(float)> Event(std::function<void(Content&)> action);

    bool autoMode_ = false;
    float autoTimer_ = 0.0f;
    bool typingEnabled_ = true;
    bool resumeAuto_ = false;
    bool paused_ = false;
    bool textShown_ = false;
    bool textBoxVisible_ = false;
    bool choicesShown_ = false;
    std::int32_t openPopups_ = 0;
    OptionalId waitNextID_;
    OptionalId pendingJump_;
    bool readyShown_ = false;
    std::shared_ptr<Commands::UI::Text> currentText_;
    std::optional<std::string> shownSpeaker_;
    std::optional<std::string> shownText_;
    bool toldNoView_ = false;  // that commands are refused for want of a view was said
};

}  // namespace Taleweave::Player
