// ServerClient: the reader's game progress on the server and the chapter changes.

#include <memory>

#include "app/flow/server/server_client.h"

namespace Taleweave::App {

namespace {

// Keeps the reader's place in step with the server: it loads, saves and resets progress and moves
// between chapters. Requests are filled with server numbers that DramaPositions derives from text
// chapter ids. NextChapter, JumpToChapter and RestartChapter first ask the server, then build a
// fresh save and pass it to UploadChapterChange, which stores it before success is reported.
// uploadCounter_ links loading and saving: a load sets it and each converted save raises it.
// Callbacks that use the client hold a weak_ptr to alive_ and, once it has expired, return without
// calling either of the caller's functions.
const DramaData::Episode* EpisodeById(const DramaData* drama, std::string_view id) {
    if (!drama) return nullptr;
    for (const auto& episode : drama->episodes) {
        if (episode.id == id) return &episode;
    }
    return nullptr;
}

// The chapter a request names: the drama, the chapter's server episode, its number, the slot.
template <class Request>
void Place(Request& request, int32_t dramaId, const DramaPositions& positions, const std::string& chapterId) {
    request.SetDramaId(dramaId);
    // The server episode and the chapter number are both looked up from one chapter id, so a
    // caller cannot send a pair that does not belong together.
    request.SetEpisodeId(positions.GetEpisodeServerId(chapterId));
    request.SetChapterId(positions.GetChapterNumbers(chapterId).chapter);
    request.SetSaveSlot(ServerClient::kSaveSlot);
}

}  // namespace

// The status comes from the chapter request that went before, not from the save. It is held until
// the save has gone through and is then handed over with it, so a failed save reaches onFailure
// only.
void ServerClient::UploadChapterChange(Data::SaveData save, std::optional<UserStatus> status, ChapterSuccess onSuccess,
                                       Failure onFailure) {
    std::weak_ptr<bool> alive = alive_;
    SaveGameProgress(
        save,
        [this, alive, onSuccess, status](Data::SaveData saved) {
            if (alive.expired()) return;
            UpdateAnalyticsContext(saved);
            if (onSuccess) onSuccess(std::move(saved), status);
        },
        std::move(onFailure));
}

void ServerClient::UpdateAnalyticsContext(const Data::SaveData& save) {
    if (!analytics_) return;
    // Stays empty when there is no drama record, no chapter id or no entry for the chapter.
    // SetContext is called even then, so the previous chapter's metrics do not linger.
    std::optional<ChoiceMetrics> metrics;
    if (dramaRecord_ && dramaRecord_->choiceMetrics && !save.chapterId.empty()) {
        auto it = dramaRecord_->choiceMetrics->find(save.chapterId);
        if (it != dramaRecord_->choiceMetrics->end()) metrics = it->second;
    }
    const ChapterIndex numbers = Positions().GetChapterNumbers(save.chapterId);
    analytics_->SetContext(numbers.episode, numbers.chapter, std::move(metrics));
}

// Save slots carry a language number while the reader's choice is kept as a title, so the
// downloaded list has to translate. Without a list or a choice the answer is false, and no slot
// can match.
bool ServerClient::IsReaderLanguage(int32_t languageId) const {
    if (!languages_ || !language_) return false;
    for (const auto& info : *languages_) {
        // The first entry with the id decides; if it has no title, the search ends with false.
        if (info.id == languageId) return info.title && *info.title == *language_;
    }
    return false;
}

// Built anew for each use because it is given raw pointers into the client's data, null while that
// data is absent. Callbacks call this again instead of keeping the object from before the request,
// since the data may have been replaced meanwhile.
DramaPositions ServerClient::Positions() const {
    return DramaPositions(dramaData_.get(), episodeList_ ? &*episodeList_ : nullptr);
}

// Leaves a missing status empty, so the caller decides: the chapter changes pass the gap on, while
// EndChapter fills in a default.
std::optional<UserStatus> ServerClient::StatusOf(const Records::Nullable<Records::UserStatus>& status) const {
    if (!status) return std::nullopt;
    return ConvertUserStatus(*status);
}

ServerClient::Position ServerClient::ConvertSaveData(const Data::SaveData& save) {
    const DramaPositions positions = Positions();
    const ChapterIndex numbers = positions.GetChapterNumbers(save.chapterId);
    // This makes the conversion more than a read: call it once per upload. After loading a slot
    // with command_id 12, the next upload carries 13. The number is used up even if the request
    // fails.
    ++uploadCounter_;
    return {dramaId_,
            positions.GetEpisodeServerId(save.chapterId),
            numbers.episode,
            numbers.chapter,
            uploadCounter_,
            kSaveSlot,
            SaveDataToJson(save)};
}

Data::SaveData ServerClient::NewChapterSave(const Data::SaveData& from, std::string chapterId,
                                            const std::optional<VariableMap>& variables) const {
    Data::SaveData save;
    save.nickName = from.nickName;
    save.episodeId = from.episodeId;
    save.chapterId = std::move(chapterId);
    save.variables = variables;
    // The same values serve as the current state and as the chapter's starting state.
    // JumpToChapter and RestartChapter later go back to variablesInit, which undoes what the
    // reader changed within the chapter.
    save.variablesInit = variables;
    return save;
}

void ServerClient::LoadGameProgress(std::string episodeId, SaveSuccess onSuccess, Failure onFailure) {
    if (!dramaData_) {
        onFailure("Unable to load game progress: drama data is not loaded");
        return;
    }
    if (!episodeList_) {
        onFailure("Unable to load game progress: episode data is not loaded");
        return;
    }
    const auto* episode = EpisodeById(dramaData_.get(), episodeId);
    // An unknown episode id falls back to the first episode instead of failing; only a drama
    // without episodes, or an episode without chapters, is refused.
    if (!episode && !dramaData_->episodes.empty()) episode = &dramaData_->episodes.front();
    if (!episode || episode->chapters.empty()) {
        onFailure("Unable to load game progress: drama data is not loaded");
        return;
    }
    // From here on the id names the episode really used, so a new save does not carry the unknown
    // id that was asked for.
    episodeId = episode->id;
    const std::string firstChapter = episode->chapters.front().id;
    const DramaPositions positions = Positions();
    const int32_t serverEpisode = positions.GetEpisodeServerId(firstChapter);

    Records::ProgressLoadRequest request;
    Place(request, dramaId_, positions, firstChapter);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::ProgressLoadApi>(
        std::move(request),
        [this, alive, episodeId, firstChapter, serverEpisode, onSuccess,
         onFailure](Records::ProgressLoadResponse answer) {
            if (alive.expired()) return;
            std::optional<std::string> nickname;
            if (answer.nicknames) {
                for (const auto& entry : *answer.nicknames) {
                    // Nicknames are kept per drama, and the first entry for this drama is taken
                    // even if its nickname is empty.
                    if (entry && entry->drama_id == dramaId_) {
                        nickname = entry->nickname;
                        break;
                    }
                }
            }
            std::optional<Records::SaveSlot> slot;
            if (answer.save_slots) {
                for (const auto& entry : *answer.save_slots) {
                    // A slot counts only if drama, server episode, slot number and language all
                    // fit. Progress made in another language is passed over, and the reader then
                    // starts the episode afresh.
                    if (entry && entry->drama_id == dramaId_ && entry->episode_id == serverEpisode &&
                        entry->save_slot == kSaveSlot && IsReaderLanguage(entry->language_id)) {
                        slot = *entry;
                        break;
                    }
                }
            }
            // ConvertServerSave receives this as a callback and may run it after the present one
            // has returned, so it captures copies and checks alive again.
            auto finish = [this, alive, nickname, episodeId, firstChapter,
                           onSuccess](std::optional<Data::SaveData> save) {
                if (alive.expired()) return;
                // Without a usable save the reader begins at the episode's first chapter, with the
                // nickname from the server if there was one.
                if (!save) {
                    save.emplace();
                    save->nickName = nickname;
                    save->episodeId = episodeId;
                    save->chapterId = firstChapter;
                }
                UpdateAnalyticsContext(*save);
                if (onSuccess) onSuccess(std::move(*save));
            };
            // The products are stored before the save is converted, so onSuccess can already ask
            // for them.
            KeepLocalProducts(answer.products);
            // Set before onSuccess can run, because a save made there must continue from the
            // slot's number. With no slot the count restarts at 0 and the first upload is 1.
            uploadCounter_ = slot ? slot->command_id : 0;
            // The pointer refers to this callback's local slot and is valid only until the
            // callback returns.
            ConvertServerSave(Positions(), slot ? &*slot : nullptr, nickname, remapLoader_, finish);
        },
        onFailure);
}

void ServerClient::SaveGameProgress(const std::optional<Data::SaveData>& data, SaveSuccess onSuccess,
                                    Failure onFailure) {
    if (!data) {
        onFailure("data is null");
        return;
    }
    if (!dramaData_ || dramaData_->episodes.empty()) {
        onFailure("Unable to save game progress: drama data is not loaded");
        return;
    }
    // The analytics context moves to the saved chapter when the request is sent, whether or not
    // the save then succeeds.
    UpdateAnalyticsContext(*data);
    const Position position = ConvertSaveData(*data);
    Records::SaveProgressRequest request;
    position.FillIn(request);
    request.SetNickname(data->nickName);
    request.SetSystemVolume(1.0f);
    request.SetAppVolume(1.0f);
    sender_.Send<Records::SaveProgressApi>(
        std::move(request),
        [saved = *data, onSuccess](Records::SaveProgressResponse) {
            // The server's answer is not read; the caller gets back the data it passed in. Nothing
            // here touches the client, so no alive check is needed.
            if (onSuccess) onSuccess(saved);
        },
        onFailure);
}

void ServerClient::ResetGameProgress(const Data::SaveData& data, SaveSuccess onSuccess, Failure onFailure) {
    Records::ResetGameProgressRequest request;
    request.SetDramaId(dramaId_);
    request.SetEpisodeId(Positions().GetEpisodeServerId(data.chapterId));
    request.SetSaveSlot(kSaveSlot);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::ResetGameProgressApi>(
        std::move(request),
        [this, alive, data, onSuccess, onFailure](Records::ResetGameProgressResponse) {
            if (alive.expired()) return;
            const auto* episode = EpisodeById(dramaData_.get(), data.episodeId);
            if (!episode || episode->chapters.empty()) {
                onFailure("Episode " + data.episodeId + " not found");
                return;
            }
            // Passing no variables clears both the current and the starting values, so the episode
            // begins as if never played.
            Data::SaveData reset = NewChapterSave(data, episode->chapters.front().id, std::nullopt);
            UpdateAnalyticsContext(reset);
            if (onSuccess) onSuccess(std::move(reset));
        },
        onFailure);
}

void ServerClient::EndChapter(const Data::SaveData& data, std::function<void(BonusInfo, UserStatus)> onSuccess,
                              Failure onFailure) {
    // Ending a chapter uploads the whole save as well, so it takes a number from uploadCounter_
    // just as SaveGameProgress does.
    const Position position = ConvertSaveData(data);
    Records::ChapterEndRequest request;
    position.FillIn(request);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::ChapterEndApi>(
        std::move(request),
        [this, alive, data, onSuccess](Records::ChapterEndResponse answer) {
            if (alive.expired()) return;
            UpdateAnalyticsContext(data);
            BonusInfo bonus;
            // The bonus is nested two levels deep and either may be missing; the caller then
            // receives a default BonusInfo, not a failure.
            if (answer.bonus && answer.bonus->bonus) {
                bonus.loginBonusTickets = answer.bonus->bonus->ticket;
                bonus.loginBonusRubies = answer.bonus->bonus->ruby;
            }
            if (onSuccess) onSuccess(bonus, StatusOf(answer.user_status).value_or(UserStatus{}));
        },
        onFailure);
}

void ServerClient::NextChapter(const Data::SaveData& data, ChapterSuccess onSuccess, Failure onFailure) {
    const DramaPositions positions = Positions();
    const ChapterIndex index = positions.FindChapterIndex(data.chapterId);
    // FindChapterIndex counts from 0 and ChapterAt from 1, so +1 stays in the same episode and +2
    // moves one chapter on. Index episode 0, chapter 2 is the third chapter and asks for
    // ChapterAt(1, 4), the fourth. An unknown chapter skips the lookup and ends in the same
    // failure as a last one.
    const auto* next = index.Found() ? positions.ChapterAt(index.episode + 1, index.chapter + 2) : nullptr;
    if (!next) {
        onFailure("Chapter " + data.chapterId + " has no next chapter");
        return;
    }
    const std::string nextId = next->id;
    Records::ProgressLoadRequest request;
    Place(request, dramaId_, positions, nextId);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::ProgressLoadApi>(
        std::move(request),
        [this, alive, data, nextId, onSuccess, onFailure](Records::ProgressLoadResponse answer) {
            if (alive.expired()) return;
            // The variables as they stand become the next chapter's starting values. If the save
            // has none, an empty map is used, so the new save always has a set to return to.
            UploadChapterChange(NewChapterSave(data, nextId, data.variables.value_or(VariableMap{})),
                                StatusOf(answer.user_status), onSuccess, onFailure);
        },
        onFailure);
}

void ServerClient::JumpToChapter(const std::string& nextChapterId, const Data::SaveData& data, ChapterSuccess onSuccess,
                                 Failure onFailure) {
    const DramaPositions positions = Positions();
    if (!positions.FindChapterIndex(nextChapterId).Found()) {
        onFailure("Chapter " + nextChapterId + " not found");
        return;
    }
    Records::ChapterJumpRequest request;
    Place(request, dramaId_, positions, nextChapterId);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::ChapterJumpApi>(
        std::move(request),
        [this, alive, data, nextChapterId, onSuccess, onFailure](Records::ChapterJumpResponse answer) {
            if (alive.expired()) return;
            // Jumping starts from variablesInit, so changes made in the chapter being left are
            // dropped, whereas NextChapter carries them along.
            UploadChapterChange(NewChapterSave(data, nextChapterId, data.variablesInit), StatusOf(answer.user_status),
                                onSuccess, onFailure);
        },
        onFailure);
}

void ServerClient::RestartChapter(const Data::SaveData& data, ChapterSuccess onSuccess, Failure onFailure) {
    const DramaPositions positions = Positions();
    Records::RestartChapterRequest request;
    Place(request, dramaId_, positions, data.chapterId);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::RestartChapterApi>(
        std::move(request),
        [this, alive, data, onSuccess, onFailure](Records::RestartChapterResponse answer) {
            if (alive.expired()) return;
            UploadChapterChange(NewChapterSave(data, data.chapterId, data.variablesInit), StatusOf(answer.user_status),
                                onSuccess, onFailure);
        },
        [this, alive, data, onSuccess, onFailure](std::string message) {
            if (alive.expired()) return;
            // The emptiness checks must come before each front(), which is undefined on an empty
            // container. The test is for the very first chapter of the whole drama, not the first
            // of any episode.
            const bool firstChapter = dramaData_ && !dramaData_->episodes.empty() &&
                                      !dramaData_->episodes.front().chapters.empty() &&
                                      dramaData_->episodes.front().chapters.front().id == data.chapterId;
            if (!firstChapter) {
                onFailure(std::move(message));
                return;
            }
            // In that first chapter a refused restart becomes a reset of the episode. The
            // refusal's message is dropped, and onFailure hears only if the reset fails too.
            ResetGameProgress(
                data,
                [onSuccess](Data::SaveData reset) {
                    // A reset brings no user status, so the caller gets none and should keep the
                    // one it has.
                    if (onSuccess) onSuccess(std::move(reset), std::nullopt);
                },
                onFailure);
        });
}

}  // namespace Taleweave::App
