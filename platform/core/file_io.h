#pragma once
// Whole-file reads and durable whole-file writes for the files the app keeps: one reader and
// one writer, which every file the app reads whole or replaces goes through.
//
// A read takes a regular file only. The path is opened without blocking, so a FIFO or a device
// put in a file's place is refused, never waited on, and the open file is looked at before a
// byte is read.
//
// Every write creates a new file exclusively, never through a link: whatever stands at the path
// (a stale temporary file, a link planted there) is unlinked, the link itself and never its
// target, so a write lands in the folder it names and nowhere else.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace Taleweave::Platform {

// When written bytes reach the device.
enum class Durability {
    // Before the call returns: the file is flushed, and after a rename its directory too.
    Flushed,
    // Later: a large file's writeback is started on a thread of its own and nothing waits for it.
    // WaitForWriteback, then a flushed write in the same folder (which commits what came before
    // it), make it durable.
    Deferred,
};

// Whether a read takes the file that a link at the path names. The files the app writes are
// never links (a write replaces a link by a file), so a link there was planted: refuse it.
// Content and files a user names may be links.
enum class Links { Follow, Refuse };

// The bytes of the regular file at `path`, or the reason it is refused: the system's where the
// system refused ("No such file or directory", "Is a directory", "Permission denied"), else
// "a link, not followed" (with Links::Refuse), "not a regular file" (a FIFO, a device, a
// socket) or "larger than N bytes" (`maxBytes`).
Result<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                                Links links = Links::Follow);
// ReadWholeFile for a file that need not be there: none when nothing is at `path` (the one
// refusal that is not a fault), else what ReadWholeFile gives.
Result<std::optional<std::vector<std::uint8_t>>> ReadFileIfPresent(const std::filesystem::path& path,
                                                                   std::uint64_t maxBytes, Links links = Links::Follow);

// A new file at `path` for writing, made as every write here makes one (exclusively, never
// through a link, readable by its owner only): its descriptor, or -1 with errno set.
int CreateNewFile(const std::filesystem::path& path);
// Writes all of `data` to `fd`; false when it cannot (errno says why, when the system gave one).
bool WriteAll(int fd, std::span<const std::uint8_t> data);

struct FileStamp;

// Replaces whatever is at `path` (a directory excepted) by a new file holding `data`, made
// readable by its owner only; with `stamp`, it receives the new file's stamp. False on any
// error, with the reason in `error`, also when something is created at `path` between the
// unlink and the exclusive create (the file may then be partly written).
bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> data, Durability durability,
                  FileStamp* stamp = nullptr, std::string* error = nullptr);
// WriteNewFile, flushed to the device.
bool WriteWholeFileDurable(const std::filesystem::path& path, std::span<const std::uint8_t> data);

// Writes `data` to a new file `path` + `tempSuffix` and renames it over `path`, so that `path`
// holds either its old or its new content at every moment; with `stamp`, it receives the new
// file's stamp (a rename keeps it). False on any error, with the reason in `error`; the
// temporary file is removed then.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                           const char* tempSuffix = ".tmp", Durability durability = Durability::Flushed,
                           FileStamp* stamp = nullptr, std::string* error = nullptr);

// The last step of ReplaceFileAtomically, for a writer with a step of its own between the two:
// renames the file `temp` (written by WriteNewFile) over `path`, flushing the directory for
// Durability::Flushed. False on failure, with the reason in `error`; `temp` is removed then.
bool MoveIntoPlace(const std::filesystem::path& temp, const std::filesystem::path& path, Durability durability,
                   std::string* error = nullptr);

// Waits until the bytes of each file are written to the device (its pending writeback, and any
// still dirty). Does not flush the device's cache or the files' metadata: a flushed write
// afterwards does. Files that cannot be opened are passed over.
void WaitForWriteback(std::span<const std::filesystem::path> files);

// Flushes a directory's entries (after a rename) to the device; errors are ignored.
void SyncDirectory(const std::filesystem::path& directory);

// What a file looked like when it was last checked: a different size or modification time
// means it has been written since.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the open file `fd`, or of the file at `path` (following no link); none when it
// is not a regular file or cannot be looked at.
std::optional<FileStamp> StampOf(int fd);
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

}  // namespace Taleweave::Platform
