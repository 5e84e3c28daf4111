#pragma once
// RequestRunnerHost: the engine object "WebResProvider" whose component holds a world's two
// request runners, the download worker of the web resource providers and the downloader of
// the plain web providers, and advances them once per frame. Whoever makes a provider hands it
// the runner of the world it plays in (Worker, Downloader); each is made on first use. The
// providers keep their runner: should the object be destroyed, a later Ensure makes a new host
// with new runners, and the old ones move no more.

#include <memory>

#include "assets/delivery/request_runners.h"
#include "platform/core/component.h"

namespace Taleweave::Platform {
class World;
}

namespace Taleweave::App {

class RequestRunnerHost final : public Platform::Cloneable<RequestRunnerHost> {
public:
    static constexpr const char* kObjectName = "WebResProvider";

    RequestRunnerHost() = default;
    // A copy holds runners of its own: a runner moves on one host's frames only.
    RequestRunnerHost(const RequestRunnerHost& other) : Cloneable(other) {}

    // The host in `world`, made (on a new root object) when there is none.
    static RequestRunnerHost& Ensure(Platform::World& world);

    const std::shared_ptr<DownloadWorker>& Worker();
    const std::shared_ptr<WebDownloader>& Downloader();

protected:
    void Update() override;

private:
    std::shared_ptr<DownloadWorker> worker_;
    std::shared_ptr<WebDownloader> downloader_;
};

}  // namespace Taleweave::App
