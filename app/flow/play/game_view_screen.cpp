/*
 * Forwards the play's requests to a shared in-game adapter and carries the adapter's reports and
 * purchases back to the play's listener through a bridge object. The bridge is built anew for each
 * listener and handed to the adapter in two roles, as listener and as choice store. Without an
 * adapter the modal calls do nothing, and their callbacks are dropped without being run.
 */
#include "app/flow/play/game_view_screen.h"

#include <utility>

namespace Taleweave::App {

// The adapter's listener and store over the play's listener.
class GameViewScreen::Bridge final : public Player::UI::GameViewAdapter::IListener,
                                     public Player::UI::GameViewAdapter::IChoiceStore {
public:
    explicit Bridge(std::shared_ptr<IGameScreenListener> listener) : listener_(std::move(listener)) {}

    std::optional<std::string> GetBacklogText() override {
        return listener_ ? listener_->GetBacklogText() : std::nullopt;
    }
    void OnTextBoxVisible(bool visible) override {
        if (listener_) listener_->OnTextBoxVisible(visible);
    }
    void OnChoicesVisible(bool visible) override {
        if (listener_) listener_->OnChoicesVisible(visible);
    }
    void OnBacklogVisible(bool visible) override {
        if (listener_) listener_->OnBacklogVisible(visible);
    }
    std::int32_t GetPrice(const std::string& purchaseId) override {
        return listener_ ? listener_->GetChoiceCost(purchaseId) : 0;
    }
    void Purchase(const std::string& purchaseId, std::function<void(bool)> onDone) override {
        if (!listener_) {
            // The purchase is answered as failed even when nobody can handle it, so a caller
            // waiting for the result is not left hanging.
            if (onDone) onDone(false);
            return;
        }
        listener_->BuyChoice(purchaseId, std::move(onDone));
    }

private:
    std::shared_ptr<IGameScreenListener> listener_;
};

GameViewScreen::GameViewScreen(std::shared_ptr<Player::UI::GameViewAdapter> adapter) : adapter_(std::move(adapter)) {}

// The adapter is shared and can outlive this screen, so both of its links to the bridge are cut
// here; otherwise it could go on reporting to the listener of a play that is gone.
GameViewScreen::~GameViewScreen() {
    if (adapter_) {
        adapter_->SetListener(nullptr);
        adapter_->SetStore(nullptr);
    }
}

void GameViewScreen::SetListener(std::shared_ptr<IGameScreenListener> listener) {
    // A null listener gives a null bridge, not a bridge around nothing, so Bind then detaches the
    // adapter from both roles.
    bridge_ = listener ? std::make_shared<Bridge>(std::move(listener)) : nullptr;
    Bind();
}

void GameViewScreen::Bind() {
    if (!adapter_) return;
    adapter_->SetListener(bridge_);
    adapter_->SetStore(bridge_);
}

void GameViewScreen::ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                                    std::function<void()> onDramaList) {
    if (adapter_)
        adapter_->ShowChapterEndModal(freeRestart, std::move(onRestart), std::move(onContinue), std::move(onDramaList));
}

void GameViewScreen::ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                                 std::function<void()> onSelectSeason, std::function<void()> onDramaList) {
    if (adapter_) {
        adapter_->ShowGameEndModal(std::move(onRestartChapter), std::move(onRestartEpisode), std::move(onSelectSeason),
                                   std::move(onDramaList));
    }
}

void GameViewScreen::CloseModal() {
    if (adapter_) adapter_->HideModals();
}

// The adapter's own setting wins whenever there is one, even if it was changed elsewhere; the
// stored flag answers only for a screen without an adapter.
bool GameViewScreen::IsJapaneseText() const { return adapter_ ? adapter_->JapaneseWrap() : japanese_; }

void GameViewScreen::SetJapaneseText(bool japanese) {
    japanese_ = japanese;
    if (adapter_) adapter_->SetJapaneseWrap(japanese);
}

}  // namespace Taleweave::App
