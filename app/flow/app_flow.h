#pragma once
// AppFlow: the app's flow over one run of the process. It brings the app from the blank
// loading screen to a running chapter through the start chain (settings, language, texts,
// login, menu) and the play chain after it (shop, drama, local save, season, download,
// chapter), both on one run token: a language change runs the chains again on the same
// objects, and callbacks of the older run are dropped. It hears every frame and the app's
// pauses. A failed step shows the error modal whose OK runs that step again; maintenance and
// forced-update answers stop the chain under blocking modals.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/flow/app_flow_services.h"
#include "app/flow/flow_run.h"
#include "app/flow/play/local_save_store.h"
#include "app/flow/play_chain.h"
#include "app/flow/play_controller.h"
#include "app/flow/start_chain.h"
#include "app/flow/user_settings.h"
#include "platform/core/handle.h"

namespace Taleweave::App {

class FlowHooks;

class AppFlow {
public:
    // Throws std::invalid_argument naming the members `services` leaves unset
    // (AppFlowServices::Missing).
    explicit AppFlow(AppFlowServices services);
    ~AppFlow();
    AppFlow(const AppFlow&) = delete;
    AppFlow& operator=(const AppFlow&) = delete;

    void StartSequence();

    // A table key is shown translated (and logged); any other text is logged and the reader
    // sees the default network error text. OK runs `retry` once.
    void ShowError(const std::string& error, std::function<void()> retry) { start_.ShowError(error, std::move(retry)); }
    void OnMaintenance(const MaintenanceInfo& info) { start_.OnMaintenance(info); }
    void OnForceUpdate() { start_.OnForceUpdate(); }
    void ApplyStatus(const UserStatus& status, std::function<void()> done) {
        start_.ApplyStatus(status, std::move(done));
    }
    // Restarts the free-ticket timer for the status: it moves the tickets notice to the refill
    // time and claims the refill when the time stamp is reached (never sooner than
    // TicketRefillTimer::kShortestRepeatSeconds after the previous claim).
    void UpdateRefillTimers(const UserStatus& status) { start_.UpdateRefillTimers(status); }
    bool RefillTimerRunning() const { return start_.RefillTimerRunning(); }

    // The app going to the background (true) or back. Before the local save is open only the
    // crash note "suspend" changes. Going: a waiting local save is written, and the save is
    // uploaded without any error shown when the last upload is more than five minutes old.
    // Back: a fresh user status moves the refill timer, and once a chapter has started the
    // "back" house ad shows over the running story (paused until it closes).
    void OnPause(bool paused);
    static constexpr int64_t kPauseUploadSeconds = 5 * 60;

    // Sends the save when it has a nickname, the chapter was prepared since the login, and its
    // position differs from the last upload; `finished` (when given) afterwards, also after the
    // OK of the error modal when `showNetworkError`.
    void UploadSave(std::function<void()> finished, bool showNetworkError) {
        play_.UploadSave(std::move(finished), showNetworkError);
    }

    // The first chapter of the episode `episodeId` (any when none) that has `chapterId` (the
    // first when none or empty); null when none matches.
    static const DramaData::Chapter* FindChapter(const DramaData* drama, const std::optional<std::string>& episodeId,
                                                 const std::optional<std::string>& chapterId) {
        return PlayChain::FindChapter(drama, episodeId, chapterId);
    }
    // The key of an episode's backlog: "<language>/backlog" for the first episode,
    // "<language>/backlog<n>" for the n-th, 0 for one the drama lacks.
    static std::string BacklogKey(const std::string& language, const DramaData& drama, const std::string& episodeId) {
        return PlayChain::BacklogKey(language, drama, episodeId);
    }

    static constexpr std::string_view kEpisodeCountKey = PlayChain::kEpisodeCountKey;
    static constexpr std::string_view kSceneModule = PlayChain::kSceneModule;

    LocalSaveStore* SaveStore() { return play_.SaveStore(); }
    PlayController& Controller() { return controller_; }
    const std::shared_ptr<Player::Backlog>& CurrentBacklog() const { return play_.CurrentBacklog(); }
    const std::optional<Data::SaveData>& LastUploadedSave() const { return play_.LastUploadedSave(); }
    bool GameStarted() const { return play_.GameStarted(); }

    LocalUserSettings& Settings() { return start_.Settings(); }
    const std::vector<std::string>& Languages() const { return start_.Languages(); }
    int Runs() const { return run_.Count(); }
    bool SettingsWritePending() const { return start_.SettingsWritePending(); }

private:
    void EnsureHooks();

    AppFlowServices services_;
    FlowRun run_;
    PlayController controller_;
    StartChain start_;
    PlayChain play_;
    Platform::Handle<FlowHooks> hooks_;
};

}  // namespace Taleweave::App
