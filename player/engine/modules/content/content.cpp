/*
 * Turns story commands into timeline events and, when those fire, into calls on the installed view
 * and listener. Apply only schedules; the event handlers run later and set the flags for text,
 * waits, choices and popups. UpdateModule compares these flags each frame with what the view was
 * last told and drives auto mode. Taps come in through OnInput and, like auto mode, end in
 * Proceed, which picks the next step from the same flags. BeginBatch clears the flags of the batch
 * before, so answers and popups do not outlast a jump while a view is installed.
 */
#include "player/engine/modules/content/content.h"

#include <algorithm>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/type_dispatch.h"
#include "platform/core/world.h"
#include "player/engine/commands/ui.h"
#include "player/engine/modules/richtext/utf16.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {
namespace {

using namespace Commands::UI;

// The slot is looked up in the current story context at each call, so all Content components of a
// story share one view, and none of them may cache it across a change of context.
std::shared_ptr<Content::IView>& ViewSlot() { return StoryContext::Current().contentView; }

std::shared_ptr<Content::IStoryListener>& ListenerSlot() { return StoryContext::Current().contentListener; }

// An id that is present but empty counts as no target, so the callers do not jump to it.
bool NonEmpty(const OptionalId& id) { return id.has_value() && !id->empty(); }

}  // namespace

Content::Content() = default;
Content::Content(const Content& other) = default;
Content::~Content() = default;

void Content::SetView(std::shared_ptr<IView> view) {
    ViewSlot() = std::move(view);
    // Keep the view alive through its own calls, in case they replace it.
    if (auto current = ViewSlot()) {
        current->SetTextBoxVisible(false);
        current->SetReadyIndicator(false);
    }
}

const std::shared_ptr<Content::IView>& Content::View() { return ViewSlot(); }

void Content::SetListener(std::shared_ptr<IStoryListener> listener) { ListenerSlot() = std::move(listener); }

const std::shared_ptr<Content::IStoryListener>& Content::Listener() { return ListenerSlot(); }

void Content::SetAutoMode(bool on) {
    if (on == autoMode_) return;
    // Stored before the view is told, so a view that calls SetAutoMode again with the same value
    // returns at the check above.
    autoMode_ = on;
    if (auto view = View()) view->SetAutoIndicator(on);
}

void Content::SetPaused(bool paused) {
    Engine::SetPaused(paused);
    if (auto listener = Listener()) listener->OnPause(paused);
    paused_ = paused;
}

void Content::OnPause() {
    if (Engine::IsPlaying()) SetPaused(true);
}

void Content::OnEnable() { Engine::RegisterModule<Content>(*this, false, -100); }

void Content::OnDisable() { Engine::UnregisterModule(*this); }

void Content::SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

void Content::PrepareResources(const Engine::CommandList& /*commands*/, IResourcePreloader& /*preloader*/) {}

// The callback keeps a Handle instead of `this` and looks it up each time it fires. The timeline
// may therefore hold it longer than the component lives; it then does nothing.
std::function<void(float)> Content::Event(std::function<void(Content&)> action) {
    Platform::Handle<Content> self(this);
    return [self, action = std::move(action)](float) {
        if (Content* content = self.Get()) action(*content);
    };
}

