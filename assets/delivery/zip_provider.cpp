/*
 * Serves the entries of one zip archive, read from disk or from memory, through libzip. Either
 * constructor opens the archive and builds an index from lower-cased name to entry position and
 * recorded sizes. Loads and listings work from that index, and a load goes back to the archive
 * just to extract. The open handle is the shared state: while it is null, both answer nullopt.
 * Every path through a load or listing runs its callback once.
 */
#include "assets/delivery/zip_provider.h"

#include <zip.h>

#include <system_error>

#include "assets/delivery/delivery_support.h"
#include "platform/core/log.h"

namespace Taleweave::App {

namespace {

zip_t* Archive(void* archive) { return static_cast<zip_t*>(archive); }

std::string ErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message belongs to the error object, so it is copied before zip_error_fini releases it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Deflate and the other methods cannot expand data by more than about this factor.
constexpr std::uint64_t kMaxExpansion = 1100;

}  // namespace

ZipResProvider::ZipResProvider(const std::filesystem::path& path, Platform::Logger* log) {
    Platform::Logger& out = log ? *log : Platform::ProcessLog();
    std::error_code sizeError;
    archiveBytes_ = std::filesystem::file_size(path, sizeError);
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_) {
        out.Error("Unable to read zip file " + path.string() + " error: " + ErrorText(code));
        return;
    }
    // On failure file_size returns the largest value, which would let any compressed size through
    // the bound in LoadDataImplementation. Zero refuses every entry recorded with compressed data.
    if (sizeError) archiveBytes_ = 0;
    BuildIndex();
}

ZipResProvider::ZipResProvider(std::vector<std::uint8_t> bytes, Platform::Logger* log)
    : bytes_(std::make_shared<std::vector<std::uint8_t>>(std::move(bytes))) {
    Platform::Logger& out = log ? *log : Platform::ProcessLog();
    archiveBytes_ = bytes_->size();
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, so bytes_ must outlive the archive. The
    // destructor closes the archive before the members go.
    zip_source_t* source = zip_source_buffer_create(bytes_->data(), bytes_->size(), 0, &error);
    if (source) {
        archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        // zip_open_from_source takes over the source only when it succeeds.
        if (!archive_) zip_source_free(source);
    }
    if (!archive_) out.Error(std::string("Unable to read zip, error: ") + zip_error_strerror(&error));
    zip_error_fini(&error);
    if (archive_) BuildIndex();
}

ZipResProvider::~ZipResProvider() { Close(); }

void ZipResProvider::Close() {
    if (archive_) zip_discard(Archive(archive_));
    archive_ = nullptr;
}

void ZipResProvider::BuildIndex() {
    const zip_int64_t count = zip_get_num_entries(Archive(archive_), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(Archive(archive_), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0) continue;
        if (!(stat.valid & ZIP_STAT_NAME) || !stat.name) continue;
        const std::string_view name(stat.name);
        if (name.empty() || name.back() == '/') continue;  // a directory
        std::string key = AsciiLower(name);
        // Keeping only the first of equal keys lets keys_ and entries_ hold the same names. keys_
        // adds the archive order, which the hash map does not keep.
        if (entries_.contains(key)) continue;
        // A size that libzip does not report counts as 0, so an entry that still yields data fails
        // the read past its end when loaded.
        entries_.emplace(key,
                         Entry{static_cast<std::uint64_t>(i), (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0,
                               (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0,
                               static_cast<std::uint16_t>((stat.valid & ZIP_STAT_COMP_METHOD) ? stat.comp_method : 0)});
        keys_.push_back(std::move(key));
    }
}

void ZipResProvider::LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) {
    if (name.empty() || !archive_) {
        onLoaded(std::nullopt);
        return;
    }
    const auto found = entries_.find(AsciiLower(name));
    if (found == entries_.end()) {
        onLoaded(std::nullopt);
        return;
    }
    const Entry& entry = found->second;
    // The recorded sizes must fit the archive before anything is allocated.
    const bool fits = entry.compressedSize <= archiveBytes_ && entry.size <= kMaxEntryBytes &&
                      (entry.method == ZIP_CM_STORE ? entry.size == entry.compressedSize
                                                    : entry.size <= entry.compressedSize * kMaxExpansion + 64);
    // For example, a deflated entry of 10 compressed bytes may claim at most 10 * 1100 + 64 =
    // 11,064 bytes.
    zip_file_t* file = fits ? zip_fopen_index(Archive(archive_), entry.index, 0) : nullptr;
    if (!file) {
        onLoaded(std::nullopt);
        return;
    }
    Bytes data(static_cast<std::size_t>(entry.size));
    std::uint64_t done = 0;
    bool ok = true;
    while (done < entry.size) {
        const zip_int64_t got = zip_fread(file, data.data() + done, entry.size - done);
        // Zero means the data ended before the recorded size, and a negative value that reading or
        // inflating failed.
        if (got <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::uint64_t>(got);
    }
    // Reading past the end checks the CRC and that no more data follows than was recorded.
    if (ok) {
        std::uint8_t extra = 0;
        ok = zip_fread(file, &extra, 1) == 0;
    }
    // The close stands first in the condition so that it runs even when ok is already false.
    ok = zip_fclose(file) == 0 && ok;
    if (!ok) {
        onLoaded(std::nullopt);
        return;
    }
    onLoaded(std::move(data));
}

bool ZipResProvider::ListImplementation(std::string_view subPath, ListCallback onReady) {
    if (!archive_) {
        onReady(std::nullopt);
        return false;
    }
    const std::string prefix = AsciiLower(subPath);
    std::vector<std::string> names;
    for (const auto& key : keys_) {
        if (key.starts_with(prefix)) names.push_back(key.substr(prefix.size()));
    }
    onReady(std::move(names));
    return true;
}

}  // namespace Taleweave::App
