/*
 * Builds the step that follows a login: it loads the drama, checks its package name, prepares the
 * cache folder, downloads the resources list and hands over the drama with a provider for its
 * files. The parts run as a chain of callbacks, so a failure at one point ends the chain and is
 * reported through the same deferred handler. The package name becomes a folder name, so nothing
 * touches the disk before it has passed the check.
 */
#include "app/flow/server/open_drama_step.h"

#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/flow/server/drama_paths.h"
#include "app/flow/server/task_runner.h"
#include "assets/delivery/resource_provider.h"
#include "common/common_services.h"

namespace Taleweave::App {

namespace fs = std::filesystem;

namespace {

// The package name as the log may show it: in quotes, bytes outside printable ASCII as \xNN,
// cut after 64 bytes.
std::string Quoted(std::string_view name) {
    constexpr std::size_t kShown = 64;
    std::string out = "\"";
    for (const char c : name.substr(0, kShown)) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up and would then
        // give a wrong index into kHex. A line break, byte 0x0A, comes out as \x0a.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    out += name.size() > kShown ? "\"..." : "\"";
    return out;
}

constexpr std::string_view kPackageRule =
    ": the cache folder takes only ASCII letters, digits and '_' in parts joined by single dots, at most 255 bytes";

// Runs `then` on a later frame, or now without a world.
void Later(std::function<void()> then) {
    // The function is not moved into After, so it can still be called here when After returns
    // false.
    if (!TaskRunner::After(0.0f, then)) then();
}

}  // namespace

// Moves regular files from the old folder into the new one, then deletes the old folder with
// whatever is left in it. If the new folder cannot be made or the listing fails, the old one
// stays, so a later call can try again.
void MoveLegacyCache(const fs::path& legacyFolder, const fs::path& cacheFolder) {
    std::error_code error;
    // Does not follow links: if the old folder is itself a link, the move is skipped and just the
    // link is removed.
    const fs::file_status status = fs::symlink_status(legacyFolder, error);
    if (error || !fs::exists(status)) return;
    if (fs::is_directory(status)) {
        fs::create_directories(cacheFolder, error);
        if (error) return;
        fs::directory_iterator it(legacyFolder, error), end;
        for (; !error && it != end; it.increment(error)) {
            std::error_code fileError;
            if (!fs::is_regular_file(it->symlink_status(fileError)) || fileError) continue;
            const fs::path target = cacheFolder / it->path().filename();
            // A file already in the new folder is kept, since a rename could replace it.
            if (fs::exists(fs::symlink_status(target, fileError))) continue;
            fs::rename(it->path(), target, fileError);
        }
        if (error) return;
    }
    fs::remove_all(legacyFolder, error);
}

OpenDramaStep MakeOpenDramaStep(ServerClient& client, OpenDramaOptions options) {
    // The callbacks may run long after this function has returned, so they share ownership of the
    // options. The client is captured by reference and must outlive the step and its pending
    // callbacks.
    auto shared = std::make_shared<const OpenDramaOptions>(std::move(options));
    return [&client, shared](const LoginResult& login, std::function<void(OpenedDrama)> onOpened,
                             std::function<void(std::string)> failure) {
        // Some failures are known before anything is sent; they too are told on a later frame.
        auto onFailure = [failure](std::string message) {
            Later([failure, message = std::move(message)] { failure(message); });
        };
        client.LoadDramaData(
            login.manifest,
            [&client, shared, onOpened, onFailure](std::shared_ptr<const DramaData> drama) {
                if (!drama || !IsValidPackageName(drama->package)) {
                    std::string message(kInvalidPackageMessage);
                    message += ' ';
                    message += Quoted(drama ? std::string_view(drama->package) : std::string_view());
                    message += kPackageRule;
                    onFailure(std::move(message));
                    return;
                }
                const fs::path cacheFolder =
                    shared->cacheRoot.empty() ? fs::path() : shared->cacheRoot / drama->package;
                // With no cache root the folder stays empty and there is nowhere to move old files
                // to.
                if (!cacheFolder.empty() && !shared->legacyCacheRoot.empty()) {
                    // Done before the provider is made, so that it starts with the moved files in
                    // place.
                    MoveLegacyCache(shared->legacyCacheRoot / drama->package, cacheFolder);
                }
                client.DownloadResourcesList(
                    [shared, drama, cacheFolder, onOpened](const std::vector<ResourceInfo>& list) {
                        auto provider = std::make_shared<WebResourceProvider>(
                            ResourceEntriesOf(list), true, cacheFolder, fs::path(), shared->provider);
                        provider->RemoveStaleFiles();
                        // Installed before onOpened runs, so code started from that callback
                        // already finds this provider as the current source.
                        if (shared->installAsDefault) Common::CommonServices::Current().resourceSource = provider;
                        onOpened(OpenedDrama{drama, provider});
                    },
                    onFailure);
            },
            onFailure);
    };
}

}  // namespace Taleweave::App