bool Content::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& /*resources*/) {
    using Table = Platform::TypeDispatch<Content, const std::shared_ptr<Command>&, Animator&>;
    // Built once, on the first call, and shared by all components. PremiumChoice uses the handler
    // of Choice, which reads the answer only through Text() and PurchaseId().
    static const Table kTable{
        Table::On<Text, &Content::ScheduleText>(),
        Table::On<HideText, &Content::ScheduleHideText>(),
        Table::On<WaitInput, &Content::ScheduleWaitInput>(),
        Table::On<Choice, &Content::ScheduleChoice>(),
        Table::On<PremiumChoice, &Content::ScheduleChoice>(),
        Table::On<Popup, &Content::SchedulePopup>(),
        Table::On<PopupYesNo, &Content::SchedulePopupYesNo>(),
        Table::On<ChapterEnd, &Content::ScheduleStoryEnd<&IStoryListener::OnChapterEnd>>(),
        Table::On<JumpToChapter, &Content::ScheduleJumpToChapter>(),
        Table::On<EpisodeEnd, &Content::ScheduleStoryEnd<&IStoryListener::OnEpisodeEnd>>(),
    };
    if (!View()) {
        // Takes is tested before the exchange, so a command meant for another module does not use
        // up the single warning.
        if (kTable.Takes(command) && !std::exchange(toldNoView_, true)) {
            GetWorld().Log().Warning(
                "Content: no view was installed, so the story's texts, choices and popups are "
                "not shown (first: \"" +
                command->id + "\")");
        }
        return false;
    }
    return kTable(*this, command, animator);
}

void Content::ScheduleText(const std::shared_ptr<Text>& text, Animator& animator) {
    animator.AddEvent(text->id, text->startTime, Event([text](Content& c) { c.OnTextEvent(text); }));
}

void Content::ScheduleHideText(const std::shared_ptr<HideText>& hide, Animator& animator) {
    animator.AddEvent(hide->id, hide->startTime, Event([](Content& c) { c.textShown_ = false; }));
}

void Content::ScheduleWaitInput(const std::shared_ptr<WaitInput>& wait, Animator& animator) {
    // A wait without a nextID leaves waitNextID_ empty, and Proceed then has nowhere to jump.
    animator.AddEvent(wait->id, wait->startTime, Event([wait](Content& c) { c.waitNextID_ = wait->nextID; }));
    animator.BeginSection();
}

void Content::ScheduleChoice(const std::shared_ptr<Choice>& choice, Animator& animator) {
    // One pick callback per scheduled answer, reused each time the answer is offered.
    Platform::Handle<Content> self(this);
    auto onChoice = std::make_shared<std::function<void()>>([self, choice] {
        if (Content* c = self.Get()) {
            // An answer without a purchase id is reported with an empty string.
            c->OnChoiceMade(choice->id, choice->nextID, choice->PurchaseId().value_or(std::string()));
        }
    });
    animator.AddEvent(choice->id, choice->startTime,
                      Event([choice, onChoice](Content& c) { c.OnChoiceEvent(*choice, *onChoice); }));
}

void Content::SchedulePopup(const std::shared_ptr<Popup>& popup, Animator& animator) {
    InterruptAuto();
    std::string afterPopup = Command::NewID();
    animator.AddEvent(popup->id, popup->startTime,
                      Event([popup, afterPopup](Content& c) { c.OnPopupEvent(*popup, afterPopup); }));
    animator.BeginSection();
    // This event does nothing when it fires. It exists so that its id marks the point after the
    // popup, to which OnPopupClosed jumps to carry on with the rest of the batch.
    animator.AddEvent(afterPopup, popup->startTime, [](float) {});
}

void Content::SchedulePopupYesNo(const std::shared_ptr<PopupYesNo>& yesNo, Animator& animator) {
    animator.AddEvent(yesNo->id, yesNo->startTime, Event([yesNo](Content& c) { c.OnYesNoEvent(yesNo); }));
    animator.BeginSection();
}

// The listener method is a template argument, so each kind of end gives a distinct member function
// that the table in Apply can name, with no second body to maintain.
template <void (Content::IStoryListener::*Report)(const std::string& commandId)>
void Content::ScheduleStoryEnd(const std::shared_ptr<Command>& end, Animator& animator) {
    const std::string& id = end->id;
    // Capturing the reference by value copies the string, so the callback does not depend on `end`
    // staying alive.
    animator.AddEvent(id, end->startTime, Event([id](Content& c) {
                          c.SetAutoMode(false);
                          if (auto listener = Listener()) (listener.get()->*Report)(id);
                      }));
    animator.BeginSection();
}

