#pragma once
// What the login's drama step hands to the play steps: the drama description and the
// resource provider that reads (and downloads) the drama's files.
#include <functional>
#include <memory>
#include <string>

#include "app/flow/server/game_progress.h"

namespace Taleweave::App {

class ResourceProvider;
struct LoginResult;

struct OpenedDrama {
    std::shared_ptr<const DramaData> drama;
    // Becomes the app's default resource provider while the drama is open.
    std::shared_ptr<ResourceProvider> provider;
};

// Fetches (or reads from the device) the drama named by a login answer and prepares its
// provider. Calls exactly one of the callbacks, later; the failure text is an error-table
// key or a log text, as AppFlow::ShowError takes it.
using OpenDramaStep = std::function<void(const LoginResult& login, std::function<void(OpenedDrama)> onOpened,
                                         std::function<void(std::string error)> onFailure)>;

}  // namespace Taleweave::App
