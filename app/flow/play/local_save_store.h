#pragma once
// LocalSaveStore: the reader's save on this device, one file per language
// ("<language>/save.data" in the user-data directory, read from "save.data" when the
// language has none yet). Taps are written late and batched (2 s of frame time after the
// latest, or at once on the sixth); choices, chapter changes and server-driven saves are
// written at once. A write takes the frame only a copy of the record: the SaveWriter encodes
// and stores it on its own thread, in order, through UserDataArchive, which keeps the previous
// valid file as the backup. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/flow/play/save_writer.h"
#include "app/flow/server/save_data.h"
#include "common/user_data_archive.h"
#include "platform/core/log.h"

namespace Taleweave::App {

class LocalSaveStore {
public:
    // The live story variables, copied into the save by each write of a position change.
    using VariablesSource = std::function<VariableMap()>;

    static constexpr float kWriteDelay = 2.0f;
    static constexpr float kMaxTickStep = 0.2f;
    static constexpr int kTapsPerWrite = 6;
    // The engine keeps the reader's name under this key; the save keeps it as nickName.
    static constexpr std::string_view kPlayerKey = "player";

    // The save files are kept in `archive`.
    LocalSaveStore(VariablesSource variables, Common::UserDataArchive archive, Platform::Logger& log);
    // Waits for the writes handed to the writer (a deferred one still waiting is not written).
    ~LocalSaveStore();
    LocalSaveStore(LocalSaveStore&&) = default;

    // Writes a waiting deferred write to the old file first, then reads the save of this user
    // and language. A stored save of another user is dropped; the server's progress decides.
    void Load(const std::string& userId, const std::string& language);

    const Data::SaveData* GetSave() const { return record_ && record_->data ? &*record_->data : nullptr; }
    bool HasSave() const { return GetSave() && GetSave()->nickName.has_value(); }
    const std::optional<std::string>& FilePath() const { return filePath_; }

    // Stores `save` as it is, with its own variables, and writes it at once.
    void SetSave(Data::SaveData save);
    // As SetSave, unless the stored save is on the same episode and chapter (exact case).
    void SetSaveIfOtherChapter(Data::SaveData save);
    // A tap (deferred) or a choice (at once). A deferred repeat of the saved command does
    // nothing. `then` runs after the write that stores this position.
    void SetCommand(std::optional<std::string> commandId, bool deferred, std::function<void()> then);
    void Tick(float elapsedSeconds);

    // Writes a waiting deferred write now (a load, an upload); the writer stores it soon after.
    void FlushPending();
    // FlushPending, then waits until every write is on the device: the app going to the
    // background or stopping.
    void FlushToDisk();
    // Waits until every write handed to the writer is on the device.
    void WaitForWrites();
    bool WritePending() const { return writeTimer_ > 0.0f; }
    int PendingWrites() const { return pendingWrites_; }

private:
    void Flush();
    void Write();
    void ScheduleWrite(std::function<void()> then);
    void LogWriteFailures();

    VariablesSource variables_;
    Common::UserDataArchive archive_;
    Platform::Logger& log_;
    std::optional<std::string> filePath_;
    std::optional<Data::LocalSaveData> record_;
    int pendingWrites_ = 0;
    float writeTimer_ = -1.0f;
    std::function<void()> pendingCallback_;
    std::unique_ptr<SaveWriter> writer_;
};

// The source over the story engine's live variables.
LocalSaveStore::VariablesSource EngineVariablesSource();

}  // namespace Taleweave::App
