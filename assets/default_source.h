#pragma once
// The resource source the asset loaders read from when they are given none: the app's
// current story's source (Common::CommonServices::resourceSource). Sources that can tell where a resource
// lives (a file on the device or a web address) answer GetUrl; the audio loaders stream from
// such a file.

#include <memory>

#include "common/resource_source.h"

namespace Taleweave::App {

std::shared_ptr<Common::IResourceSource> DefaultResourceSource();

}  // namespace Taleweave::App