void Content::ScheduleJumpToChapter(const std::shared_ptr<JumpToChapter>& jump, Animator& animator) {
    animator.AddEvent(jump->id, jump->startTime, Event([jump](Content& c) {
                          c.SetAutoMode(false);
                          // A jump that would only start a chain of chapters over again is not
                          // made: the engine tells the listener that the story is held there.
                          if (!Engine::MayJumpToChapter(jump->chapterId)) return;
                          if (auto listener = Listener()) listener->OnJumpToChapter(jump->id, jump->chapterId);
                      }));
    animator.BeginSection();
}

void Content::OnTextEvent(const std::shared_ptr<Text>& text) {
    textShown_ = true;
    std::string speaker = Engine::SubstituteVariables(text->speaker);
    std::string shown = Engine::SubstituteVariables(text->text);
    auto view = View();
    // The text is handed over before the box is made visible, so the box does not appear with the
    // previous line in it.
    if (view) view->ShowText(speaker, shown);
    currentText_ = text;
    if (view) view->SetTextBoxVisible(true);
    textBoxVisible_ = true;
    // With the default fields, 100 UTF-16 units give 100 * 0.03 = 3 seconds, while 40 units give
    // 1.2 and are raised to the minimum of 2. This must come before `shown` is moved from below.
    autoTimer_ = std::max(autoMinDelay, autoDelayPerChar * static_cast<float>(Utf16Length(shown)));
    shownSpeaker_ = std::move(speaker);
    shownText_ = std::move(shown);
    // The line appears whole when the command asks for it, when the engine is not playing, or when
    // the reader has switched typing off.
    if (view && (text->disableTyping || !Engine::IsPlaying() || !typingEnabled_)) view->CompleteText();
}

void Content::InterruptAuto() {
    // Returning here leaves resumeAuto_ as it is. When a batch offers two answers, the first turns
    // auto mode off and notes the resume; the second must not wipe that note.
    if (!autoMode_) return;
    SetAutoMode(false);
    resumeAuto_ = !keepAutoOffAfterInterrupt;
}

void Content::ResumeAuto() {
    resumeAuto_ = false;
    // The option is read again because ApplyTextOptions may have changed it since the
    // interruption.
    if (!keepAutoOffAfterInterrupt) SetAutoMode(true);
}

void Content::OnChoiceEvent(const Choice& choice, const std::function<void()>& onChoice) {
    auto view = View();
    if (!view) return;
    // Tested before InterruptAuto, so an answer that is not offered does not stop auto mode. An
    // empty condition means the answer is always offered.
    if (!choice.condition.empty() && !Engine::EvaluateCondition(choice.condition)) return;
    InterruptAuto();
    view->AddQuestion(Engine::SubstituteVariables(choice.Text().value_or(std::string())),
                      choice.PurchaseId().value_or(std::string()), onChoice);
    // From here on Proceed refuses to move the story until BeginBatch clears the flag.
    choicesShown_ = true;
}

void Content::OnPopupEvent(const Popup& popup, const std::string& afterPopup) {
    auto view = View();
    if (!view) return;
    ++openPopups_;
    Platform::Handle<Content> self(this);
    view->ShowPopup(popup.title, popup.text, [self, afterPopup] {
        if (Content* c = self.Get()) c->OnPopupClosed(afterPopup);
    });
}

void Content::OnPopupClosed(const std::string& afterPopup) {
    --openPopups_;
    // The jump is made only while the engine plays; otherwise closing the popup just lowers the
    // count.
    if (Engine::IsPlaying()) Engine::Jump(afterPopup, true, nullptr);
    // With answers still on display auto mode stays off; OnChoiceMade resumes it once one of them
    // is picked.
    if (resumeAuto_ && !choicesShown_) ResumeAuto();
}

void Content::OnYesNoEvent(const std::shared_ptr<PopupYesNo>& popup) {
    auto view = View();
    if (!view) return;
    ++openPopups_;
    Platform::Handle<Content> self(this);
    // Both callbacks share ownership of the command, because the reader may answer long after this
    // event and the target ids are read only then.
    view->ShowYesNoModal(
        popup->title, popup->text,
        [self, popup] {
            if (Content* c = self.Get()) c->OnYesNoAnswered(popup->nextYesID);
        },
        [self, popup] {
            if (Content* c = self.Get()) c->OnYesNoAnswered(popup->nextNoID);
        });
}

