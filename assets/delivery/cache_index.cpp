/*
 * Keeps a table of cached copies by file name, with the size, modification time and MD5 of each,
 * and stores it as a text file in the cache folder. For hands out a shared index per folder, whose
 * constructor reads that file; Vouches then tells whether a copy still matches its entry. Record,
 * Forget and Retain change the table in memory and set changed_, and Save writes the file only
 * when that is set. Settle is the path for newly written copies: wait for them, list them, save.
 */
#include "assets/delivery/cache_index.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "common/safe_path.h"
#include "platform/core/log.h"

namespace Taleweave::App {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "taleweave cache index 1\n";

// One per process: one index per cache folder, whoever opens it, so that no two write its file.
std::map<std::string, std::weak_ptr<CacheIndex>>& Open() {
    static std::map<std::string, std::weak_ptr<CacheIndex>> open;
    return open;
}

template <class T>
bool Number(std::string_view text, T& out) {
    // The whole text must be the number: "12x" and an empty field both fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

bool IsLowerHexDigest(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The four space-separated fields of a line, no more and no fewer.
bool SplitFields(std::string_view line, std::string_view (&fields)[4]) {
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t space = line.find(' ');
        // A missing space is right at the last field only: "a 1 2" fails at its third field, "a 1
        // 2 h x" at its fourth.
        if ((space == std::string_view::npos) != (i == 3)) return false;
        fields[i] = line.substr(0, space);
        if (space != std::string_view::npos) line.remove_prefix(space + 1);
    }
    return true;
}

}  // namespace

std::shared_ptr<CacheIndex> CacheIndex::For(const fs::path& folder) {
    auto& open = Open();
    // Appending an empty part gives each key a closing separator, so "cache", "cache/" and
    // "./cache" share one index. Only the text is normalised: a relative and an absolute path to
    // one folder get separate indexes.
    const std::string key = (folder.lexically_normal() / "").string();
    if (auto found = open.find(key); found != open.end()) {
        if (auto index = found->second.lock()) return index;
    }
    // The map holds weak pointers, so an index lives only as long as its users; entries of closed
    // ones are swept out here.
    std::erase_if(open, [](const auto& item) { return item.second.expired(); });
    auto index = std::make_shared<CacheIndex>(folder);
    open[key] = index;
    return index;
}

CacheIndex::CacheIndex(fs::path folder) : folder_(std::move(folder)) { Read(); }

void CacheIndex::Read() {
    const fs::path file = folder_ / std::string(kFileName);
    const auto read = Common::ReadFileIfPresent(file, kMaxFileBytes, Common::Links::Refuse);
    if (!read) {
        Platform::ProcessLog().Warning("Cannot read " + file.string() + ": " + read.error());
        return;
    }
    // Having no file yet is a normal start: the index stays empty and nothing is logged.
    if (!*read) return;
    const std::string_view text(reinterpret_cast<const char*>((*read)->data()), (*read)->size());
    if (!text.starts_with(kHeader)) return;
    // One line a copy: name, size, modification time in nanoseconds, MD5. A line cut short or
    // damaged (a crash while the index was written) is passed over.
    std::size_t at = kHeader.size();
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        std::string_view fields[4];
        if (!SplitFields(line, fields)) continue;
        Entry entry;
        if (!Common::IsSafeFileName(fields[0]) || !Number(fields[1], entry.stamp.size) ||
            !Number(fields[2], entry.stamp.modifiedNs) || !IsLowerHexDigest(fields[3])) {
            continue;
        }
        entry.hash = std::string(fields[3]);
        // A name listed twice keeps its last valid line.
        entries_.insert_or_assign(std::string(fields[0]), std::move(entry));
    }
}

bool CacheIndex::Vouches(std::string_view name, const Common::FileStamp& stamp, std::string_view hash) const {
    const auto found = entries_.find(std::string(name));
    return found != entries_.end() && found->second.stamp == stamp && found->second.hash == hash;
}

void CacheIndex::Record(const std::string& name, const Common::FileStamp& stamp, const std::string& hash) {
    Entry& entry = entries_[name];
    // Recording the same values again leaves changed_ alone, so it causes no write.
    if (entry.stamp == stamp && entry.hash == hash) return;
    entry.stamp = stamp;
    entry.hash = hash;
    changed_ = true;
}

void CacheIndex::Forget(const std::string& name) {
    if (entries_.erase(name) != 0) changed_ = true;
}

void CacheIndex::Retain(const std::set<std::string>& names) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (names.contains(it->first)) {
            ++it;
        } else {
            // erase returns the next position; the erased iterator can no longer be advanced.
            it = entries_.erase(it);
            changed_ = true;
        }
    }
}

bool CacheIndex::Save() {
    if (!changed_) return true;
    std::vector<const std::pair<const std::string, Entry>*> sorted;
    sorted.reserve(entries_.size());
    for (const auto& item : entries_) sorted.push_back(&item);
    // Sorting by name makes equal tables give equal files.
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string text(kHeader);
    text.reserve(kHeader.size() + sorted.size() * 80);
    for (const auto* item : sorted) {
        text += item->first;
        text += ' ';
        text += std::to_string(item->second.stamp.size);
        text += ' ';
        text += std::to_string(item->second.stamp.modifiedNs);
        text += ' ';
        text += item->second.hash;
        text += '\n';
    }
    const bool saved = Common::ReplaceFileAtomically(
        folder_ / std::string(kFileName),
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // After a failed write changed_ stays set, so the next Save tries again.
    if (saved) changed_ = false;
    return saved;
}

void CacheIndex::Settle(std::vector<Pending>& pending) {
    if (pending.empty()) return;
    std::vector<fs::path> paths;
    paths.reserve(pending.size());
    for (const Pending& copy : pending) paths.push_back(copy.path);
    // The wait comes before Record and Save, so these copies are not listed on disk until it has
    // ended.
    Common::WaitForWriteback(paths);
    for (const Pending& copy : pending) {
        // A copy without a digest is waited for but not listed.
        if (!copy.hash.empty()) Record(copy.path.filename().string(), copy.stamp, copy.hash);
    }
    // Even with nothing new to list, the flushed write is what commits the copies.
    changed_ = true;
    // pending is emptied even if this write fails; the entries stay in the table for a later Save.
    Save();
    pending.clear();
}

}  // namespace Taleweave::App
