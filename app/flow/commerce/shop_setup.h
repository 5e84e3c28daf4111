#pragma once
// The shop's step of the start sequence, in the form the app flow's shop hook takes.
//
// Calling the step with `done`: the purchase flow asks the server client for the login's
// store products and exchange items, starts the store with the products' ids, and fills the
// menu's shop with what the store sells and every exchange item. `done` then runs exactly
// once, at the end of that frame, when the store has also handed over the purchases of
// earlier runs that were paid and never confirmed; their crediting goes on in the
// background (credited: confirmed to the store and "PURCHASE_COMPLETE" shown; not credited:
// left pending and delivered again at the next start). When the store cannot start, `done`
// runs as well and the shop sets itself up again when the reader next opens it: the start
// sequence never waits on the store.
//
// The step refers to `flow` and `tasks`, which must outlive it.

#include <functional>

#include "app/flow/commerce/purchase_flow.h"
#include "platform/services/frame_tasks.h"

namespace Taleweave::App::Commerce {

using SetupStep = std::function<void(std::function<void()> done)>;

SetupStep MakeShopSetupStep(PurchaseFlow& flow, Platform::FrameTasks& tasks);

}  // namespace Taleweave::App::Commerce
