/*
 * Turns what the story engine and the game screen report during an episode into writes to the
 * local save, purchases, end menus and position changes on the progress server. Init builds a
 * shared Episode context and registers a Callbacks listener for it with both the engine and the
 * screen. The listener and the pending server answers hold the context weakly, so what arrives
 * late for a replaced episode no longer touches its state. Position changes share one path: Move
 * sends the current save, ApplyNewSave stores the one that comes back, and playFromSave starts the
 * story there. RestartGame does nothing until Init has run.
 */
#include "app/flow/play_controller.h"

#include <utility>

#include "player/engine/engine.h"

namespace Taleweave::App {

namespace {

constexpr std::string_view kNotEnoughRuby = "NOT_ENOUGH_RUBY_TO_CHOICE";

// One price of 1 or more is enough. A product with both prices at 0 counts as free, so OnChoice
// lets it pass without ownership.
bool Priced(const ChoiceProduct& p) { return p.RubyPrice() >= 1 || p.TicketPrice() >= 1; }
bool Owned(const ChoiceProduct& p) { return p.OwnedCount() >= 1; }

// The 0-based position of a chapter id: the first match, or (-1, -1).
std::pair<int32_t, int32_t> ChapterPosition(const DramaData& drama, const std::string& chapterId) {
    for (size_t i = 0; i < drama.episodes.size(); ++i) {
        const auto& chapters = drama.episodes[i].chapters;
        for (size_t j = 0; j < chapters.size(); ++j) {
            // The second index counts within its own episode, not over the drama: the second
            // chapter of the third episode gives (2, 1).
            if (chapters[j].id == chapterId) return {static_cast<int32_t>(i), static_cast<int32_t>(j)};
        }
    }
    return {-1, -1};
}

// Whether the save stands at the last chapter of its episode; an episode the drama lacks
// counts as ended.
bool IsLastChapter(const DramaData& drama, const Data::SaveData& save) {
    for (const auto& episode : drama.episodes) {
        if (episode.id != save.episodeId) continue;
        // The first episode with the save's id decides. An episode without chapters has no last
        // chapter, so the answer for it is false.
        return !episode.chapters.empty() && episode.chapters.back().id == save.chapterId;
    }
    return true;
}

// False for a drama without episodes, in which case the end menu still offers the season choice.
bool IsLastEpisode(const DramaData& drama, const Data::SaveData& save) {
    return !drama.episodes.empty() && drama.episodes.back().id == save.episodeId;
}

// Back to the first chapter of the save's episode, reported as a chapter change without a status.
std::function<void(const Data::SaveData&, IProgressServer::ChapterSuccess, IProgressServer::Failure)>
RestartEpisodeRequest(IProgressServer* client) {
    // ResetGameProgress answers with a save alone. The wrapper gives it the same shape as
    // RestartChapter and NextChapter, so that Move can run any of them; the missing status leaves
    // the user's status as it was.
    return [client](const Data::SaveData& save, IProgressServer::ChapterSuccess ok, IProgressServer::Failure fail) {
        client->ResetGameProgress(
            save, [ok = std::move(ok)](Data::SaveData reset) { ok(std::move(reset), std::nullopt); }, std::move(fail));
    };
}

// Looks at the first chapter of each episode, not just the save's. ShowChapterEndMenu uses it to
// decide whether a restart costs a ticket.
bool IsFirstChapterOfAnEpisode(const DramaData& drama, const std::string& chapterId) {
    for (const auto& episode : drama.episodes) {
        if (!episode.chapters.empty() && episode.chapters.front().id == chapterId) return true;
    }
    return false;
}

}  // namespace

// The state of one Init call. The controller holds the lasting reference in episode_, and
// asynchronous callbacks hold weak ones, so replacing episode_ is what cuts off old answers. A new
// callback that captures a shared pointer instead would keep an old episode alive and let it act
// on the new one's save.
struct PlayController::Episode {
    std::shared_ptr<const DramaData> drama;
    std::function<void()> uploadSave;
    std::function<void()> playFromSave;
    // Not owned. Init fills client, ui and save from references, and the code uses client and ui
    // without a null check, so these objects must outlive the context.
    IProgressServer* client = nullptr;
    IMenuPresenter* ui = nullptr;
    LocalSaveStore* save = nullptr;
    std::shared_ptr<Player::Backlog> backlog;
    std::function<void(const UserStatus&)> updateUserStatus;
    ShowNetworkError showNetworkError;
    // No value means the list has not arrived; an empty list means it has arrived with nothing in
    // it. OnChoice refuses a premium choice only for the first reason or for a priced product not
    // yet owned.
    std::optional<IProductServer::Products> localProducts;
    // True while a request is under way, to keep a second one from starting. Both the answer and
    // the failure reset it, so a later choice can ask again after a failure.
    bool productsRequested = false;
    bool textboxVisible = false;
    bool choicesVisible = false;
    bool chapterEndVisible = false;
    bool backlogVisible = false;
    // The story is held where a jump was refused (a loop that takes no time, a jump to nowhere):
    // what is on the screen may offer no way on, so the menu's buttons show for the reader to
    // leave by.
    bool storyHeld = false;

