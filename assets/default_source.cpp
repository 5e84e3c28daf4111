#include "assets/default_source.h"

namespace Taleweave::App {

void SetDefaultResourceSource(std::shared_ptr<Common::IResourceSource> source) {
    Common::IResourceSource::SetCurrent(std::move(source));
}

std::shared_ptr<Common::IResourceSource> DefaultResourceSource() { return Common::IResourceSource::Current(); }

}  // namespace Taleweave::App
