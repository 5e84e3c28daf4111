#pragma once
// The desktop's outside analytics services, put together for AnalyticsService: the log-only
// attribution, messaging and social services, answering through the frame tasks, and the
// install referrer of the environment (TW_INSTALL_REFERRER).

#include <memory>
#include <optional>
#include <string>

#include "app/flow/analytics_service.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::App {

// `deferredLink`: the link the desktop's social SDK reports as the one the app was installed
// through (none: no link).
AnalyticsOutside DesktopAnalyticsOutside(Platform::Logger& log, Platform::FrameTasks& tasks,
                                         std::optional<std::string> deferredLink = std::nullopt);

}  // namespace Taleweave::App
