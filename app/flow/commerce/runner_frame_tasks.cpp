/*
 * Hands the frame tasks to TaskRunner, either at the end of the frame or after a delay; when it
 * can't take one, the task is dropped with an error in the log.
 */
#include "app/flow/commerce/runner_frame_tasks.h"

#include <algorithm>
#include <utility>

#include "app/flow/server/task_runner.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"

namespace Taleweave::App::Commerce {

namespace {

// The task is taken by value so that the suspended routine owns it; a reference could dangle by
// the frame's end.
Platform::Routine AtEnd(std::function<void()> task) {
    co_await Platform::EndOfFrame();
    if (task) task();
}

}  // namespace

void RunnerFrameTasks::AtEndOfFrame(std::function<void()> task) {
    if (!TaskRunner::Run(AtEnd(std::move(task)))) log_.Error("frame tasks: no world to run a task on; it is dropped");
}

void RunnerFrameTasks::After(double seconds, std::function<void()> task) {
    if (!TaskRunner::After(static_cast<float>(std::max(0.0, seconds)), std::move(task)))
        log_.Error("frame tasks: no world to run a timed task on; it is dropped");
}

double RunnerFrameTasks::Now() const { return world_.UnscaledTimeAsDouble(); }

}  // namespace Taleweave::App::Commerce
