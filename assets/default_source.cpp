/*
 * Looks the current source up on each call; nothing is cached.
 */
#include "assets/default_source.h"

namespace Taleweave::App {

std::shared_ptr<Common::IResourceSource> DefaultResourceSource() { return Common::IResourceSource::Current(); }

}  // namespace Taleweave::App
