#pragma once
// GameViewScreen: the play's game screen on the in-game screen's adapter. The play's listener
// answers the adapter's backlog and visibility reports and its premium-choice store.

#include <memory>

#include "app/flow/play/play_services.h"
#include "player/ui/ingame/game_view_adapter.h"

namespace Taleweave::App {

class GameViewScreen final : public IGameScreen {
public:
    // `adapter` may be none: no screen.
    explicit GameViewScreen(std::shared_ptr<Player::UI::GameViewAdapter> adapter = nullptr);
    ~GameViewScreen() override;

    void SetListener(std::shared_ptr<IGameScreenListener> listener) override;
    void ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                        std::function<void()> onDramaList) override;
    void ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                     std::function<void()> onSelectSeason, std::function<void()> onDramaList) override;
    void CloseModal() override;
    bool IsJapaneseText() const override;
    void SetJapaneseText(bool japanese) override;

private:
    class Bridge;
    void Bind();

    std::shared_ptr<Player::UI::GameViewAdapter> adapter_;
    std::shared_ptr<Bridge> bridge_;
    bool japanese_ = false;
};

}  // namespace Taleweave::App
