#pragma once
// The picture cache of the house banners: a folder of the user's own cache (never a shared
// temporary folder) holding each downloaded picture under a digest of its name. A picture is
// read from the folder when it is there and fetched through the base source otherwise, then
// stored (written to a new file and renamed into place; links are never followed).

#include <filesystem>
#include <memory>
#include <string_view>

#include "common/resource_source.h"
#include "player/ui/menus/menu_controller.h"

namespace Taleweave::Player::UI {

// $XDG_CACHE_HOME (when absolute) or ~/.cache, joined with "taleweave" and `name`; made with
// owner-only access when missing. Empty when there is no home to put it in.
std::filesystem::path UserCacheFolder(std::string_view name);
// The file a picture name is kept in below `folder`.
std::filesystem::path CachedPicturePath(const std::filesystem::path& folder, std::string_view name);
// A loader over `folder` and `base`; pictures are decoded as PNG into textures (none when a
// picture is missing, shorter than 16 bytes or not a picture).
PictureLoader MakeDiskPictureCache(std::filesystem::path folder, std::shared_ptr<Common::IResourceSource> base);

}  // namespace Taleweave::Player::UI