    // Returns a copy, so the save handed to a request does not change if the store moves on
    // meanwhile. Without a store or a save it is a default SaveData.
    Data::SaveData CurrentSave() const {
        const Data::SaveData* current = save ? save->GetSave() : nullptr;
        return current ? *current : Data::SaveData{};
    }
    // Captures the backlog's shared pointer rather than the Episode, so the function can still run
    // after the episode has been replaced.
    std::function<void()> Persist() const {
        return [backlog = backlog] {
            if (backlog) backlog->Save();
        };
    }
    void UpdateStatus(const std::optional<UserStatus>& status) const {
        if (status && updateUserStatus) updateUserStatus(*status);
    }
    void NetworkError(std::string message, std::function<void()> retry) const {
        if (showNetworkError) showNetworkError(std::move(message), std::move(retry));
    }
};

// The listener of one episode, for the story module and for the game screen.
class PlayController::Callbacks final : public Player::Content::IStoryListener, public IGameScreenListener {
public:
    Callbacks(PlayController* owner, std::weak_ptr<Episode> episode) : owner_(owner), episode_(std::move(episode)) {}
    // Cuts the listener off from the controller. The engine or the screen may still hold a shared
    // pointer to it, and from here on its calls find no live episode and do nothing or return
    // their fallback value.
    void Detach() { owner_ = nullptr; }

    // Content::IStoryListener
    void OnInput(const std::string& nextCommandId) override {
        if (auto e = Live()) owner_->OnInput(*e, nextCommandId);
    }
    bool OnChoice(const std::string& commandId, const std::string& nextCommandId,
                  const std::string& purchaseId) override {
        auto e = Live();
        return e && owner_->OnChoice(e, commandId, nextCommandId, purchaseId);
    }
    void OnChapterEnd(const std::string& commandId) override {
        if (auto e = Live()) owner_->OnChapterEnd(e, commandId);
    }
    void OnJumpToChapter(const std::string&, const std::string& nextChapterId) override {
        if (auto e = Live()) owner_->OnJumpToChapter(e, nextChapterId);
    }
    void OnStoryHeld() override {
        if (auto e = Live()) {
            e->storyHeld = true;
            owner_->UpdateHomeButtonVisible(*e);
        }
    }
    // Nothing to do here: the end of an episode is recognised after OnChapterEnd, when ShowEndMenu
    // finds the save at the last chapter.
    void OnEpisodeEnd(const std::string&) override {}
    void OnPause(bool paused) override {
        if (auto e = Live()) e->ui->ShowMenuLayer(!paused);
    }

