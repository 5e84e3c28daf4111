/*
 * Hands records from the caller's thread to one worker thread through a single waiting slot,
 * guarded with the two flags and the failure list by one mutex. Submit fills the slot, Run empties
 * it and writes without the lock, and one condition variable wakes both the worker and those who
 * wait.
 */
#include "app/flow/play/save_writer.h"

#include <exception>
#include <utility>

#include "common/binary_serializer.h"
#include "common/user_data_archive.h"

namespace Taleweave::App {

SaveWriter::~SaveWriter() {
    Wait();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SaveWriter::Submit(std::filesystem::path file, Data::LocalSaveData record) {
    {
        std::lock_guard lock(mutex_);
        next_ = Job{std::move(file), std::move(record)};
        // The thread starts with the first record, so a writer that is never used has none to
        // join.
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    changed_.notify_all();
}

void SaveWriter::Wait() {
    std::unique_lock lock(mutex_);
    // Run empties the slot before it writes, so testing `next_` alone would return in the middle
    // of a write.
    changed_.wait(lock, [this] { return !next_ && !writing_; });
}

std::vector<std::string> SaveWriter::TakeFailures() {
    std::lock_guard lock(mutex_);
    return std::exchange(failures_, {});
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || next_; });
        if (!next_) return;  // stopping, nothing left
        const Job job = std::move(*next_);
        next_.reset();
        writing_ = true;
        lock.unlock();
        std::optional<std::string> failure = Write(job);
        lock.lock();
        writing_ = false;
        if (failure) failures_.push_back(std::move(*failure));
        changed_.notify_all();
    }
}

std::optional<std::string> SaveWriter::Write(const Job& job) {
    Common::WriteOptions options;
    options.compression = Common::Compression::DeflateCompression;
    // An exception leaving the thread's function would end the process, so it becomes a failure
    // line.
    try {
        auto bytes = Common::BinarySerializer::Serialize(job.record, options);
        if (!bytes || !Common::UserDataArchive::WriteFile(job.file, *bytes, true))
            return "Unable to write the local save";
    } catch (const std::exception& e) {
        return std::string("Unable to write the local save: ") + e.what();
    }
    return std::nullopt;
}

}  // namespace Taleweave::App