void Content::OnYesNoAnswered(const OptionalId& next) {
    --openPopups_;
    // An answer without a target closes the popup and leaves the story where it is.
    if (Engine::IsPlaying() && NonEmpty(next)) Engine::Jump(next, true, nullptr);
}

void Content::BeginBatch(Animator& /*animator*/, const Engine::CommandList& /*commands*/,
                         IResourceSource& /*resources*/) {
    paused_ = false;
    // The box is not hidden here. UpdateModule hides it if the flag is still false by then, so a
    // batch that shows a text before that keeps the box up.
    textShown_ = false;
    waitNextID_.reset();
    shownSpeaker_.reset();
    shownText_.reset();
    currentText_.reset();
    auto view = View();
    if (!view) return;
    if (choicesShown_) {
        view->ClearQuestions();
        choicesShown_ = false;
    }
    if (openPopups_ > 0) {
        openPopups_ = 0;
        view->CloseModals();
    }
    pendingJump_.reset();
}

void Content::UpdateModule(Animator& animator, float /*deltaTime*/) {
    auto view = View();
    // Pausing hides the box but leaves textShown_ set, so the same line comes back when the story
    // goes on.
    const bool wanted = textShown_ && !paused_;
    if (wanted != textBoxVisible_) {
        textBoxVisible_ = wanted;
        if (view) view->SetTextBoxVisible(wanted);
    }
    // Makes the jump that OnChoiceMade had to put off because the engine was not playing at that
    // moment.
    if (pendingJump_ && Engine::IsPlaying()) {
        OptionalId target = std::move(pendingJump_);
        // Moving from an optional leaves it holding a value, so without this reset the jump would
        // be repeated in the next frame and IsBlockingInput would stay true.
        pendingJump_.reset();
        Engine::Jump(target, true, nullptr);
        return;
    }
    bool ready = false;
    // Ready means that the timeline has less than 0.01 seconds left and the view has finished
    // typing. Without a view the text counts as complete.
    if (animator.RemainingTime() < 0.01f) ready = view ? view->IsTextComplete() : true;
    if (view && ready != readyShown_) {
        view->SetReadyIndicator(ready);
        readyShown_ = ready;
    }
    if (!autoMode_ || Engine::Paused()) return;
    // Auto mode counts the platform's frame time: the engine hands modules a zero step in the
    // frames that settle a jump, and the text's delay runs from when it was shown.
    if (autoTimer_ > 0.0f) autoTimer_ -= GetWorld().DeltaTime();
    // The delay also runs down while the text is still being typed. If it ends first, the story
    // moves on in the first frame in which `ready` is true.
    if (autoTimer_ <= 0.0f && ready) Proceed();
}

bool Content::OnInput(std::int32_t /*x*/, std::int32_t /*y*/, std::int32_t /*screenWidth*/,
                      std::int32_t /*screenHeight*/) {
    // The tap that stops auto mode is used up by that and does not advance the story as well. With
    // stopAutoOnTap off, the tap goes to Proceed and auto mode stays on.
    if (autoMode_ && stopAutoOnTap) {
        SetAutoMode(false);
        return true;
    }
    return Proceed();
}

bool Content::Proceed() {
    if (Engine::IsPreparing()) return false;
    // While paused, a tap only ends the pause, and it is reported as not used.
    if (paused_) {
        SetPaused(false);
        return false;
    }
    if (!Engine::IsPlaying() || choicesShown_ || openPopups_ >= 1) return false;
    // The result is kept rather than returned at once, so that a single tap can both skip ahead on
    // the timeline and complete the typing.
    const bool skipped = Engine::Skip();
    if (auto view = View(); view && !view->IsTextComplete()) {
        view->CompleteText();
        return true;
    }
    if (skipped) return true;
    // Reached only when there was nothing left to skip or to complete. The id is empty if no wait
    // has fired yet or if the wait named no target.
    if (!waitNextID_) return false;
    if (auto listener = Listener()) listener->OnInput(*waitNextID_);
    OptionalId target = std::move(waitNextID_);
    waitNextID_.reset();
    Engine::Jump(target, true, nullptr);
    return true;
}