    // IGameScreenListener
    std::optional<std::string> GetBacklogText() override {
        auto e = Live();
        if (!e || !e->backlog) return std::nullopt;
        return e->backlog->GetText();
    }
    void OnTextBoxVisible(bool visible) override {
        if (auto e = Live()) {
            e->textboxVisible = visible;
            owner_->UpdateHomeButtonVisible(*e);
        }
    }
    void OnChoicesVisible(bool visible) override {
        if (auto e = Live()) {
            e->choicesVisible = visible;
            owner_->UpdateHomeButtonVisible(*e);
        }
    }
    // The flag is set before the engine is paused or resumed, and the menu buttons stay hidden
    // while the backlog is open, whatever else is on the screen.
    void OnBacklogVisible(bool visible) override {
        if (auto e = Live()) {
            e->backlogVisible = visible;
            owner_->UpdateHomeButtonVisible(*e);
            Player::Engine::SetPaused(visible);
        }
    }
    int32_t GetChoiceCost(const std::string& purchaseId) override {
        auto e = Live();
        return e ? owner_->GetChoiceCost(*e, purchaseId) : 0;
    }
    void BuyChoice(const std::string& purchaseId, std::function<void(bool)> onDone) override {
        auto e = Live();
        // The caller gets its answer even when the episode is gone, so the screen is not left
        // waiting for a purchase that was not started.
        if (!e) {
            if (onDone) onDone(false);
            return;
        }
        owner_->BuyChoice(e, purchaseId, std::move(onDone));
    }

private:
    // Needs both an attached owner and a living episode. The shared pointer returned keeps the
    // episode alive for the whole callback, even if the call ends in a new Init that replaces
    // episode_.
    std::shared_ptr<Episode> Live() const { return owner_ ? episode_.lock() : nullptr; }

