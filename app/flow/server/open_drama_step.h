#pragma once
// The app flow's drama step after login: the drama of the login's manifest, its resources
// list, and the drama's web resource provider over the cache folder <cache root>/<package>,
// which becomes the app's default provider.

#include <filesystem>

#include "app/flow/server/opened_drama.h"
#include "app/flow/server/server_client.h"
#include "assets/delivery/web_resource_provider.h"

namespace Taleweave::App {

struct OpenDramaOptions {
    // The folder that holds each drama's cache folder ("data" of the persistent data folder);
    // empty: the provider keeps no cache.
    std::filesystem::path cacheRoot;
    // The folder of the older caches ("app/assets" of the temporary cache folder): the files of
    // its <package> folder move into the cache folder and the folder is removed. Empty: none.
    std::filesystem::path legacyCacheRoot;
    // The provider's worker (needed), free-space source and log.
    WebResourceProviderOptions provider;
    // Make the provider the app's default provider.
    bool installAsDefault = true;
};

// The start of the failure of a drama whose package cannot name a folder, which goes on with
// the name (quoted) and the rule it breaks; nothing on the device is touched.
inline constexpr std::string_view kInvalidPackageMessage = "Unable to open drama: invalid package name";

// The step over `client`, which must outlive it. Its failures are the client's texts (an
// error-table key such as "CDN_ERROR", or a log text) and kInvalidPackageMessage.
OpenDramaStep MakeOpenDramaStep(ServerClient& client, OpenDramaOptions options);

// Moves the files directly in `legacyFolder` into `cacheFolder` under their names (a file that
// cannot be moved stays), then removes `legacyFolder` with what it still holds. Errors end the
// move quietly. A `legacyFolder` that is a link is only unlinked, and links inside it never move.
void MoveLegacyCache(const std::filesystem::path& legacyFolder, const std::filesystem::path& cacheFolder);

}  // namespace Taleweave::App
