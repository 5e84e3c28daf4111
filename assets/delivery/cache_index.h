#pragma once
// CacheIndex: what was verified of the copies in one cache folder, so that a copy is hashed
// once, not on every read: for each file, the size and modification time it had when its MD5
// was found to be right. A copy whose stamp still matches is taken as checked; one that differs
// (written since, damaged, replaced) is hashed again before it is used. Kept in the folder as
// the file "verified.index"; a missing or damaged index only means that copies are hashed again.
//
// The index also lists copies only once their bytes are on the device: the web provider writes
// a run's copies without flushing each and records them together, after waiting for their
// writeback, with one flushed write of the index (which commits what came before it).
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/file_io.h"

namespace Taleweave::App {

class CacheIndex {
public:
    static constexpr std::string_view kFileName = "verified.index";
    static constexpr std::uint64_t kMaxFileBytes = 64u * 1024u * 1024u;

    // The index of `folder`, one for every provider on that folder while any holds it; read from
    // the folder's index file when first made.
    static std::shared_ptr<CacheIndex> For(const std::filesystem::path& folder);

    explicit CacheIndex(std::filesystem::path folder);

    // True when the copy `name` was verified to hold `hash` and still has `stamp`.
    bool Vouches(std::string_view name, const Common::FileStamp& stamp, std::string_view hash) const;
    void Record(const std::string& name, const Common::FileStamp& stamp, const std::string& hash);
    void Forget(const std::string& name);
    // Forgets every copy whose name is not in `names`.
    void Retain(const std::set<std::string>& names);

    bool Changed() const { return changed_; }
    // Writes the index file (under a temporary name, flushed, renamed) when it changed since it
    // was read or last saved; false when that write failed.
    bool Save();

    // A copy written into the folder without a flush of its own, waiting to be listed.
    struct Pending {
        std::filesystem::path path;
        Common::FileStamp stamp;
        std::string hash;  // empty: flushed but never vouched for (an enciphered copy)
    };
    // Waits until the pending copies' bytes are on the device, records those with a hash and
    // saves the index, whose flush commits the copies' names and sizes with it.
    void Settle(std::vector<Pending>& pending);

private:
    struct Entry {
        Common::FileStamp stamp;
        std::string hash;
    };
    void Read();

    std::filesystem::path folder_;
    std::unordered_map<std::string, Entry> entries_;
    bool changed_ = false;
};

}  // namespace Taleweave::App