    PlayController* owner_;
    std::weak_ptr<Episode> episode_;
};

PlayController::PlayController(Services services) : services_(services) {}

PlayController::~PlayController() {
    if (callbacks_) {
        callbacks_->Detach();
        // The engine has one listener for the whole program. It is cleared only while it is still
        // this controller's, so that one registered later by someone else stays in place.
        if (Player::Content::Listener() == callbacks_) Player::Content::SetListener(nullptr);
        if (services_.screen) services_.screen->SetListener(nullptr);
    }
}

bool PlayController::ProductsKnown() const { return episode_ && episode_->localProducts.has_value(); }

void PlayController::Init(std::shared_ptr<const DramaData> drama, std::function<void()> uploadSave,
                          std::function<void()> playFromSave, IProgressServer& client, IMenuPresenter& ui,
                          LocalSaveStore& save, std::shared_ptr<Player::Backlog> backlog,
                          std::function<void(const UserStatus&)> updateUserStatus, ShowNetworkError showNetworkError) {
    auto e = std::make_shared<Episode>();
    // A null drama becomes an empty one, so later code can dereference it freely. With no
    // episodes, a save counts as standing at a last chapter.
    e->drama = drama ? std::move(drama) : std::make_shared<const DramaData>();
    e->uploadSave = std::move(uploadSave);
    e->playFromSave = std::move(playFromSave);
    e->client = &client;
    e->ui = &ui;
    e->save = &save;
    e->backlog = std::move(backlog);
    e->updateUserStatus = std::move(updateUserStatus);
    e->showNetworkError = std::move(showNetworkError);
    // Drops the controller's reference to the former episode. Once no running call holds that one,
    // its weak pointers expire and answers still under way for it are ignored.
    episode_ = e;

    ui.ShowRubyCounter(false);
    ui.ShowTicketCounter(false);
    RequestProducts(e);
    UpdateHomeButtonVisible(*e);

    // The old listener is detached before the new one takes its place, because the pointer held
    // elsewhere may outlive this assignment and must not reach the controller with the old
    // episode.
    if (callbacks_) callbacks_->Detach();
    callbacks_ = std::make_shared<Callbacks>(this, e);
    Player::Content::SetListener(callbacks_);
    if (services_.screen) services_.screen->SetListener(callbacks_);
}

// Any one of the four flags shows the buttons, and an open backlog overrides them all. Code that
// changes one of these flags has to call this afterwards, since nothing else refreshes the
// buttons.
void PlayController::UpdateHomeButtonVisible(Episode& e) {
    e.ui->ShowMenuButtons((e.textboxVisible || e.choicesVisible || e.chapterEndVisible || e.storyHeld) &&
                          !e.backlogVisible);
}

void PlayController::RequestProducts(const std::shared_ptr<Episode>& e) {
    // A new Episode starts with the flag down, so each Init asks for the list again when there is
    // a product server.
    if (!services_.products || e->productsRequested) return;
    e->productsRequested = true;
    std::weak_ptr<Episode> weak = e;
    services_.products->GetLocalProducts(
        [weak](IProductServer::Products products) {
            if (auto live = weak.lock()) {
                live->productsRequested = false;
                live->localProducts = std::move(products);
            }
        },
        [this, weak](std::string message) {
            if (auto live = weak.lock()) {
                live->productsRequested = false;
                // The reader is shown nothing. The list stays unknown until a premium choice is
                // refused, which sends the request again.
                services_.log.Error(message);
            }
        });
}

// The pointer leads into localProducts and dies when a list answer or a purchase replaces that
// list. Use it within the current call and keep the purchase id, not the pointer, for anything
// asynchronous.
const ChoiceProduct* PlayController::FindProduct(Episode& e, const std::string& purchaseId) const {
    if (purchaseId.empty() || !e.localProducts) return nullptr;
    const Common::ProtectedString asked(purchaseId);
    for (const auto& product : *e.localProducts) {
        if (product.HasId(asked)) return &product;
    }
    return nullptr;
}

void PlayController::OnInput(Episode& e, const std::string& nextCommandId) {
    e.save->SetCommand(nextCommandId, true, e.Persist());
}

// Returns whether the story may go on. A product at 3 rubies with an owned count of 0 gives false
// and leaves the save alone; after BuyChoice has brought in a list with a count of 1, the same
// choice gives true and the position moves.
bool PlayController::OnChoice(const std::shared_ptr<Episode>& e, const std::string& commandId,
                              const std::string& nextCommandId, const std::string& purchaseId) {
    if (!purchaseId.empty()) {
        if (!e->localProducts) {
            // Nothing can be sold or checked before the list is in.
            services_.log.Warning("A premium choice was refused: the products are not known yet");
            RequestProducts(e);
            return false;
        }
        if (const ChoiceProduct* product = FindProduct(*e, purchaseId);
            product && Priced(*product) && !Owned(*product)) {
            return false;
        }
    }
    e->ui->ShowRubyCounter(false);
    // The position is stored before the upload is asked for, so that the upload can find the new
    // one in the store.
    e->save->SetCommand(nextCommandId, false, e->Persist());
    if (e->uploadSave) e->uploadSave();
    RecordMetric("choice", {commandId});
    return true;
}

// Returns the price and also switches the counters, which tell the reader the currency, as the
// number alone does not. Rubies win: 5 rubies and 2 tickets give 5 with the ruby counter, while 0
// rubies and 2 tickets give 2 with the ticket counter. An unknown or owned product costs 0 and
// leaves both counters as they are.
int32_t PlayController::GetChoiceCost(Episode& e, const std::string& purchaseId) {
    const ChoiceProduct* product = FindProduct(e, purchaseId);
    if (!product || Owned(*product)) return 0;
    const std::int32_t rubies = product->RubyPrice();
    const std::int32_t tickets = product->TicketPrice();
    if (rubies > 0) e.ui->ShowRubyCounter(true);
    const bool inTickets = rubies <= 0 && tickets > 0;
    e.ui->ShowTicketCounter(inTickets);
    return inTickets ? tickets : rubies;
}

void PlayController::BuyChoice(const std::shared_ptr<Episode>& e, const std::string& purchaseId,
                               std::function<void(bool)> onDone) {
    // Wrapped so that an empty onDone can be called too, and so that both the success and the
    // failure callback can hold a copy.
    auto done = [onDone = std::move(onDone)](bool bought) {
        if (onDone) onDone(bought);
    };
    const ChoiceProduct* product = FindProduct(*e, purchaseId);
    if (!product || Owned(*product) || !services_.products) {
        done(false);
        return;
    }
    // Checked before the server is asked. When it fails, the purchase ends with false and no
    // indicator has been shown.
    if (!e->ui->CheckRequiredAssets(product->RubyPrice(), product->TicketPrice(), 0, std::string(kNotEnoughRuby))) {
        done(false);
        return;
    }
    services_.loading.ShowIndicator(true);
    std::weak_ptr<Episode> weak = e;
    services_.products->RequestLocalPurchase(
        purchaseId, 1,
        [this, weak, done](IProductServer::Products products, UserStatus status) {
            // Hidden before the episode is looked up: the indicator belongs to the app, and would
            // stay on if the episode had been replaced during the purchase.
            services_.loading.ShowIndicator(false);
            auto live = weak.lock();
            if (!live) {
                done(false);
                return;
            }
            // The new list must be in place before done runs, because the caller may go straight
            // on to make the choice, and OnChoice then has to find the product owned.
            live->localProducts = std::move(products);
            live->UpdateStatus(status);
            done(true);
        },
        [this, weak, done](std::string message) {
            services_.loading.ShowIndicator(false);
            if (auto live = weak.lock()) live->NetworkError(std::move(message), nullptr);
            done(false);
        });
}

// The save must be moved to the end command before ProcessEndChapter, which sends the current
// save. The flag keeps the menu buttons available through the bonus and the end menu, until
// ConfirmedProcess lowers it.
void PlayController::OnChapterEnd(const std::shared_ptr<Episode>& e, const std::string& commandId) {
    e->chapterEndVisible = true;
    UpdateHomeButtonVisible(*e);
    e->save->SetCommand(commandId, false, e->Persist());
    ProcessEndChapter(e);
}

// Reports the chapter's end, shows the bonus, and opens the end menu from the bonus window's
// callback. It reads the save anew at each call, so a retry sends the position held at that time.
void PlayController::ProcessEndChapter(const std::shared_ptr<Episode>& e) {
    services_.loading.ShowIndicator(true);
    std::weak_ptr<Episode> weak = e;
    e->client->EndChapter(
        e->CurrentSave(),
        [this, weak](BonusInfo bonus, UserStatus status) {
            auto live = weak.lock();
            if (!live) return;
            services_.loading.ShowIndicator(false);
            live->ui->ShowRubyCounter(bonus.loginBonusRubies > 0);
            live->ui->ShowTicketCounter(true);
            live->UpdateStatus(status);
            live->ui->ShowEpisodeBonus(bonus.loginBonusTickets, bonus.loginBonusRubies, [this, weak] {
                if (auto again = weak.lock()) ShowEndMenu(again);
            });
        },
        [this, weak](std::string message) {
            auto live = weak.lock();
            if (!live) return;
            live->NetworkError(std::move(message), [this, weak] {
                if (auto again = weak.lock()) ProcessEndChapter(again);
            });
        });
}

// With two episodes, the last chapter of the first gives the episode menu with the season choice,
// the last chapter of the second gives it without, and an earlier chapter gives the chapter menu.
// Analytics receives positions counted from 1, not the drama's own ids.
void PlayController::ShowEndMenu(const std::shared_ptr<Episode>& e) {
    const Data::SaveData save = e->CurrentSave();
    const DramaData& drama = *e->drama;
    if (IsLastChapter(drama, save)) {
        e->ui->ShowReview(nullptr);
        ShowEpisodeEndMenu(e, !IsLastEpisode(drama, save));
        if (services_.analytics)
            services_.analytics->SendEpisodeCompleted(std::to_string(LegacyEpisodeId(drama, save.chapterId)));
    } else {
        ShowChapterEndMenu(e);
        if (services_.analytics)
            services_.analytics->SendChapterCompleted(std::to_string(LegacyChapterId(drama, save.chapterId)));
    }
}

void PlayController::ShowChapterEndMenu(const std::shared_ptr<Episode>& e) {
    // The same value goes to the screen and into the ticket count, so the offer shown and the
    // check made agree. An episode with a single chapter gets the episode menu instead, where a
    // restart needs 1 ticket.
    const bool free = IsFirstChapterOfAnEpisode(*e->drama, e->CurrentSave().chapterId);
    IProgressServer* client = e->client;
    Request restart = [client](const Data::SaveData& save, IProgressServer::ChapterSuccess ok,
                               IProgressServer::Failure fail) {
        client->RestartChapter(save, std::move(ok), std::move(fail));
    };
    Request next = [client](const Data::SaveData& save, IProgressServer::ChapterSuccess ok,
                            IProgressServer::Failure fail) {
        client->NextChapter(save, std::move(ok), std::move(fail));
    };
    std::weak_ptr<Episode> weak = e;
    ShowChapterEnd(
        free,
        [this, weak, free, restart] {
            if (auto live = weak.lock())
                Process(live, free ? 0 : 1, "RESTART_EPISODE", "RESTART_CONFIRM_MESSAGE", restart);
        },
        [this, weak, next] {
            // Without a message key Process skips the confirm window, so continuing starts as soon
            // as the ticket check passes.
            if (auto live = weak.lock()) Process(live, 1, std::nullopt, std::nullopt, next);
        },
        [weak] {
            if (auto live = weak.lock()) live->ui->OpenDramaList();
        });
}

void PlayController::ShowEpisodeEndMenu(const std::shared_ptr<Episode>& e, bool withSeasons) {
    IProgressServer* client = e->client;
    Request restartChapter = [client](const Data::SaveData& save, IProgressServer::ChapterSuccess ok,
                                      IProgressServer::Failure fail) {
        client->RestartChapter(save, std::move(ok), std::move(fail));
    };
    Request restartEpisode = RestartEpisodeRequest(client);
    std::weak_ptr<Episode> weak = e;
    // Stays empty after the last episode, and the screen receives it that way.
    std::function<void()> selectSeason;
    if (withSeasons) {
        selectSeason = [weak] {
            if (auto live = weak.lock()) live->ui->ShowSeasonSelection(true);
        };
    }
    ShowGameEnd(
        [this, weak, restartChapter] {
            if (auto live = weak.lock()) Process(live, 1, "RESTART_EPISODE", "RESTART_FINAL_CHAPTER", restartChapter);
        },
        [this, weak, restartEpisode] {
            if (auto live = weak.lock()) Process(live, 1, "RESTART_CHAPTER", "RESTART_FROM_FIRST", restartEpisode);
        },
        std::move(selectSeason),
        [weak] {
            if (auto live = weak.lock()) live->ui->OpenDramaList();
        });
}

void PlayController::ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                                    std::function<void()> onDramaList) {
    // Without a screen there is no end menu, and the callbacks are dropped uncalled.
    if (!services_.screen) return;
    services_.screen->ShowChapterEnd(freeRestart, std::move(onRestart), std::move(onContinue),
                                     [this, onDramaList = std::move(onDramaList)] {
                                         RecordMetric("click", {"ch_end_url"});
                                         if (onDramaList) onDramaList();
                                     });
}

