/*
 * Finds, reads and fills the banners' picture folder. The loader made here turns a name into a
 * file path by its digest and tries that file first; failing that it asks the base source, decodes
 * the bytes and stores them if they made a picture. Trouble with the disk is not reported: a
 * failed read leads to the base source, and a failed write leaves the picture unstored but still
 * shown.
 */
#include "player/ui/menus/banner_cache.h"

#include <fcntl.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "platform/host/png_file.h"
#include "platform/render/texture.h"

namespace Taleweave::Player::UI {

namespace fs = std::filesystem;

namespace {

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const fs::path& path) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. The type
    // and size are then checked on the open descriptor, not on the path, so they belong to the
    // very file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (64 << 20)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // read may return fewer bytes than asked, so it is repeated until the size seen by fstat is
    // reached; a file that ends sooner counts as unreadable.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done != bytes.size()) return std::nullopt;
    return bytes;
}

void StoreFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::random_device random;
    // The temporary file lies beside its target because rename cannot cross file systems. With the
    // random suffix and O_EXCL, two writers of one picture do not share a file.
    const fs::path temp = path.string() + ".tmp" + std::to_string(random());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The bytes are flushed before the rename, so that the final name is not given to a file whose
    // data may not have reached the disk.
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    // rename replaces a planted link itself, never what it points to.
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) ::unlink(temp.c_str());
}

std::shared_ptr<Platform::Texture> Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 16) return nullptr;
    Platform::PixelImage picture;
    if (!Platform::DecodePng(bytes, picture).empty()) return nullptr;
    return Platform::Texture2D::FromImage(picture).texture;
}

}  // namespace

fs::path UserCacheFolder(std::string_view name) {
    fs::path root;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
        root = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && fs::path(home).is_absolute()) {
        root = fs::path(home) / ".cache";
    } else {
        return {};
    }
    // filename() keeps the last part of `name`, so "a/b" gives "taleweave/b" and a name with
    // slashes adds no further levels.
    const fs::path folder = root / "taleweave" / fs::path(std::string(name)).filename();
    std::error_code error;
    fs::create_directories(folder, error);
    ::chmod(folder.c_str(), 0700);
    return folder;
}

fs::path CachedPicturePath(const fs::path& folder, std::string_view name) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string file;
    // Two hex digits per byte, high half first: 0xAF becomes "af", and the 32 bytes of the digest
    // make a name of 64 characters, whatever the picture's name contains.
    for (unsigned char b : digest) {
        file.push_back(kHex[b >> 4]);
        file.push_back(kHex[b & 15]);
    }
    return folder / file;
}

PictureLoader MakeDiskPictureCache(fs::path folder, std::shared_ptr<Common::IResourceSource> base) {
    return [folder = std::move(folder), base = std::move(base)](
               const std::string& name, std::function<void(std::shared_ptr<Platform::Texture>)> onLoaded) {
        if (name.empty()) {
            onLoaded(nullptr);
            return;
        }
        const fs::path path = folder.empty() ? fs::path() : CachedPicturePath(folder, name);
        if (!path.empty()) {
            if (auto bytes = ReadRegularFile(path)) {
                onLoaded(Decode(*bytes));
                return;
            }
        }
        if (!base) {
            onLoaded(nullptr);
            return;
        }
        base->LoadData(name, [path, onLoaded](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
            std::shared_ptr<Platform::Texture> texture;
            if (data != nullptr && size > 0) {
                const std::span<const std::uint8_t> bytes(data, static_cast<size_t>(size));
                texture = Decode(bytes);
                if (texture && !path.empty()) StoreFile(path, bytes);
            }
            // The bytes belong to the source until release, so decoding and storing come before
            // it; the texture no longer needs them.
            if (release) release();
            onLoaded(std::move(texture));
        });
    };
}

}  // namespace Taleweave::Player::UI
