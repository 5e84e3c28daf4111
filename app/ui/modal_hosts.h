#pragma once
// The hosts the screens call, bound onto the modal stacks of the app's modal layer:
//   MenuModalHost     IMenuModalHost (the menu's modals) over MenuModalUI
//   LoadingModalHost  ILoadingModalHost (the loading layer's modals) over LoadingModalUI
//   GameModalHost     IGameModalHost (the in-game modals) over GameModalUI
//   BacklogScreen     IBacklogScreen (the in-game backlog) over BacklogUI
// Each holds a handle to its component: once the component is destroyed the calls do
// nothing (an answer that can no longer come is not given either). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "player/ui/ingame/game_ui_view.h"
#include "player/ui/menus/menu_types.h"
#include "player/ui/modals/backlog_ui.h"
#include "player/ui/modals/game_modal_ui.h"
#include "player/ui/modals/menu_modal_ui.h"

namespace Taleweave::App::UI {

class MenuModalHost final : public Player::UI::IMenuModalHost {
public:
    explicit MenuModalHost(Player::UI::MenuModalUI& modals) : modals_(&modals) {}

    void ShowMessage(std::optional<std::string> caption, std::string text, Player::UI::Action onOK) override;
    void ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> onResult) override;
    void ShowList(std::string message, std::vector<std::string> options, std::optional<std::string> selected,
                  std::function<void(std::optional<std::string>)> onResult) override;
    void ShowNameInput(std::string message, std::string value, int maxLength, bool allowClose,
                       std::function<void(std::optional<std::string>)> onResult) override;
    void ShowLoginBonus(int32_t rubies, Player::UI::Action onOK) override;
    void ShowEpisodeBonus(int32_t rubies, Player::UI::Action onOK) override;
    void ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> onResult) override;
    void ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> onResult) override;
    void ShowReview(std::function<void(int32_t)> onOK) override;
    void ShowAd(std::shared_ptr<Platform::Texture> texture, std::function<void(bool)> onResult) override;
    bool HasOpenModals() const override;
    void CloseTopmost() override;
    void CloseAll() override;

private:
    Platform::Handle<Player::UI::MenuModalUI> modals_;
};

class LoadingModalHost final : public Player::UI::ILoadingModalHost {
public:
    explicit LoadingModalHost(Player::UI::LoadingModalUI& modals) : modals_(&modals) {}

    void ShowMessage(std::optional<std::string> caption, std::string text, Player::UI::Action onOK) override;
    void ShowList(std::string message, std::vector<std::string> options,
                  std::function<void(std::optional<std::string>)> onResult) override;

private:
    Platform::Handle<Player::UI::LoadingModalUI> modals_;
};

class GameModalHost final : public Player::UI::IGameModalHost {
public:
    explicit GameModalHost(Player::UI::GameModalUI& modals) : modals_(&modals) {}

    void CloseAll() override;
    void ShowMessage(const std::string& caption, const std::string& text, std::function<void()> onOK) override;
    void ShowYesNoModal(const std::string& caption, const std::string& text, std::function<void()> onYes,
                        std::function<void()> onNo) override;
    void ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                        std::function<void()> onDramaList) override;
    void ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                     std::function<void()> onSelectSeason, std::function<void()> onDramaList) override;

private:
    Platform::Handle<Player::UI::GameModalUI> modals_;
};

class BacklogScreen final : public Player::UI::IBacklogScreen {
public:
    explicit BacklogScreen(Player::UI::BacklogUI& backlog) : backlog_(&backlog) {}

    void SetVisible(bool visible) override;
    void SetText(const std::string& text) override;
    void SetOnClosed(std::function<void()> onClosed) override;

private:
    Platform::Handle<Player::UI::BacklogUI> backlog_;
};

}  // namespace Taleweave::App::UI
