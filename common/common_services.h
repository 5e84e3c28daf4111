#pragma once
// CommonServices: what one running story holds in the common layer, over the platform's
// context (Platform::Context): the resource source readers fall back on. The app's story record
// extends it; a test of this layer makes one current with CommonServices::Scope.

#include <memory>

#include "common/resource_source.h"
#include "platform/core/context.h"

namespace Taleweave::Common {

struct CommonServices : Platform::Context {
    using Scope = Platform::Context::ScopeOf<CommonServices>;

    // The current story's record; one of a lower layer is a wiring fault (a std::logic_error).
    static CommonServices& Current() { return Platform::Context::CurrentAs<CommonServices>(); }

    // The fields, declared once (Platform::Context says how).
    // clang-format off
#define TW_COMMON_SERVICES_FIELDS(F)                                                                 \
    /* IResourceSource::Current(): the source the app reads resources from when a reader is */   \
    /* given none (none until set: loads answer none at once). */                                 \
    F(Optional, std::shared_ptr<IResourceSource>, resourceSource, )
    TW_RECORD_FIELDS(CommonServices, Platform::Context, TW_COMMON_SERVICES_FIELDS)
    // clang-format on
};

}  // namespace Taleweave::Common
