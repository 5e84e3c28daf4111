#pragma once
// The UI benchmarks' screen: a 540 x 960 headless window with its render device and a world
// with a capturing log; `world` stays empty when there is no headless GL. The process has
// started a thread, as the app's has (see threaded_process.h).

#include <memory>

#include "bench/support/threaded_process.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/render/render_device.h"

namespace Taleweave::Platform::Bench {

struct HeadlessScreen {
    std::unique_ptr<Host> host;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<World> world;

    HeadlessScreen() {
        HostOptions options;
        options.width = 540;
        options.height = 960;
        options.headless = true;
        host = Host::Create(options).host;
        if (!host) return;
        device = RenderDevice::Create().device;
        if (!device) return;
        device->SetScreenSize(540, 960);
        world = std::make_unique<World>(std::make_shared<CaptureSink>());
    }
    // One frame as the host runs it, without drawing.
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) {
            world->Tick(1.0f / 60.0f);
            device->EndFrame();
        }
    }
};

}  // namespace Taleweave::Platform::Bench