void PlayController::ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                                 std::function<void()> onSelectSeason, std::function<void()> onDramaList) {
    if (!services_.screen) return;
    services_.screen->ShowGameEnd(std::move(onRestartChapter), std::move(onRestartEpisode), std::move(onSelectSeason),
                                  [this, onDramaList = std::move(onDramaList)] {
                                      RecordMetric("click", {"dr_end_url"});
                                      if (onDramaList) onDramaList();
                                  });
}

// Checks the tickets before asking, so a reader who lacks them does not get the confirm window.
// Tickets are only checked here: the request carries the save alone, and a changed balance comes
// back in the status of the answer.
void PlayController::Process(const std::shared_ptr<Episode>& e, int32_t tickets, std::optional<std::string> titleKey,
                             std::optional<std::string> messageKey, Request request) {
    if (!e->ui->CheckRequiredAssets(0, tickets, 0, std::nullopt)) return;
    if (!messageKey) {
        ConfirmedProcess(e, std::move(request));
        return;
    }
    std::optional<std::string> title;
    if (titleKey) title = services_.texts.Get(*titleKey);
    std::weak_ptr<Episode> weak = e;
    e->ui->ShowConfirm(std::move(title), services_.texts.Get(*messageKey),
                       [this, weak, request = std::move(request)](bool yes) {
                           auto live = weak.lock();
                           if (yes && live) ConfirmedProcess(live, request);
                       });
}

