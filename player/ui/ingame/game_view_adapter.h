#pragma once
// GameViewAdapter: the story module's view (Content::IView) on the game's in-game screen,
// GameUIView. It forwards texts, the ready mark, auto mode, answers and popups to the screen's
// panels, renders the screen like a story module (Engine::IRenderable), opens the backlog when
// the reader asks for it, and settles premium answers through the app's store before they run.
//
// Premium answers: every answer is offered with the price the store gives for its purchase
// id; a press on an answer that still costs something starts a purchase, and a success runs
// the press again (the price then being 0, the answer is taken). While a purchase is pending
// no press starts another one. An answer is only taken from a success while the offer it was
// made for is still on the screen: once the answers were cleared (a jump, a reset or a new
// batch of commands clears them) a late success is dropped.
//
// Created once the game screen exists, by Create, which installs it as the story module's
// view. Main thread only; the store may answer later, on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/protected_value.h"
#include "player/engine/engine.h"
#include "player/engine/modules/content/content.h"
#include "player/ui/ingame/game_ui_view.h"

namespace Taleweave::Player::UI {

class GameViewAdapter final : public Content::IView,
                              public Engine::IRenderable,
                              public std::enable_shared_from_this<GameViewAdapter> {
public:
    // The app flow's side: the backlog text and which panels are shown.
    class IListener {
    public:
        virtual ~IListener() = default;
        // The text for the backlog screen; none opens nothing.
        virtual std::optional<std::string> GetBacklogText() = 0;
        virtual void OnTextBoxVisible(bool visible) = 0;
        virtual void OnChoicesVisible(bool visible) = 0;
        virtual void OnBacklogVisible(bool visible) = 0;
    };

    // The app's store of premium answers.
    class IChoiceStore {
    public:
        virtual ~IChoiceStore() = default;
        // What the answer still costs in the premium currency: 0 when it is free, not sold or
        // already bought.
        virtual std::int32_t GetPrice(const std::string& purchaseId) = 0;
        // Buys the answer; onDone exactly once, with true when the purchase succeeded and
        // false when it failed or was refused (possibly before Purchase returns).
        virtual void Purchase(const std::string& purchaseId, std::function<void(bool succeeded)> onDone) = 0;
    };

    // An adapter of GameUIView::Instance(), installed as the story module's view (which hides
    // the text box and the ready mark). None when no screen exists.
    static std::shared_ptr<GameViewAdapter> Create();
    ~GameViewAdapter() override;

    void SetListener(std::shared_ptr<IListener> listener) { listener_ = std::move(listener); }
    // Without a store every answer is free.
    void SetStore(std::shared_ptr<IChoiceStore> store) { store_ = std::move(store); }

    GameTextUI* TextBox() const;
    bool JapaneseWrap() const;
    void SetJapaneseWrap(bool japanese);
    void ShowChapterEndModal(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                             std::function<void()> onDramaList);
    void ShowGameEndModal(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                          std::function<void()> onSelectSeason, std::function<void()> onDramaList);
    void HideModals() { CloseModals(); }
    // The screen's backlog callback.
    void OnBacklogVisible(bool visible);
    // Whether a purchase started from the answers on offer is still unanswered.
    bool PurchasePending() const { return pending_.has_value(); }

    // Content::IView
    void SetTextBoxVisible(bool visible) override;
    void ShowText(const std::string& speaker, const std::string& text) override;
    void SetTextBoxOpacity(float opacity) override;
    void CompleteText() override;
    bool IsTextComplete() override;
    void SetAutoIndicator(bool on) override;
    void SetReadyIndicator(bool ready) override;
    void ClearQuestions() override;
    void AddQuestion(const std::string& text, const std::string& purchaseID, std::function<void()> onChoice) override;
    void CloseModals() override;
    void ShowPopup(const std::string& title, const std::string& text, std::function<void()> onClose) override;
    void ShowYesNoModal(const std::string& title, const std::string& text, std::function<void()> onYes,
                        std::function<void()> onNo) override;

    // Engine::IRenderable. The target must live until the end of the frame.
    std::int32_t CameraDepth() override;
    void RenderTo(Platform::RenderTexture& target) override;
    void SetVisible(bool visible) override;

private:
    explicit GameViewAdapter(GameUIView& view);
    // An answer's purchase id is kept in a protected holder from the moment it is offered.
    using PurchaseId = std::shared_ptr<const Common::ProtectedString>;
    std::int32_t PriceOf(const PurchaseId& purchaseId) const;
    // One press of an answer of the offer `offer`.
    void ProcessQuestion(std::uint64_t offer, const PurchaseId& purchaseId, const std::function<void()>& onComplete);

    struct Pending {
        std::uint64_t token;
        PurchaseId purchaseId;
    };

    Platform::Handle<GameUIView> view_;
    std::shared_ptr<IListener> listener_;
    std::shared_ptr<IChoiceStore> store_;
    std::uint64_t offer_ = 1;  // raised each time the answers are cleared
    std::uint64_t lastToken_ = 0;
    std::optional<Pending> pending_;
};

}  // namespace Taleweave::Player::UI
