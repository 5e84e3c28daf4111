/*
 * Carries the story module's calls to the panels of the in-game view and brings presses, purchases
 * and backlog events back. Create hooks the adapter to the current view and hands it to Content;
 * after that each call looks the view up through a handle and does without it once it is gone.
 * Choices have state of their own: offer_ numbers the current list of answers and pending_ holds
 * the one purchase in progress, so that a late press or a late reply from the store cannot take an
 * answer from a list already cleared.
 */
#include "player/ui/ingame/game_view_adapter.h"

namespace Taleweave::Player::UI {

// Needs an existing view and returns null without one. The callback is installed here and not in
// the constructor, since a weak pointer to the adapter exists only once a shared_ptr owns it;
// being weak, it does not let the view keep the adapter alive.
std::shared_ptr<GameViewAdapter> GameViewAdapter::Create() {
    GameUIView* view = GameUIView::Instance();
    if (view == nullptr) return nullptr;
    std::shared_ptr<GameViewAdapter> adapter(new GameViewAdapter(*view));
    std::weak_ptr<GameViewAdapter> weak = adapter;
    view->BacklogToggled = [weak](bool visible) {
        if (auto self = weak.lock()) self->OnBacklogVisible(visible);
    };
    Content::SetView(adapter);
    return adapter;
}

GameViewAdapter::GameViewAdapter(GameUIView& view) : view_(&view) {}

GameViewAdapter::~GameViewAdapter() = default;

GameTextUI* GameViewAdapter::TextBox() const {
    GameUIView* view = view_.Get();
    return view != nullptr ? view->_textBox.Get() : nullptr;
}

bool GameViewAdapter::JapaneseWrap() const {
    GameUIView* view = view_.Get();
    return view != nullptr && view->IsJapanese();
}

void GameViewAdapter::SetJapaneseWrap(bool japanese) {
    if (GameUIView* view = view_.Get()) view->SetJapanese(japanese);
}

void GameViewAdapter::ShowChapterEndModal(bool freeRestart, std::function<void()> onRestart,
                                          std::function<void()> onContinue, std::function<void()> onDramaList) {
    GameUIView* view = view_.Get();
    if (IGameModalHost* modal = view != nullptr ? view->Modal() : nullptr) {
        modal->ShowChapterEnd(freeRestart, std::move(onRestart), std::move(onContinue), std::move(onDramaList));
    }
}

void GameViewAdapter::ShowGameEndModal(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                                       std::function<void()> onSelectSeason, std::function<void()> onDramaList) {
    GameUIView* view = view_.Get();
    if (IGameModalHost* modal = view != nullptr ? view->Modal() : nullptr) {
        modal->ShowGameEnd(std::move(onRestartChapter), std::move(onRestartEpisode), std::move(onSelectSeason),
                           std::move(onDramaList));
    }
}

void GameViewAdapter::OnBacklogVisible(bool visible) {
    // The local copy keeps the listener alive through both calls, even if it is replaced during
    // the first.
    std::shared_ptr<IListener> listener = listener_;
    if (!listener) return;
    if (visible) {
        // With no text the backlog screen stays shut, but the listener is still told of the press.
        if (std::optional<std::string> text = listener->GetBacklogText()) {
            if (GameUIView* view = view_.Get()) view->ShowBacklog(*text);
        }
    }
    listener->OnBacklogVisible(visible);
}

void GameViewAdapter::SetTextBoxVisible(bool visible) {
    if (GameTextUI* box = TextBox()) box->SetVisible(visible);
    if (auto listener = listener_) listener->OnTextBoxVisible(visible);
}

void GameViewAdapter::ShowText(const std::string& speaker, const std::string& text) {
    if (GameTextUI* box = TextBox()) {
        box->SetSpeaker(speaker);
        box->SetText(text);
    }
}

void GameViewAdapter::SetTextBoxOpacity(float opacity) {
    if (GameTextUI* box = TextBox()) box->SetBackgroundAlpha(opacity);
}

void GameViewAdapter::CompleteText() {
    if (GameTextUI* box = TextBox()) box->FinishTyping();
}

bool GameViewAdapter::IsTextComplete() {
    GameTextUI* box = TextBox();
    // A missing text box counts as complete, so that a caller waiting for the line is not held up.
    return box == nullptr || box->IsTypingDone();
}

void GameViewAdapter::SetAutoIndicator(bool on) {
    if (GameTextUI* box = TextBox()) box->SetAutoButtons(on);
}

void GameViewAdapter::SetReadyIndicator(bool ready) {
    if (GameTextUI* box = TextBox()) box->SetReadyIcon(ready);
}

void GameViewAdapter::ClearQuestions() {
    // The offer is over: a purchase still running belongs to it and may no longer take an
    // answer, and the next offer may start purchases again.
    ++offer_;
    // Forgetting the purchase does not cancel it in the store; its reply is merely ignored when it
    // comes.
    pending_.reset();
    GameUIView* view = view_.Get();
    if (QuestionUI* questions = view != nullptr ? view->_questions.Get() : nullptr) {
        questions->Clear();
        questions->SetVisible(false);
    }
    if (auto listener = listener_) listener->OnChoicesVisible(false);
}

void GameViewAdapter::AddQuestion(const std::string& text, const std::string& purchaseID,
                                  std::function<void()> onChoice) {
    GameUIView* view = view_.Get();
    QuestionUI* questions = view != nullptr ? view->_questions.Get() : nullptr;
    if (questions != nullptr) questions->SetVisible(true);
    if (auto listener = listener_) listener->OnChoicesVisible(true);
    const PurchaseId held = Common::MakeProtected<Common::ProtectedText>(purchaseID);
    const std::int32_t price = PriceOf(held);
    if (questions == nullptr) return;
    std::weak_ptr<GameViewAdapter> weak = weak_from_this();
    // The button keeps the number of its own list. If it was made under offer 3, ClearQuestions
    // raises offer_ to 4 and a later press is dropped. Answers added without a clear between them
    // share one offer.
    const std::uint64_t offer = offer_;
    questions->AddChoice(text, price, [weak, offer, held, onChoice = std::move(onChoice)] {
        if (auto self = weak.lock()) self->ProcessQuestion(offer, held, onChoice);
    });
}

// Gives 0 when no store is set, which ProcessQuestion treats as free.
std::int32_t GameViewAdapter::PriceOf(const PurchaseId& purchaseId) const {
    std::shared_ptr<IChoiceStore> store = store_;
    return store ? store->GetPrice(purchaseId->Get().value_or(std::string())) : 0;
}

// Runs on a press and again after a successful purchase. The price is read anew each time, because
// the one on the button dates from when the answer was added.
void GameViewAdapter::ProcessQuestion(std::uint64_t offer, const PurchaseId& purchaseId,
                                      const std::function<void()>& onComplete) {
    if (offer != offer_) return;  // an answer of an offer that is over
    if (PriceOf(purchaseId) < 1) {
        // Called through a copy: taking the answer may clear the list, and with it the button's
        // closure that onComplete refers to.
        if (std::function<void()> complete = onComplete) complete();
        return;
    }
    if (pending_) return;  // one purchase at a time: a second press starts nothing
    std::shared_ptr<IChoiceStore> store = store_;
    const std::uint64_t token = ++lastToken_;
    // Set before the store is called, so that a store replying from inside Purchase already finds
    // its token here.
    pending_ = Pending{token, purchaseId};
    std::weak_ptr<GameViewAdapter> weak = weak_from_this();
    store->Purchase(purchaseId->Get().value_or(std::string()), [weak, token, offer, purchaseId, onComplete](bool ok) {
        auto self = weak.lock();
        if (!self) return;
        // The token tells purchases apart. If purchase 1 was dropped by ClearQuestions and
        // purchase 2 is running, a late reply to 1 finds token 2 and leaves it alone.
        if (!self->pending_ || self->pending_->token != token) return;  // answered already, or the offer is over
        self->pending_.reset();
        // Success does not take the answer directly: the second pass completes it only if the
        // store now quotes less than 1. pending_ must be empty by then, or the check for a running
        // purchase would stop that pass. A failed purchase leaves the answer open to another
        // press.
        if (ok) self->ProcessQuestion(offer, purchaseId, onComplete);
    });
}

void GameViewAdapter::CloseModals() {
    GameUIView* view = view_.Get();
    if (IGameModalHost* modal = view != nullptr ? view->Modal() : nullptr) modal->CloseAll();
}

void GameViewAdapter::ShowPopup(const std::string& title, const std::string& text, std::function<void()> onClose) {
    GameUIView* view = view_.Get();
    if (IGameModalHost* modal = view != nullptr ? view->Modal() : nullptr) {
        modal->ShowMessage(title, text, std::move(onClose));
    }
}

void GameViewAdapter::ShowYesNoModal(const std::string& title, const std::string& text, std::function<void()> onYes,
                                     std::function<void()> onNo) {
    GameUIView* view = view_.Get();
    if (IGameModalHost* modal = view != nullptr ? view->Modal() : nullptr) {
        modal->ShowYesNoModal(title, text, std::move(onYes), std::move(onNo));
    }
}

std::int32_t GameViewAdapter::CameraDepth() {
    GameUIView* view = view_.Get();
    return view != nullptr ? view->CameraDepth() : 0;
}

void GameViewAdapter::RenderTo(Platform::RenderTexture& target) {
    // The engine keeps the target; the view only borrows it until the end of the frame.
    if (GameUIView* view = view_.Get())
        view->RenderToTexture(std::shared_ptr<Platform::RenderTexture>(std::shared_ptr<void>(), &target));
}

void GameViewAdapter::SetVisible(bool visible) {
    if (GameUIView* view = view_.Get()) view->SetVisible(visible);
}

}  // namespace Taleweave::Player::UI