// The flag falls only once the move is settled, so a reader who answers no keeps the menu buttons
// at the end menu.
void PlayController::ConfirmedProcess(const std::shared_ptr<Episode>& e, Request request) {
    e->chapterEndVisible = false;
    UpdateHomeButtonVisible(*e);
    Move(e, request);
}

// On failure the local save and the backlog remain as they were, and the error is shown without a
// retry. On success the status is applied first, because ApplyNewSave ends by starting play again,
// which may replace this episode.
void PlayController::Move(const std::shared_ptr<Episode>& e, const Request& request) {
    services_.loading.ShowIndicator(true);
    std::weak_ptr<Episode> weak = e;
    request(
        e->CurrentSave(),
        [this, weak](Data::SaveData save, std::optional<UserStatus> status) {
            services_.loading.ShowIndicator(false);
            auto live = weak.lock();
            if (!live) return;
            live->UpdateStatus(status);
            ApplyNewSave(*live, std::move(save));
        },
        [this, weak](std::string message) {
            services_.loading.ShowIndicator(false);
            if (auto live = weak.lock()) live->NetworkError(std::move(message), nullptr);
        });
}

void PlayController::ApplyNewSave(Episode& e, Data::SaveData save) {
    // The server's save as it is, with its own variables: the engine still holds the old
    // chapter's, which must not reach the new position.
    e.save->SetSave(std::move(save));
    // The backlog holds the text read before the move. It is emptied and saved at once, so that
    // the old lines do not come back at the new position.
    if (e.backlog) {
        e.backlog->Clear();
        e.backlog->Save();
    }
    if (services_.screen) services_.screen->CloseModal();
    // Playing from the save starts a new episode context, which may replace this one.
    auto playFromSave = e.playFromSave;
    if (playFromSave) playFromSave();
}

