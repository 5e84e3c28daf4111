#include "common/user_data_archive.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "common/compression.h"
#include "common/file_io.h"
#include "common/safe_path.h"
#include "common/utf8.h"
#include "platform/core/log.h"

namespace Taleweave::Common {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderSize = 12;
// The most raw DEFLATE can give for one byte of stream: a match of 258 bytes is coded in two
// bits at the least (1032 bytes a byte).
constexpr std::int64_t kMaxInflateRatio = 1032;
// Raw DEFLATE never grows data by more than a few bytes per 16 KiB block.
constexpr std::uint64_t kMaxFileBytes = static_cast<std::uint64_t>(UserDataArchive::kMaxEntryBytes) +
                                        static_cast<std::uint64_t>(UserDataArchive::kMaxEntryBytes) / 64 + 1024;

void PutInt32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    out[at + 2] = static_cast<std::uint8_t>(v >> 16);
    out[at + 3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t GetUInt32(std::span<const std::uint8_t> in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8) |
           (static_cast<std::uint32_t>(in[at + 2]) << 16) | (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

std::int32_t GetInt32(std::span<const std::uint8_t> in, std::size_t at) {
    return static_cast<std::int32_t>(GetUInt32(in, at));
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += std::string(suffix);
    return result;
}

// The valid content of the entry file at `path`, with the raw file bytes beside it.
std::optional<std::vector<std::uint8_t>> ReadValid(const fs::path& path, std::vector<std::uint8_t>* rawOut = nullptr) {
    auto raw = ReadFileIfPresent(path, kMaxFileBytes, Links::Refuse);
    if (!raw) {
        Platform::ProcessLog().Warning("Cannot read " + path.string() + ": " + raw.error());
        return std::nullopt;
    }
    if (!*raw) return std::nullopt;
    auto data = UserDataArchive::Unpack(**raw);
    if (data && rawOut) *rawOut = std::move(**raw);
    return data;
}

}  // namespace

fs::path UserDataArchive::DirectoryPath() const {
    if (persistentDataPath_.empty()) return {};
    return persistentDataPath_ / std::string(kDirectoryName);
}

std::optional<fs::path> UserDataArchive::EntryPath(std::string_view name) const {
    if (persistentDataPath_.empty() || !IsSafeRelativePath(name)) return std::nullopt;
    return DirectoryPath() / fs::path(std::string(name));
}

std::vector<std::uint8_t> UserDataArchive::Pack(std::span<const std::uint8_t> data) {
    const std::uint32_t crc = Crc32(data);
    auto packed = Compress(data, DeflateFormat::Raw);
    if (!packed) throw std::bad_alloc();  // zlib fails only when out of memory
    std::vector<std::uint8_t> out(kHeaderSize + packed->size());
    std::copy(packed->begin(), packed->end(), out.begin() + kHeaderSize);
    PutInt32(out, 0, static_cast<std::uint32_t>(out.size() - kHeaderSize));
    PutInt32(out, 4, static_cast<std::uint32_t>(data.size()));
    PutInt32(out, 8, crc);
    return out;
}

std::optional<std::vector<std::uint8_t>> UserDataArchive::Unpack(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderSize) return std::nullopt;
    const std::int32_t packedLength = GetInt32(file, 0);
    const std::int32_t length = GetInt32(file, 4);
    const std::uint32_t storedCrc = GetUInt32(file, 8);
    if (packedLength < 0 || length < 0 || length > kMaxEntryBytes) return std::nullopt;
    if (kHeaderSize + static_cast<std::uint64_t>(packedLength) > file.size()) return std::nullopt;
    // An entry longer than its stream could inflate to would be mostly the zeros that pad short
    // data: no writer makes one, and it is refused before its length is allocated.
    if (length > static_cast<std::int64_t>(packedLength) * kMaxInflateRatio) return std::nullopt;

    auto inflated = Inflate(file.subspan(kHeaderSize, static_cast<std::size_t>(packedLength)), DeflateFormat::Raw,
                            static_cast<std::size_t>(length));
    if (inflated.status != InflateResult::Status::Ok) return std::nullopt;
    // Shorter data leaves the rest zero; check the CRC before allocating that tail.
    const std::size_t tail = static_cast<std::size_t>(length) - inflated.bytes.size();
    if (Crc32WithZeroTail(inflated.bytes, tail) != storedCrc) return std::nullopt;
    inflated.bytes.resize(static_cast<std::size_t>(length), 0);
    return std::move(inflated.bytes);
}

std::optional<std::vector<std::uint8_t>> UserDataArchive::Read(std::string_view name, bool allowBackup) const {
    try {
        const auto path = EntryPath(name);
        if (!path) return std::nullopt;
        if (auto data = ReadValid(*path)) return data;
        if (allowBackup) return ReadValid(WithSuffix(*path, kBackupSuffix));
    } catch (...) {
        // File-system trouble counts as no data.
        Platform::ProcessLog().Warning("UserDataArchive: " + std::string(name) + " is read as no data (" +
                                       Platform::CurrentExceptionText() + ")");
    }
    return std::nullopt;
}

bool UserDataArchive::Write(std::string_view name, std::span<const std::uint8_t> data, bool keepBackup) const {
    const auto path = EntryPath(name);
    return path && WriteFile(*path, data, keepBackup);
}

bool UserDataArchive::WriteFile(const fs::path& file, std::span<const std::uint8_t> data, bool keepBackup) {
    try {
        const fs::path* path = &file;
        std::error_code ec;
        fs::create_directories(path->parent_path(), ec);
        if (ec) return false;

        // The new file is written first and moved into place last, so that a failure on the
        // way leaves both the entry and its backup as they were.
        const auto packed = Pack(data);
        const fs::path temp = WithSuffix(*path, kTempSuffix);
        if (!WriteWholeFileDurable(temp, packed)) {
            fs::remove(temp, ec);
            return false;
        }
        if (keepBackup) {
            // Only a valid current version becomes the backup; a damaged one is replaced
            // without touching the backup. The copy goes through its own temporary file, so
            // the old backup stays whole until the new one is complete.
            std::vector<std::uint8_t> currentFile;
            if (ReadValid(*path, &currentFile) &&
                !ReplaceFileAtomically(WithSuffix(*path, kBackupSuffix), currentFile, ".tmp")) {
                fs::remove(temp, ec);
                return false;
            }
        }
        return MoveIntoPlace(temp, *path, Durability::Flushed);
    } catch (...) {
        return false;
    }
}

std::optional<std::vector<std::uint8_t>> UserDataArchive::LoadBytes(std::string_view name) const {
    return Read(name, true);
}

std::optional<std::string> UserDataArchive::LoadString(std::string_view name) const {
    auto bytes = LoadBytes(name);
    if (!bytes) return std::nullopt;
    return SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool UserDataArchive::SaveBytes(std::string_view name, std::span<const std::uint8_t> data) const {
    return Write(name, data, true);
}

bool UserDataArchive::SaveString(std::string_view name, std::string_view text) const {
    return Write(name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                 true);
}

}  // namespace Taleweave::Common
