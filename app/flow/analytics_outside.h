#pragma once
// The desktop's outside analytics services, put together for AnalyticsService: the log-only
// attribution, messaging and social services, answering through the task runner, and the
// install referrer of the environment (TW_INSTALL_REFERRER).

#include <memory>
#include <optional>
#include <string>

#include "app/flow/analytics_service.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::App {

// FrameTasks on the task runner: an end-of-frame task runs on the next frame.
class TaskRunnerFrameTasks final : public Platform::FrameTasks {
public:
    void AtEndOfFrame(std::function<void()> task) override;
    void After(double seconds, std::function<void()> task) override;
};

// `deferredLink`: the link the desktop's social SDK reports as the one the app was installed
// through (none: no link).
AnalyticsOutside DesktopAnalyticsOutside(Platform::Logger& log, Platform::FrameTasks& tasks,
                                         std::optional<std::string> deferredLink = std::nullopt);

}  // namespace Taleweave::App
