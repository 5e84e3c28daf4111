/*
 * Carries a run from the login result to a playing chapter: shop, drama, season choice or first
 * episode, server progress, assets, scene and chapter data, engine, name input and ad. The
 * asynchronous steps start the next one from their callbacks, which test that this object is alive
 * and that their run is still current, so late answers of an abandoned run change nothing. Most
 * failures show an error whose retry calls the same step again. The save in `saveStore_` decides
 * what is played: the server's save is merged into it, ResolveChapter reads or corrects it, and
 * UploadSave sends it back.
 */
#include "app/flow/play_chain.h"

#include <algorithm>
#include <utility>

#include "app/flow/server/drama_paths.h"
#include "assets/delivery/resource_provider.h"
#include "assets/delivery/web_resource_provider.h"
#include "common/common_services.h"
#include "common/content_loader.h"
#include "player/engine/command_types.h"
#include "player/engine/engine.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene2d_data.h"

namespace Taleweave::App {

PlayChain::PlayChain(const AppFlowServices& services, FlowRun& run, StartChain& start, PlayController& controller)
    : services_(services), run_(run), start_(start), controller_(controller) {}

PlayChain::~PlayChain() = default;

// A missing episode id matches any episode, and a missing or empty chapter id matches the first
// chapter met: "e2" with "" gives the first chapter of e2. An empty episode id is no wildcard; it
// is compared like any other. The result points into `drama` and is valid only as long as that is.
const DramaData::Chapter* PlayChain::FindChapter(const DramaData* drama, const std::optional<std::string>& episodeId,
                                                 const std::optional<std::string>& chapterId) {
    if (!drama) return nullptr;
    for (const auto& episode : drama->episodes) {
        if (episodeId && episode.id != *episodeId) continue;
        for (const auto& chapter : episode.chapters) {
            if (!chapterId || chapterId->empty() || chapter.id == *chapterId) return &chapter;
        }
    }
    return nullptr;
}

// Positions count from 1, and the first episode's key has no number. With the directory name
// "English" the first episode gives "English/backlog" and the third "English/backlog3"; an id the
// drama lacks leaves position 0 and gives "English/backlog0", which no real episode uses. Without
// a directory name the key has no slash.
std::string PlayChain::BacklogKey(const std::string& language, const DramaData& drama, const std::string& episodeId) {
    int32_t position = 0;
    for (size_t i = 0; i < drama.episodes.size(); ++i) {
        if (drama.episodes[i].id == episodeId) {
            position = static_cast<int32_t>(i) + 1;
            break;
        }
    }
    std::string key = LanguageDirectoryName(language).value_or("");
    key += key.empty() ? "backlog" : "/backlog";
    if (position != 1) key += std::to_string(position);
    return key;
}

void PlayChain::SetupShop(int run, const LoginResult& result) {
    std::weak_ptr<bool> alive = run_.Alive();
    // The flag is shared by all copies of the callback, so the drama is opened once even if the
    // shop setup reports more than once, for example first on a timeout and then on its real end.
    auto called = std::make_shared<bool>(false);
    services_.setupShop([this, alive, run, result, called] {
        if (alive.expired() || !run_.Current(run) || *called) return;
        *called = true;
        OpenDrama(run, result);
    });
}

void PlayChain::OpenDrama(int run, const LoginResult& result) {
    services_.loading.ShowLoadingScreen(true);
    std::weak_ptr<bool> alive = run_.Alive();
    services_.openDrama(
        result,
        [this, alive, run, result](OpenedDrama opened) {
            if (alive.expired() || !run_.Current(run)) return;
            if (!opened.drama || !opened.provider) {
                start_.ShowError("The drama could not be opened", [this, run, result] { OpenDrama(run, result); });
                return;
            }
            // Later steps dereference the drama and the provider without a check, relying on the
            // test above. The local save is opened before SetupSeasons for the same reason:
            // ShowSeasons and TakeServerSave use `saveStore_` directly.
            opened_ = std::move(opened);
            Common::CommonServices::Current().resourceSource = opened_.provider;
            services_.client.SetDramaData(opened_.drama);
            OpenLocalSave(result.status.userId, start_.Language());
            SetupSeasons(run);
        },
        [this, alive, run, result](std::string error) {
            if (alive.expired() || !run_.Current(run)) return;
            start_.ShowError(error, [this, run, result] { OpenDrama(run, result); });
        });
}

// The store is made on first use and kept for later runs. Loading it again for another user or
// language first writes a waiting tap to the file it belongs to.
void PlayChain::OpenLocalSave(const std::string& userId, const std::string& language) {
    if (!saveStore_) {
        saveStore_ = std::make_unique<LocalSaveStore>(services_.saveVariables, services_.archive, services_.log);
    }
    saveStore_->Load(userId, language);
}

// With one episode or none there is nothing to choose: the menu's season list is removed and
// LoadSaveData goes on, which also reports a drama without episodes.
void PlayChain::SetupSeasons(int run) {
    const DramaData& drama = *opened_.drama;
    if (drama.episodes.size() <= 1) {
        services_.menu.SetSeasons(std::nullopt);
        LoadSaveData(run);
        return;
    }
    // Every thumbnail is asked for at once; the list is built when the last has answered.
    struct Pending {
        std::vector<std::shared_ptr<Platform::Texture>> images;
        // The count starts at 1 for this function itself, and the call after the loop takes that
        // one away. With three episodes and two thumbnails it reaches 3, so a loader that answers
        // at once cannot bring it to 0 while the loop still runs; with no thumbnails the last call
        // alone takes it from 1 to 0 and shows the list.
        size_t waiting = 1;
    };
    auto pending = std::make_shared<Pending>();
    // Sized beforehand so that each answer is stored by its episode's index, whatever order the
    // answers come in. An episode without a thumbnail keeps a null image.
    pending->images.resize(drama.episodes.size());
    std::weak_ptr<bool> alive = run_.Alive();
    auto answered = [this, alive, run, pending] {
        if (--pending->waiting > 0 || alive.expired() || !run_.Current(run)) return;
        ShowSeasons(run, pending->images);
    };
    for (size_t i = 0; i < drama.episodes.size(); ++i) {
        const std::string& thumbnail = drama.episodes[i].thumbnail;
        if (thumbnail.empty()) continue;
        ++pending->waiting;
        services_.loadThumbnail(*opened_.provider, thumbnail,
                                [pending, i, answered](std::shared_ptr<Platform::Texture> texture) {
                                    pending->images[i] = std::move(texture);
                                    answered();
                                });
    }
    answered();
}

void PlayChain::ShowSeasons(int run, const std::vector<std::shared_ptr<Platform::Texture>>& images) {
    const DramaData& drama = *opened_.drama;
    std::vector<SeasonItem> items;
    std::weak_ptr<bool> alive = run_.Alive();
    for (size_t i = 0; i < drama.episodes.size(); ++i) {
        const auto& episode = drama.episodes[i];
        SeasonItem item;
        item.id = episode.id;
        item.name = episode.name;
        item.image = i < images.size() ? images[i] : nullptr;
        // Only an item with neither image nor name needs the numbered label; the number counts
        // from 1, so the second episode passes "2".
        if (!item.image && item.name.empty()) item.name = ReplacePlaceholder("Season {0}", std::to_string(i + 1));
        item.onSelect = [this, alive, run, id = episode.id] {
            if (!alive.expired() && run_.Current(run)) OnSeasonChosen(run, id);
        };
        items.push_back(std::move(item));
    }
    services_.menu.SetSeasons(std::move(items));
    services_.menu.SetCurrentEpisode(std::nullopt);
    // The choice is skipped only when the episode count noted by SelectEpisode still matches and
    // the save names an episode of this drama. If 2 was noted and the drama now has 3, the seasons
    // are shown again. The default of -1 equals no size, so a reader who has not entered an
    // episode yet always gets the choice.
    const int entered = services_.preferences->GetInt(kEpisodeCountKey, -1);
    const Data::SaveData* save = saveStore_->GetSave();
    const bool known = save && std::any_of(drama.episodes.begin(), drama.episodes.end(),
                                           [&](const auto& e) { return e.id == save->episodeId; });
    if (entered == static_cast<int>(drama.episodes.size()) && known) {
        SelectEpisode(run, save->episodeId);
        return;
    }
    services_.loading.ShowLoadingScreen(false);
    services_.menu.ShowSeasonSelection(false);
}

// A waiting tap is written before the server's save can take its place. The server's save is then
// taken only if it names another chapter, compared with exact case: within the same chapter the
// local position stays, even when the server's command differs.
void PlayChain::TakeServerSave(Data::SaveData save) {
    saveStore_->FlushPending();
    saveStore_->SetSaveIfOtherChapter(std::move(save));
}

void PlayChain::LoadSaveData(int run) {
    const DramaData& drama = *opened_.drama;
    if (drama.episodes.empty()) {
        start_.ShowError("The drama has no episodes", [this, run] { LoadSaveData(run); });
        return;
    }
    std::weak_ptr<bool> alive = run_.Alive();
    services_.progress->LoadGameProgress(
        drama.episodes.front().id,
        [this, alive, run](Data::SaveData save) {
            if (alive.expired() || !run_.Current(run)) return;
            TakeServerSave(std::move(save));
            PlayFromSave(run);
        },
        [this, alive, run](std::string error) {
            if (alive.expired() || !run_.Current(run)) return;
            start_.ShowError(error, [this, run] { LoadSaveData(run); });
        });
}

void PlayChain::SelectEpisode(int run, const std::string& episodeId) {
    services_.loading.ShowLoadingScreen(true);
    std::weak_ptr<bool> alive = run_.Alive();
    services_.progress->LoadGameProgress(
        episodeId,
        [this, alive, run](Data::SaveData save) {
            if (alive.expired() || !run_.Current(run)) return;
            TakeServerSave(std::move(save));
            const int count = static_cast<int>(opened_.drama->episodes.size());
            // Noted only after the server has answered, so a failed load does not count as having
            // entered an episode. The settings are saved only when the number changed.
            if (Platform::PersistentSettings& prefs = *services_.preferences;
                prefs.GetInt(kEpisodeCountKey, -1) != count) {
                prefs.SetInt(kEpisodeCountKey, count);
                prefs.Save();
            }
            PlayFromSave(run);
        },
        [this, alive, run, episodeId](std::string error) {
            if (alive.expired() || !run_.Current(run)) return;
            start_.ShowError(error, [this, run, episodeId] { SelectEpisode(run, episodeId); });
        });
}

// The present position is uploaded first, because the chosen episode's save may replace it in the
// local store. The engine is reset only when that upload has ended. After a failed upload the
// action of the error message is this same continuation, so the season change goes ahead without a
// second attempt.
void PlayChain::OnSeasonChosen(int run, const std::string& episodeId) {
    services_.loading.ShowIndicator(true);
    std::weak_ptr<bool> alive = run_.Alive();
    UploadSave(
        [this, alive, run, episodeId] {
            if (alive.expired() || !run_.Current(run)) return;
            services_.loading.ShowIndicator(false);
            services_.CloseMenusAndModals();
            services_.resetEngine();
            SelectEpisode(run, episodeId);
        },
        true);
}

// Gives the chapter to play and makes the save agree with it: when the result is not null, the
// store holds a save naming that very episode and chapter, which PlayChapter and PreparePlay rely
// on. Null means that no episode has a chapter. A save at e2/c9, where e2 has only c4 and c5,
// becomes e2/c4; if e2 is gone or has no chapters, the first episode that has one is used.
const DramaData::Chapter* PlayChain::ResolveChapter() {
    const DramaData* drama = opened_.drama.get();
    const Data::SaveData* save = saveStore_->GetSave();
    if (save) {
        if (const auto* chapter = FindChapter(drama, save->episodeId, save->chapterId);
            chapter && chapter->id == save->chapterId) {
            return chapter;
        }
    }
    // A save of an episode or chapter the drama does not have (or no save yet): the first
    // chapter of its episode, else the drama's first chapter, from its beginning.
    std::string episodeId;
    const DramaData::Chapter* chapter = nullptr;
    for (const auto& episode : drama->episodes) {
        if (save && episode.id == save->episodeId && !episode.chapters.empty()) {
            episodeId = episode.id;
            chapter = &episode.chapters.front();
            break;
        }
    }
    if (!chapter) {
        for (const auto& episode : drama->episodes) {
            if (!episode.chapters.empty()) {
                episodeId = episode.id;
                chapter = &episode.chapters.front();
                break;
            }
        }
    }
    if (!chapter) return nullptr;
    // Starts from a copy so that the nickname and the variables survive; only the position
    // changes. The command is dropped because it belonged to the chapter that was not found.
    Data::SaveData moved = save ? *save : Data::SaveData{};
    if (save) {
        services_.log.Warning("The save names episode \"" + save->episodeId + "\" chapter \"" + save->chapterId +
                              "\", which the drama lacks; playing chapter \"" + chapter->id + "\" from its beginning");
    }
    moved.episodeId = episodeId;
    moved.chapterId = chapter->id;
    moved.commandId.reset();
    saveStore_->SetSave(std::move(moved));
    return chapter;
}

void PlayChain::PlayFromSave(int run) {
    const DramaData::Chapter* chapter = ResolveChapter();
    if (!chapter) {
        start_.ShowError("The drama has no chapters", [this, run] { PlayFromSave(run); });
        return;
    }
    std::weak_ptr<bool> alive = run_.Alive();
    // Only the asset list is taken from this chapter. PlayChapter resolves the chapter again, so
    // it follows the save as it stands when the download ends.
    LoadResources(run, chapter->assets, [this, alive, run] {
        if (!alive.expired() && run_.Current(run)) PlayChapter(run);
    });
}

// The list and the continuation are taken by value because the retry starts the whole step again
// with them, long after the caller has returned. Each attempt has its own start time and report
// count, so the analytics cover only the attempt that succeeded.
void PlayChain::LoadResources(int run, std::vector<std::string> assets, std::function<void()> finished) {
    services_.loading.ShowLoadingScreen(true);
    const double startTime = services_.clock.MonotonicSeconds();
    auto reports = std::make_shared<int32_t>(0);
    std::weak_ptr<bool> alive = run_.Alive();
    auto retry = [this, run, assets, finished] { LoadResources(run, assets, finished); };
    services_.download(*opened_.provider, assets,
                       [this, alive, run, reports, startTime, retry, finished, assets](int32_t size, int32_t total,
                                                                                       bool outOfSpace, bool last) {
                           if (alive.expired() || !run_.Current(run)) return;
                           // A total of 0 means there was nothing to fetch: no progress is shown,
                           // the division is avoided and no download is recorded further down. The
                           // division is done in double, so 3 of 12 gives 0.25 where integers
                           // would give 0.
                           if (total > 0) {
                               ++*reports;
                               services_.loading.SetDataSize(size, total);
                               services_.loading.SetProgress(static_cast<float>(static_cast<double>(size) / total));
                           }
                           if (!last) return;
                           // A file that failed is a failure whatever its size: one of none leaves
                           // the sizes whole, so the files themselves are looked for.
                           if ((total > 0 && size != total) || !HasAllFiles(*opened_.provider, assets)) {
                               if (outOfSpace) {
                                   services_.loading.ShowIndicator(false);
                                   services_.loading.ShowMessage(
                                       std::nullopt, start_.Text(WebResourceProvider::kOutOfSpaceMessage), retry);
                               } else {
                                   start_.ShowError(std::string(WebResourceProvider::kDownloadErrorMessage), retry);
                               }
                               return;
                           }
                           if (IPlayAnalytics* analytics = services_.analytics; total > 0 && analytics) {
                               const double elapsed = services_.clock.MonotonicSeconds() - startTime;
                               analytics->RecordAssetDownload(*reports, static_cast<int64_t>(elapsed * 1000.0));
                           }
                           finished();
                       });
}

void PlayChain::PlayChapter(int run) {
    const DramaData& drama = *opened_.drama;
    services_.setOrientation(drama.orientation);
    const DramaData::Chapter* chapter = ResolveChapter();
    if (!chapter) {
        start_.ShowError("The drama has no chapters", [this, run] { PlayChapter(run); });
        return;
    }
    const std::string episodeId = saveStore_->GetSave()->episodeId;
    services_.menu.SetCurrentEpisode(episodeId);

    auto backlog = std::make_shared<Player::Backlog>(services_.archive);
    backlog->japaneseWrap = controller_.IsJapaneseText();
    // The engine is handed a reference, so `backlog_` has to keep the object alive while it is
    // registered. The new backlog is registered before the assignment below gives up the hold on
    // the previous one.
    Player::Engine::RegisterModule(*backlog, true, 0);
    backlog_ = std::move(backlog);
    backlog_->Load(BacklogKey(start_.Language(), drama, episodeId));
    // From here on UploadSave may send the save; before this it finishes without contacting the
    // server.
    progressLoaded_ = true;

    // A chapter without a scene module gives an empty path, which is still handed to the loader; a
    // null scene then ends in the error message.
    const std::string scenePath = chapter->modules.contains(std::string(kSceneModule))
                                      ? chapter->modules.at(std::string(kSceneModule))
                                      : std::string();
    const std::string chapterPath = chapter->path;
    std::shared_ptr<ResourceProvider> provider = opened_.provider;
    std::weak_ptr<bool> alive = run_.Alive();
    Player::RegisterScene2DTypes();
    Player::RegisterCommandTypes();
    const Common::ContentLoader sceneLoader(Player::SceneContentTypes());
    // The scene is loaded first and the chapter from inside its callback, so the canvas size,
    // layers and descriptions are set before the engine gets the chapter. The callback holds the
    // provider itself, which keeps it alive for the second load even if `opened_` is replaced
    // meanwhile.
    sceneLoader.LoadScene2DData<Player::Scene2DData>(
        provider.get(), scenePath,
        [this, alive, run, provider, chapterPath, scenePath](std::shared_ptr<Player::Scene2DData> scene) {
            if (alive.expired() || !run_.Current(run)) return;
            if (!scene) {
                start_.ShowError("scene data load error", [this, run] { PlayChapter(run); });
                return;
            }
            Player::Scene2D::SetCanvasSize(scene->width, scene->height);
            Player::Scene2D::SetSceneLayers(scene->layers);
            Player::Scene2D::SetDescriptions(scene->descriptions, nullptr, scenePath);
            const Common::ContentLoader chapterLoader(Player::ChapterContentTypes());
            chapterLoader.LoadChapter<Player::Chapter>(
                provider.get(), chapterPath, [this, alive, run](std::shared_ptr<Player::Chapter> loaded) {
                    if (alive.expired() || !run_.Current(run)) return;
                    if (!loaded) {
                        start_.ShowError("chapter data load error", [this, run] { PlayChapter(run); });
                        return;
                    }
                    Player::Engine::SetChapter(std::move(loaded), [this, alive, run] {
                        if (!alive.expired() && run_.Current(run)) PreparePlay(run);
                    });
                });
        });
}

// The local store leaves this key out of what it writes, so the name has to be put back among the
// engine's variables whenever a chapter is prepared.
void PlayChain::UpdatePlayerName(const std::string& name) {
    Player::Engine::Variables()[std::string(LocalSaveStore::kPlayerKey)] = name;
    services_.menu.SetPlayerName(name);
}

void PlayChain::PreparePlay(int run) {
    const Data::SaveData save = *saveStore_->GetSave();
    auto& variables = Player::Engine::Variables();
    if (save.variables) {
        // Saved values replace those of the same name; variables that the save does not mention
        // keep the value they have in the engine. The name is set after this loop, so a saved
        // variable under the player key cannot override the nickname.
        for (const auto& [name, value] : *save.variables) variables.insert_or_assign(name, value);
    }
    const std::string& defaultName = opened_.drama->defaultPlayerName;
    UpdatePlayerName(save.nickName && !save.nickName->empty() ? *save.nickName : defaultName);
    // A command that the loaded chapter does not contain cannot be resumed, so the chapter starts
    // from its beginning. The backlog is emptied with it, since its lines lead up to a position
    // that no longer applies.
    if (!save.commandId || !Player::Engine::HasID(*save.commandId)) {
        saveStore_->SetCommand(std::nullopt, false, nullptr);
        backlog_->Clear();
        backlog_->Save();
    }
    std::weak_ptr<bool> alive = run_.Alive();
    // Of the callbacks given here only the one that plays again from the save tests the run
    // number; uploads, status changes and errors need only this object to be alive.
    controller_.Init(
        opened_.drama,
        [this, alive] {
            if (!alive.expired()) UploadSave(nullptr, true);
        },
        [this, alive, run] {
            if (alive.expired() || !run_.Current(run)) return;
            services_.CloseMenusAndModals();
            services_.resetEngine();
            PlayFromSave(run);
        },
        *services_.progress, services_.menu, *saveStore_, backlog_,
        [this, alive](const UserStatus& status) {
            if (!alive.expired()) start_.ApplyStatus(status, nullptr);
        },
        [this, alive](std::string message, std::function<void()> retry) {
            if (!alive.expired()) start_.ShowError(message, std::move(retry));
        });
    SetupNickname(run);
}

void PlayChain::SetupNickname(int run) {
    namePendingRun_.reset();
    const Data::SaveData* save = saveStore_->GetSave();
    if (!save || !save->nickName || save->nickName->empty()) {
        services_.menu.SetPlayerName(opened_.drama->defaultPlayerName);
        services_.loading.ShowLoadingScreen(false);
        // Set before the input is shown, so that OnNameEntered finds the waiting run even if the
        // answer comes at once.
        namePendingRun_ = run;
        services_.menu.ShowNameInput(false);
        return;
    }
    PrePlay(run);
}

// Serves both the first name input, where a run waits for the answer, and a later change of name,
// where none does. An empty answer gives the default name only to a reader without one: with "Ann"
// saved, an empty answer or "Ann" again writes nothing, while "Bea" is stored and shown.
void PlayChain::OnNameEntered(const std::optional<std::string>& name) {
    if (!saveStore_ || !saveStore_->GetSave() || !opened_.drama) return;
    // A waiting tap is written before the save is copied, so that putting the copy back does not
    // lose it.
    saveStore_->FlushPending();
    Data::SaveData save = *saveStore_->GetSave();
    if (!name || name->empty()) {
        if (!save.nickName || save.nickName->empty()) {
            save.nickName = opened_.drama->defaultPlayerName;
            saveStore_->SetSave(save);
            UpdatePlayerName(*save.nickName);
        }
    } else if (save.nickName != name) {
        save.nickName = name;
        saveStore_->SetSave(save);
        UpdatePlayerName(*name);
    }
    if (namePendingRun_) {
        const int run = *namePendingRun_;
        // Cleared before play starts, so a later change of name does not start the chapter a
        // second time.
        namePendingRun_.reset();
        if (run_.Current(run)) PrePlay(run);
    }
}

void PlayChain::PrePlay(int run) {
    const Data::SaveData* save = saveStore_->GetSave();
    std::weak_ptr<bool> alive = run_.Alive();
    if (save && save->nickName) {
        services_.loading.ShowLoadingScreen(false);
        auto go = [this, alive, run] {
            if (!alive.expired() && run_.Current(run)) LoadGame(run);
        };
        // The first play of this object asks for the "launch" ad; later ones take an interstitial
        // if one is ready and the "start" ad otherwise. The ad's result is ignored, so the chapter
        // loads whether it was shown or not.
        if (!gameStarted_) {
            services_.menu.ShowAd("launch", [go](bool) { go(); });
        } else if (services_.interstitialReady()) {
            services_.showInterstitial(go);
        } else {
            services_.menu.ShowAd("start", [go](bool) { go(); });
        }
    } else {
        LoadGame(run);
    }
    gameStarted_ = true;
}

void PlayChain::LoadGame(int run) {
    const Data::SaveData* save = saveStore_->GetSave();
    std::weak_ptr<bool> alive = run_.Alive();
    // Copied as text for the log line, because the callback runs later, when the store's save may
    // have moved on.
    const std::string from = save && save->commandId ? *save->commandId : std::string("its start");
    const std::string chapter = save ? save->chapterId : std::string();
    Player::Engine::Load(save ? save->commandId : std::nullopt, [this, alive, run, from, chapter] {
        if (alive.expired() || !run_.Current(run)) return;
        services_.log.Info("playing chapter " + chapter + " from " + from);
        services_.loading.ShowLoadingScreen(false);
    });
}

// `finished` also runs when nothing needs sending: no save, no nickname yet, progress not loaded,
// or no change since the last upload. Callers can therefore chain their next step on it. It is not
// called once this object is gone.
void PlayChain::UploadSave(std::function<void()> finished, bool showNetworkError) {
    auto done = [finished] {
        if (finished) finished();
    };
    if (saveStore_) saveStore_->FlushPending();
    const Data::SaveData* save = saveStore_ ? saveStore_->GetSave() : nullptr;
    if (!save || !save->nickName || !progressLoaded_ || save->Compare(lastUploadedSave_)) {
        done();
        return;
    }
    Data::SaveData sent = *save;
    std::weak_ptr<bool> alive = run_.Alive();
    services_.progress->SaveGameProgress(
        sent,
        [this, alive, sent, done](Data::SaveData accepted) {
            if (alive.expired()) return;
            // A position the reader moved on from while the upload ran stays the local one.
            if (const Data::SaveData* current = saveStore_->GetSave(); current && current->Compare(&sent)) {
                saveStore_->SetSave(std::move(accepted));
            }
            // Both are set on success only, so after a failure the next call tries again. What was
            // sent is remembered, not the present save, so a reader who has moved on is uploaded
            // next time.
            lastUploadTime_ = services_.clock.UtcNowSeconds();
            lastUploadedSave_ = sent;
            done();
        },
        [this, alive, showNetworkError, done](std::string error) {
            if (alive.expired()) return;
            if (showNetworkError) {
                // The continuation is the message's action: the caller's next step waits for the
                // reader and does not repeat the upload.
                start_.ShowError(error, done);
            } else {
                done();
            }
        });
}

// Needs the store that OpenLocalSave makes. The upload is tried if none has succeeded yet or if
// the last one is more than the given time ago: with 300, an upload 300 seconds old is left alone
// and one of 301 is renewed. Its errors are not shown.
void PlayChain::SaveForPause(int64_t uploadAfterSeconds) {
    // A paused app may be ended without another frame: the save must be on the disk now.
    saveStore_->FlushToDisk();
    if (!lastUploadTime_ || services_.clock.UtcNowSeconds() - *lastUploadTime_ > uploadAfterSeconds) {
        UploadSave(nullptr, false);
    }
}

}  // namespace Taleweave::App
