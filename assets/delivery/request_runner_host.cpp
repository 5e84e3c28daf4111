/*
 * Finds or makes the component that holds a world's request runners, makes each runner when it is
 * first asked for, and polls them from the component's update.
 */
#include "assets/delivery/request_runner_host.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace Taleweave::App {

RequestRunnerHost& RequestRunnerHost::Ensure(Platform::World& world) {
    if (auto* host = world.FindComponent<RequestRunnerHost>(true)) return *host;
    return world.CreateObject(kObjectName).AddComponent<RequestRunnerHost>();
}

const std::shared_ptr<DownloadWorker>& RequestRunnerHost::Worker() {
    if (!worker_) worker_ = std::make_shared<DownloadWorker>();
    return worker_;
}

const std::shared_ptr<WebDownloader>& RequestRunnerHost::Downloader() {
    if (!downloader_) downloader_ = std::make_shared<WebDownloader>();
    return downloader_;
}

void RequestRunnerHost::Update() {
    // A runner nobody has asked for stays null and is skipped, not made here.
    if (worker_) worker_->Update();
    if (downloader_) downloader_->Update();
}

}  // namespace Taleweave::App
