/*
 * Forwards the screens' modal and backlog requests to the components that show them. Each call
 * looks its component up again through the handle and uses the pointer only within that call, so a
 * component destroyed between two calls is noticed at the next one. The hosts keep no state
 * besides the handle: the callbacks are moved on to the component, and what is open is asked of
 * it. When the lookup gives null, a callback is dropped without being called, so a caller must not
 * count on an answer to continue.
 */
#include "app/ui/modal_hosts.h"

namespace Taleweave::App::UI {

// ---- MenuModalHost ----

void MenuModalHost::ShowMessage(std::optional<std::string> caption, std::string text, Player::UI::Action onOK) {
    // The component takes a plain string, so a missing caption and an empty one look the same to
    // it: nullopt with "Saved" arrives as "" and "Saved".
    if (auto* m = modals_.Get()) m->ShowMessage(caption.value_or(std::string()), text, std::move(onOK));
}

void MenuModalHost::ShowConfirm(std::optional<std::string> caption, std::string text,
                                std::function<void(bool)> onResult) {
    if (auto* m = modals_.Get()) m->ShowConfirm(caption.value_or(std::string()), text, std::move(onResult));
}

void MenuModalHost::ShowList(std::string message, std::vector<std::string> options, std::optional<std::string> selected,
                             std::function<void(std::optional<std::string>)> onResult) {
    // The component takes the preselected option last, after the callback, while this interface
    // has it before; keep the swap when changing either signature.
    if (auto* m = modals_.Get()) m->ShowList(message, std::move(options), std::move(onResult), std::move(selected));
}

void MenuModalHost::ShowNameInput(std::string message, std::string value, int maxLength, bool allowClose,
                                  std::function<void(std::optional<std::string>)> onResult) {
    if (auto* m = modals_.Get()) m->ShowNameInput(message, value, maxLength, allowClose, std::move(onResult));
}

void MenuModalHost::ShowLoginBonus(int32_t rubies, Player::UI::Action onOK) {
    if (auto* m = modals_.Get()) m->ShowLoginBonus(rubies, std::move(onOK));
}

void MenuModalHost::ShowEpisodeBonus(int32_t rubies, Player::UI::Action onOK) {
    if (auto* m = modals_.Get()) m->ShowEpisodeBonus(rubies, std::move(onOK));
}

void MenuModalHost::ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> onResult) {
    // Unlike the captions above, the optional is passed on whole, so the component can still tell
    // no message from an empty one.
    if (auto* m = modals_.Get()) m->ShowNotEnoughRuby(message, std::move(onResult));
}

void MenuModalHost::ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> onResult) {
    if (auto* m = modals_.Get()) m->ShowNotEnoughTicket(message, std::move(onResult));
}

void MenuModalHost::ShowReview(std::function<void(int32_t)> onOK) {
    if (auto* m = modals_.Get()) m->ShowReview(std::move(onOK));
}

void MenuModalHost::ShowAd(std::shared_ptr<Platform::Texture> texture, std::function<void(bool)> onResult) {
    // The caller's share of the texture moves on with the call; with no component it is released
    // when this method returns.
    if (auto* m = modals_.Get()) m->ShowAd(std::move(texture), std::move(onResult));
}

bool MenuModalHost::HasOpenModals() const {
    const auto* m = modals_.Get();
    // A destroyed component counts as having nothing open; the null test must stay first, as it
    // guards the call after it.
    return m != nullptr && m->HasOpenModals();
}

void MenuModalHost::CloseTopmost() {
    if (auto* m = modals_.Get()) m->CloseTopmost();
}

void MenuModalHost::CloseAll() {
    if (auto* m = modals_.Get()) m->CloseAll();
}

// ---- LoadingModalHost ----

void LoadingModalHost::ShowMessage(std::optional<std::string> caption, std::string text, Player::UI::Action onOK) {
    if (auto* m = modals_.Get()) m->ShowMessage(caption.value_or(std::string()), text, std::move(onOK));
}

void LoadingModalHost::ShowList(std::string message, std::vector<std::string> options,
                                std::function<void(std::optional<std::string>)> onResult) {
    // No preselected option is passed here, unlike in the menu's list.
    if (auto* m = modals_.Get()) m->ShowList(message, std::move(options), std::move(onResult));
}

// ---- GameModalHost ----

void GameModalHost::CloseAll() {
    if (auto* m = modals_.Get()) m->CloseAll();
}

void GameModalHost::ShowMessage(const std::string& caption, const std::string& text, std::function<void()> onOK) {
    if (auto* m = modals_.Get()) m->ShowMessage(caption, text, std::move(onOK));
}

void GameModalHost::ShowYesNoModal(const std::string& caption, const std::string& text, std::function<void()> onYes,
                                   std::function<void()> onNo) {
    // The two answers are separate callbacks of one type, so swapping them would still compile and
    // turn yes into no.
    if (auto* m = modals_.Get()) m->ShowYesNoModal(caption, text, std::move(onYes), std::move(onNo));
}

void GameModalHost::ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                                   std::function<void()> onDramaList) {
    if (auto* m = modals_.Get()) {
        m->ShowChapterEnd(freeRestart, std::move(onRestart), std::move(onContinue), std::move(onDramaList));
    }
}

void GameModalHost::ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                                std::function<void()> onSelectSeason, std::function<void()> onDramaList) {
    if (auto* m = modals_.Get()) {
        // All four callbacks share one type, so the compiler cannot catch a wrong order: chapter,
        // episode, season, drama list.
        m->ShowGameEnd(std::move(onRestartChapter), std::move(onRestartEpisode), std::move(onSelectSeason),
                       std::move(onDramaList));
    }
}

// ---- BacklogScreen ----

void BacklogScreen::SetVisible(bool visible) {
    if (auto* b = backlog_.Get()) b->SetVisible(visible);
}

void BacklogScreen::SetText(const std::string& text) {
    if (auto* b = backlog_.Get()) b->SetText(text);
}

void BacklogScreen::SetOnClosed(std::function<void()> onClosed) {
    // Assigns the component's single callback field: a later call replaces the earlier handler,
    // and an empty function clears it.
    if (auto* b = backlog_.Get()) b->onClosed = std::move(onClosed);
}

}  // namespace Taleweave::App::UI
