#pragma once
// SaveWriter: writes the reader's save on a thread of its own, so that a tap or a choice costs
// the frame a copy of the record, not its encoding and the disk's flushes. Writes keep their
// order; a record handed in while an earlier one still waits replaces it (each write stores
// the whole save, so the latest state wins). Each write is UserDataArchive's: a temporary file,
// flushed and renamed, with the backup kept.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/flow/server/save_data.h"

namespace Taleweave::App {

class SaveWriter {
public:
    SaveWriter() = default;
    // Waits until every record handed in is written.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Writes `record` to the user-data file `file` (an entry path) after what is being written.
    void Submit(std::filesystem::path file, Data::LocalSaveData record);
    // Returns once every record handed in so far is on the device (or failed).
    void Wait();
    // The failures since the last call, as log lines (empty when none).
    std::vector<std::string> TakeFailures();

private:
    struct Job {
        std::filesystem::path file;
        Data::LocalSaveData record;
    };
    void Run();
    static std::optional<std::string> Write(const Job& job);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> next_;
    bool writing_ = false;
    bool stopping_ = false;
    std::vector<std::string> failures_;
    std::thread thread_;
};

}  // namespace Taleweave::App
