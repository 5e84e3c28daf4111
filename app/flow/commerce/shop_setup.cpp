#include "app/flow/commerce/shop_setup.h"

#include <utility>

namespace Taleweave::App::Commerce {

SetupStep MakeShopSetupStep(PurchaseFlow& flow, Platform::FrameTasks& tasks) {
    return [&flow, &tasks](std::function<void()> done) {
        flow.InitIAP([&tasks, done = std::move(done)] {
            // The store posts its earlier run's open transactions right after its start, so
            // one end of frame later they have reached the flow.
            tasks.AtEndOfFrame([done] {
                if (done) done();
            });
        });
    };
}

}  // namespace Taleweave::App::Commerce