void PlayController::RestartGame() {
    // The menu asked the reader already; no ticket is needed.
    if (auto e = episode_) Move(e, RestartEpisodeRequest(e->client));
}

void PlayController::OnJumpToChapter(const std::shared_ptr<Episode>& e, const std::string& chapterId) {
    // The position moves from the save as it is; the jump command itself is not stored.
    IProgressServer* client = e->client;
    // Goes straight to Move, past the ticket check and the confirm window, since the jump comes
    // from the story and not from a menu.
    Move(e, [client, chapterId](const Data::SaveData& save, IProgressServer::ChapterSuccess ok,
                                IProgressServer::Failure fail) {
        client->JumpToChapter(chapterId, save, std::move(ok), std::move(fail));
    });
}

void PlayController::RecordMetric(const std::string& key, std::vector<std::string> values) {
    if (services_.analytics) services_.analytics->RecordMetric(key, values);
}

bool PlayController::IsJapaneseText() const {
    // The screen's own setting wins; the stored flag answers only when there is no screen.
    return services_.screen ? services_.screen->IsJapaneseText() : japanese_;
}

void PlayController::SetLanguage(const std::string& language) {
    japanese_ = language == kJapanese;
    if (services_.screen) services_.screen->SetJapaneseText(japanese_);
}

// Takes a chapter id, not an episode id, and returns the number of the episode holding it, counted
// from 1. For the second chapter of the third episode this gives 3 and LegacyChapterId gives 2; an
// id the drama lacks gives -1 + 1 = 0 in both.
int32_t PlayController::LegacyEpisodeId(const DramaData& drama, const std::string& chapterId) {
    return ChapterPosition(drama, chapterId).first + 1;
}

int32_t PlayController::LegacyChapterId(const DramaData& drama, const std::string& chapterId) {
    return ChapterPosition(drama, chapterId).second + 1;
}

}  // namespace Taleweave::App
