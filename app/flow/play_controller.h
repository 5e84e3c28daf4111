#pragma once
// PlayController: joins a running episode to the save, the server, the backlog and the game
// screens. It keeps the reader's position in the local save on every tap and choice (and has
// the save uploaded after a choice), prices and sells premium choices, reports a chapter's end
// to the server with its bonus and end screen and runs that screen's actions, and decides when
// the menu buttons and the currency counters show.
//
// Premium choices are refused while the episode's products are unknown (the list is asked for
// again), and a product priced in tickets is priced and checked as one priced in rubies.
//
// One per app run; Init starts a new episode context each time a chapter starts playing, and
// the previous context's callbacks then do nothing. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/flow_ui.h"
#include "app/flow/play/local_save_store.h"
#include "app/flow/play/play_services.h"
#include "platform/core/log.h"
#include "player/engine/modules/backlog/backlog.h"
#include "player/engine/modules/content/content.h"

namespace Taleweave::App {

class PlayController {
public:
    using ShowNetworkError = std::function<void(std::string message, std::function<void()> retry)>;

    static constexpr std::string_view kJapanese = "日本語";

    struct Services {
        ILoadingUI& loading;
        ILanguageTable& texts;
        Platform::Logger& log;
        IGameScreen* screen = nullptr;       // none: no game screen
        IProductServer* products = nullptr;  // none: premium choices stay refused
        IPlayAnalytics* analytics = nullptr;
    };

    explicit PlayController(Services services);
    ~PlayController();
    PlayController(const PlayController&) = delete;
    PlayController& operator=(const PlayController&) = delete;

    // A new episode context; installs the story and screen listeners and the menu's restart.
    void Init(std::shared_ptr<const DramaData> drama, std::function<void()> uploadSave,
              std::function<void()> playFromSave, IProgressServer& client, IMenuPresenter& ui, LocalSaveStore& save,
              std::shared_ptr<Player::Backlog> backlog, std::function<void(const UserStatus&)> updateUserStatus,
              ShowNetworkError showNetworkError);

    void ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                        std::function<void()> onDramaList);
    void ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                     std::function<void()> onSelectSeason, std::function<void()> onDramaList);
    bool IsJapaneseText() const;
    void SetLanguage(const std::string& language);
    // The main menu's restart of the whole episode, after the reader confirmed it there.
    void RestartGame();

    bool ProductsKnown() const;

    // 1-based episode and chapter number of a chapter id in the drama; 0 and 0 when absent.
    static int32_t LegacyEpisodeId(const DramaData& drama, const std::string& chapterId);
    static int32_t LegacyChapterId(const DramaData& drama, const std::string& chapterId);

private:
    struct Episode;
    class Callbacks;

    void UpdateHomeButtonVisible(Episode& e);
    void RequestProducts(const std::shared_ptr<Episode>& e);
    const ChoiceProduct* FindProduct(Episode& e, const std::string& purchaseId) const;
    void OnInput(Episode& e, const std::string& nextCommandId);
    bool OnChoice(const std::shared_ptr<Episode>& e, const std::string& commandId, const std::string& nextCommandId,
                  const std::string& purchaseId);
    int32_t GetChoiceCost(Episode& e, const std::string& purchaseId);
    void BuyChoice(const std::shared_ptr<Episode>& e, const std::string& purchaseId, std::function<void(bool)> onDone);
    void OnChapterEnd(const std::shared_ptr<Episode>& e, const std::string& commandId);
    void ProcessEndChapter(const std::shared_ptr<Episode>& e);
    void ShowEndMenu(const std::shared_ptr<Episode>& e);
    void ShowChapterEndMenu(const std::shared_ptr<Episode>& e);
    void ShowEpisodeEndMenu(const std::shared_ptr<Episode>& e, bool withSeasons);
    using Request =
        std::function<void(const Data::SaveData&, IProgressServer::ChapterSuccess, IProgressServer::Failure)>;
    void Process(const std::shared_ptr<Episode>& e, int32_t tickets, std::optional<std::string> titleKey,
                 std::optional<std::string> messageKey, Request request);
    void ConfirmedProcess(const std::shared_ptr<Episode>& e, Request request);
    // Asks the server for a new position and plays from it.
    void Move(const std::shared_ptr<Episode>& e, const Request& request);
    void ApplyNewSave(Episode& e, Data::SaveData save);
    void RestartGame(const std::shared_ptr<Episode>& e);
    void OnJumpToChapter(const std::shared_ptr<Episode>& e, const std::string& chapterId);
    void RecordMetric(const std::string& key, std::vector<std::string> values);

    Services services_;
    std::shared_ptr<Episode> episode_;
    std::shared_ptr<Callbacks> callbacks_;
    bool japanese_ = false;
};

}  // namespace Taleweave::App
