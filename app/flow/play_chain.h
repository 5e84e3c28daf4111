#pragma once
// PlayChain: the app flow after the menu is wired, on the start chain's run token: the shop
// set up, the drama opened with its resource provider, the local save opened, the season chosen
// with its progress, the chapter's files downloaded, and the scene data and chapter handed to
// the story engine at the saved position, with the nickname asked for and the start's advert
// first. It also uploads the save.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/app_flow_services.h"
#include "app/flow/flow_run.h"
#include "app/flow/play/local_save_store.h"
#include "app/flow/play_controller.h"
#include "app/flow/server/opened_drama.h"
#include "app/flow/start_chain.h"

namespace Taleweave::Platform {
class Texture;
}  // namespace Taleweave::Platform

namespace Taleweave::App {

class PlayChain final : public StartChain::Next {
public:
    PlayChain(const AppFlowServices& services, FlowRun& run, StartChain& start, PlayController& controller);
    ~PlayChain();
    PlayChain(const PlayChain&) = delete;
    PlayChain& operator=(const PlayChain&) = delete;

    void LoginStarted() override { progressLoaded_ = false; }
    void AfterMenu(int run, const LoginResult& result) override { SetupShop(run, result); }
    // The reader's name for the save; the first one also lets a waiting chapter start.
    void OnNameEntered(const std::optional<std::string>& name) override;

    // Sends the save when it has a nickname, the chapter was prepared since the login, and its
    // position differs from the last upload; `finished` (when given) afterwards, also after the
    // OK of the error modal when `showNetworkError`.
    void UploadSave(std::function<void()> finished, bool showNetworkError);
    // Before the app goes to the background: a waiting local save is written, and the save is
    // uploaded without any error shown when the last upload is more than `uploadAfterSeconds`
    // old.
    void SaveForPause(int64_t uploadAfterSeconds);

    // The first chapter of the episode `episodeId` (any when none) that has `chapterId` (the
    // first when none or empty); null when none matches.
    static const DramaData::Chapter* FindChapter(const DramaData* drama, const std::optional<std::string>& episodeId,
                                                 const std::optional<std::string>& chapterId);
    // The key of an episode's backlog: "<language>/backlog" for the first episode,
    // "<language>/backlog<n>" for the n-th, 0 for one the drama lacks.
    static std::string BacklogKey(const std::string& language, const DramaData& drama, const std::string& episodeId);

    static constexpr std::string_view kEpisodeCountKey = "ep_count";
    static constexpr std::string_view kSceneModule = "Scene2D";

    LocalSaveStore* SaveStore() { return saveStore_.get(); }
    const std::shared_ptr<Player::Backlog>& CurrentBacklog() const { return backlog_; }
    const std::optional<Data::SaveData>& LastUploadedSave() const { return lastUploadedSave_; }
    bool GameStarted() const { return gameStarted_; }

private:
    void SetupShop(int run, const LoginResult& result);
    void OpenDrama(int run, const LoginResult& result);
    void OpenLocalSave(const std::string& userId, const std::string& language);
    void SetupSeasons(int run);
    void ShowSeasons(int run, const std::vector<std::shared_ptr<Platform::Texture>>& images);
    void LoadSaveData(int run);
    void SelectEpisode(int run, const std::string& episodeId);
    void OnSeasonChosen(int run, const std::string& episodeId);
    void TakeServerSave(Data::SaveData save);
    void PlayFromSave(int run);
    const DramaData::Chapter* ResolveChapter();
    void LoadResources(int run, std::vector<std::string> assets, std::function<void()> finished);
    void PlayChapter(int run);
    void PreparePlay(int run);
    void UpdatePlayerName(const std::string& name);
    void SetupNickname(int run);
    void PrePlay(int run);
    void LoadGame(int run);

    const AppFlowServices& services_;
    FlowRun& run_;
    StartChain& start_;
    PlayController& controller_;
    OpenedDrama opened_;
    std::unique_ptr<LocalSaveStore> saveStore_;
    std::shared_ptr<Player::Backlog> backlog_;
    std::optional<Data::SaveData> lastUploadedSave_;
    std::optional<int64_t> lastUploadTime_;  // UTC seconds
    bool gameStarted_ = false;
    bool progressLoaded_ = false;
    // The pre-play step waits for the name input of this run.
    std::optional<int> namePendingRun_;
};

}  // namespace Taleweave::App
