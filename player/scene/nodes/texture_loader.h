#pragma once
// TextureLoader: the resource kind of textures in the batches' resource cache, the content
// layer's texture loader (assets/texture_loader.h): one loader loads the texture of its first
// resource name, in any picture format the content uses, and frees it on Release.

#include "assets/texture_loader.h"

namespace Taleweave::Player::Scene2DNodes {

using TextureLoader = App::TextureLoader;

}  // namespace Taleweave::Player::Scene2DNodes