void Content::OnChoiceMade(const std::string& commandId, const OptionalId& nextCommandId,
                           const std::string& purchaseId) {
    if (!Engine::IsPlaying() || Engine::IsPreparing() || !NonEmpty(nextCommandId)) return;
    // A listener that returns false refuses the pick. No jump is made and the answers stay on
    // display, so the reader can pick again.
    if (auto listener = Listener(); listener && !listener->OnChoice(commandId, *nextCommandId, purchaseId)) return;
    // Asked a second time because the listener may have stopped the engine during OnChoice. The
    // target is then kept for UpdateModule.
    if (Engine::IsPlaying()) {
        Engine::Jump(nextCommandId, true, nullptr);
    } else {
        pendingJump_ = nextCommandId;
    }
    if (resumeAuto_) ResumeAuto();
}

Engine::IModule* Content::CloneInto(Platform::Object& parent) {
    Platform::Object* copy = GetWorld().Instantiate(GetObject(), &parent);
    return copy != nullptr ? copy->GetComponent<Content>() : nullptr;
}

std::int32_t Content::CameraDepth() {
    // dynamic_cast turns a null pointer into null, so a missing view and a view that is not
    // renderable both give depth 0.
    auto* renderable = dynamic_cast<Engine::IRenderable*>(View().get());
    return renderable != nullptr ? renderable->CameraDepth() : 0;
}

void Content::RenderTo(Platform::RenderTexture& target) {
    if (auto* renderable = dynamic_cast<Engine::IRenderable*>(View().get())) renderable->RenderTo(target);
}

void Content::SetVisible(bool visible) {
    if (auto* renderable = dynamic_cast<Engine::IRenderable*>(View().get())) renderable->SetVisible(visible);
}

void Content::ApplySettings(const EngineSettings& settings) {
    if (auto view = View()) view->SetTextBoxOpacity(settings.textBackgroundAlpha);
    // Linear between two ends: speed 0 gives 3 seconds and 0.05 per character, speed 1 gives 1
    // second and 0.01, and 0.5 gives 2 and 0.03, the fields' defaults. Values outside 0 to 1 are
    // not clamped. The timer of a line already shown keeps its old delay.
    autoMinDelay = 3.0f + (1.0f - 3.0f) * settings.autoModeSpeed;
    autoDelayPerChar = 0.05f + (0.01f - 0.05f) * settings.autoModeSpeed;
    typingEnabled_ = settings.typingEffect;
}

void Content::OnVariablesChanged(StoryVariables& /*variables*/) {
    if (!currentText_ || !textShown_) return;
    std::string speaker = Engine::SubstituteVariables(currentText_->speaker);
    std::string text = Engine::SubstituteVariables(currentText_->text);
    // Without this check any change of a variable would complete the typing of a line that does
    // not use it.
    if (speaker == shownSpeaker_ && text == shownText_) return;
    shownSpeaker_ = speaker;
    shownText_ = text;
    if (auto view = View()) {
        view->ShowText(speaker, text);
        view->CompleteText();
    }
}

// A put-off jump blocks input too, so a tap cannot move the story before the picked answer takes
// effect.
bool Content::IsBlockingInput() { return choicesShown_ || openPopups_ > 0 || pendingJump_.has_value(); }

void Content::ApplyTextOptions(bool autoMode, bool stopOnTap, bool keepOffAfterInterrupt) {
    SetAutoMode(autoMode);
    stopAutoOnTap = stopOnTap;
    keepAutoOffAfterInterrupt = keepOffAfterInterrupt;
}

}  // namespace Taleweave::Player
