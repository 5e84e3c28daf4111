/*
 * Holds one save record in memory and decides when a copy of it goes to the writer thread.
 * Immediate changes go straight to Write, while taps start a countdown that Tick runs down. Write
 * is the single exit to the disk and clears the countdown, the tap count and the waiting callback,
 * so callers take the callback out first. Load has to come before any write can reach a file,
 * because it sets the path.
 */
#include "app/flow/play/local_save_store.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/flow/server/drama_paths.h"
#include "common/binary_serializer.h"
#include "common/user_data_archive.h"
#include "player/engine/engine.h"

namespace Taleweave::App {

namespace {

constexpr std::string_view kFileName = "save.data";

// A save file of the user-data archive that is there, as itself or as its backup.
bool StoredButUnreadable(const Common::UserDataArchive& archive, std::string_view name) {
    const auto path = archive.EntryPath(name);
    if (!path) return false;
    std::error_code error;
    std::filesystem::path backup = *path;
    backup += std::string(Common::UserDataArchive::kBackupSuffix);
    return std::filesystem::exists(*path, error) || std::filesystem::exists(backup, error);
}

}  // namespace

LocalSaveStore::LocalSaveStore(VariablesSource variables, Common::UserDataArchive archive, Platform::Logger& log)
    : variables_(std::move(variables)),
      archive_(std::move(archive)),
      log_(log),
      writer_(std::make_unique<SaveWriter>()) {
    RegisterSaveDataTypes();
}

LocalSaveStore::~LocalSaveStore() {
    // The defaulted move constructor leaves the source without a writer, and such a store has
    // nothing to wait for.
    if (writer_) WaitForWrites();
}

void LocalSaveStore::Load(const std::string& userId, const std::string& language) {
    // Must come before the path and the record change, or the old reader's waiting position would
    // be written under the new language.
    FlushPending();
    WaitForWrites();  // the file read below holds every write
    record_.reset();
    pendingCallback_ = nullptr;
    auto directory = LanguageDirectoryName(language);
    filePath_ = directory ? *directory + "/" + std::string(kFileName) : std::string(kFileName);

    auto bytes = archive_.Read(*filePath_, true);
    // Separates a damaged save from one that was never written: a first start finds no file and
    // logs nothing.
    if (!bytes && StoredButUnreadable(archive_, *filePath_)) {
        // Damaged, backup and all: the server's progress decides where the reader goes on.
        log_.Error("Unable to load save data " + *filePath_ + ": the file and its backup are damaged");
    }
    // The shared file is only a source here. The path stays that of the language, so the next
    // write creates the language's own file.
    if (!bytes && *filePath_ != kFileName) bytes = archive_.Read(kFileName, true);
    if (bytes) {
        Common::ReadOptions options;
        // Class names of older writers are taken for the envelope.
        options.typeResolver = [](std::string_view) { return Common::ClassOf<Data::LocalSaveData>().Create(); };
        try {
            auto stored = Common::BinarySerializer::Deserialize<Data::LocalSaveData>(*bytes, options);
            if (stored) {
                record_ = std::move(**stored);
            } else {
                record_.reset();
                log_.Error("Unable to load save data " + stored.error());
            }
        } catch (const std::exception& e) {
            record_.reset();
            log_.Error(std::string("Unable to load save data ") + e.what());
        }
    }
    // A stored record with an empty user id is accepted and takes the current user's id below.
    if (record_ && !record_->userId.empty() && record_->userId != userId) {
        log_.Info("The local save belongs to another user; the server's progress decides");
        record_.reset();
    }
    // After Load there is always a record, even when reading failed, but it may hold no save data;
    // GetSave then returns null.
    if (!record_) record_.emplace();
    record_->userId = userId;
}

void LocalSaveStore::FlushPending() {
    if (writeTimer_ > 0.0f) {
        // Taken out before Flush, since Write clears the member. Running it last also lets it
        // schedule a new write without losing that write's callback.
        auto then = std::exchange(pendingCallback_, nullptr);
        Flush();
        if (then) then();
    }
}

void LocalSaveStore::FlushToDisk() {
    FlushPending();
    WaitForWrites();
}

void LocalSaveStore::WaitForWrites() {
    writer_->Wait();
    LogWriteFailures();
}

void LocalSaveStore::LogWriteFailures() {
    for (const std::string& failure : writer_->TakeFailures()) log_.Warning(failure);
}

void LocalSaveStore::Flush() {
    if (!filePath_) return;
    // Refreshes the variables from their source just before writing. SetSave calls Write directly
    // and skips this step, which is how a save handed in keeps its own variables.
    if (record_ && record_->data && variables_) record_->data->variables = variables_();
    Write();
}

void LocalSaveStore::Write() {
    if (!filePath_ || !record_) return;
    // Every write stores the latest position: a deferred request it overtakes is dropped.
    pendingWrites_ = 0;
    writeTimer_ = -1.0f;
    pendingCallback_ = nullptr;
    if (auto& save = record_->data) {
        if (save->variables) save->variables->erase(std::string(kPlayerKey));
        if (save->variablesInit) save->variablesInit->erase(std::string(kPlayerKey));
    }
    LogWriteFailures();
    if (auto file = archive_.EntryPath(*filePath_)) {
        writer_->Submit(std::move(*file), *record_);
    } else {
        log_.Warning("Unable to write the local save");
    }
}

void LocalSaveStore::SetSave(Data::SaveData save) {
    // Before the first Load there is no path, so the save is kept in memory and Write returns
    // without storing it.
    if (!record_) record_.emplace();
    record_->data = std::move(save);
    Write();
}

void LocalSaveStore::SetSaveIfOtherChapter(Data::SaveData save) {
    if (const auto* current = GetSave();
        current && current->episodeId == save.episodeId && current->chapterId == save.chapterId) {
        return;
    }
    SetSave(std::move(save));
}

void LocalSaveStore::SetCommand(std::optional<std::string> commandId, bool deferred, std::function<void()> then) {
    auto* save = record_ && record_->data ? &*record_->data : nullptr;
    // A repeated tap returns without running `then`, restarting the countdown or counting towards
    // the batch. An immediate command is written even when it repeats the saved one.
    if (deferred && save && save->commandId == commandId) return;
    if (save) save->commandId = std::move(commandId);
    if (deferred) {
        ScheduleWrite(std::move(then));
        return;
    }
    Flush();
    if (then) then();
}

void LocalSaveStore::ScheduleWrite(std::function<void()> then) {
    // Taps one to five each set the countdown back to 2 s; the sixth writes at once, and Write
    // sets the count back to 0.
    if (++pendingWrites_ >= kTapsPerWrite) {
        Flush();
        if (then) then();
        return;
    }
    writeTimer_ = kWriteDelay;
    // Replaces the callback of the tap before: only the latest one runs, once the write has been
    // handed over.
    pendingCallback_ = std::move(then);
}

void LocalSaveStore::Tick(float elapsedSeconds) {
    LogWriteFailures();
    if (writeTimer_ <= 0.0f) return;
    // A long frame counts for at most 0.2 s, so after a 5 s stall the countdown drops from 2.0 to
    // 1.8 and the write still waits for further ticks. Negative time counts as zero.
    writeTimer_ -= std::clamp(elapsedSeconds, 0.0f, kMaxTickStep);
    if (writeTimer_ <= 0.0f) {
        auto then = std::exchange(pendingCallback_, nullptr);
        Flush();
        if (then) then();
    }
}

LocalSaveStore::VariablesSource EngineVariablesSource() {
    // Each call copies the engine's map, so removing the player key from the save leaves the
    // running story's variables untouched.
    return [] { return VariableMap(Player::Engine::Variables()); };
}

}  // namespace Taleweave::App
