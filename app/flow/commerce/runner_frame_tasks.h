#pragma once
// RunnerFrameTasks: the services' frame tasks on the app's task runner, so that the store,
// the ad networks and the commerce flows answer on the app's own frames. An end-of-frame task
// runs in the end-of-frame pass of the frame that queued it (the next one when queued from
// inside that pass); a timed task after that many seconds of unscaled frame time, the clock
// `Now` reads (that of the world it is given). When the task runner has no world nothing can
// run: the task is dropped and an error is logged.

#include <functional>

#include "platform/services/frame_tasks.h"

namespace Taleweave::Platform {
class Logger;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::App::Commerce {

class RunnerFrameTasks final : public Platform::FrameTasks {
public:
    // `world` (the task runner's) outlives the tasks.
    RunnerFrameTasks(Platform::Logger& log, const Platform::World& world) : log_(log), world_(world) {}
    void AtEndOfFrame(std::function<void()> task) override;
    void After(double seconds, std::function<void()> task) override;
    double Now() const override;

private:
    Platform::Logger& log_;
    const Platform::World& world_;
};

}  // namespace Taleweave::App::Commerce
