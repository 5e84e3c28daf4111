/*
 * Builds the app's flow from its services and ties it to the world's frames and pauses. A hidden
 * hook object passes each frame to the local save store and each pause to OnPause, which saves,
 * refreshes the status or shows an ad. The hooks check the run's token first, so a call that
 * arrives after the flow has ended does nothing.
 */
#include "app/flow/app_flow.h"

#include <stdexcept>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/not_copied.h"
#include "platform/core/world.h"

namespace Taleweave::App {

namespace {

// Called while the first member is initialised, so incomplete services throw before the controller
// or a chain is built on them.
AppFlowServices Complete(AppFlowServices services) {
    const std::vector<std::string_view> missing = services.Missing();
    if (!missing.empty()) {
        std::string names;
        for (std::string_view name : missing) {
            if (!names.empty()) names += ", ";
            names += name;
        }
        throw std::invalid_argument("the app flow's services lack " + names);
    }
    return services;
}

}  // namespace

// The flow's per-frame and pause hooks on a hidden object of the world. They call into the
// flow that set them: a copy of the object calls nobody.
class FlowHooks final : public Platform::Cloneable<FlowHooks> {
public:
    Platform::NotCopied<std::function<void(float)>> update;
    Platform::NotCopied<std::function<void(bool)>> pause;

    void Update() override {
        if (!*update) return;
        (*update)(GetWorld().UnscaledDeltaTime());
    }
    void OnApplicationPause(bool paused) override {
        if (*pause) (*pause)(paused);
    }
};

AppFlow::AppFlow(AppFlowServices services)
    : services_(Complete(std::move(services))),
      controller_(PlayController::Services{services_.loading, services_.texts, services_.log, services_.gameScreen,
                                           services_.products, services_.analytics}),
      start_(services_, run_, controller_),
      play_(services_, run_, start_, controller_) {
    // The start chain is built first and play_ needs it, so the link back can only be made here.
    start_.HandOverTo(play_);
    RegisterUserSettingsTypes();
    EnsureHooks();
}

AppFlow::~AppFlow() {
    // The world owns the hook object and may keep it longer than the flow; an empty handle means
    // it is already gone.
    if (FlowHooks* hooks = hooks_.Get()) {
        *hooks->update = nullptr;
        *hooks->pause = nullptr;
    }
    if (LocalSaveStore* store = play_.SaveStore()) store->FlushPending();
    run_.End();
}

void AppFlow::StartSequence() {
    EnsureHooks();
    start_.StartSequence();
}

void AppFlow::EnsureHooks() {
    // Makes repeated calls harmless, and replaces a hook object the world has destroyed.
    if (hooks_.Get()) return;
    FlowHooks& hooks = services_.world->CreateObject().AddComponent<FlowHooks>();
    std::weak_ptr<bool> alive = run_.Alive();
    *hooks.update = [this, alive](float seconds) {
        if (alive.expired()) return;
        if (LocalSaveStore* store = play_.SaveStore()) store->Tick(seconds);
    };
    *hooks.pause = [this, alive](bool paused) {
        if (!alive.expired()) OnPause(paused);
    };
    hooks_ = &hooks;
}

void AppFlow::OnPause(bool paused) {
    if (!play_.SaveStore()) {
        services_.crashNote("suspend", paused ? "pn" : "");
        return;
    }
    services_.crashNote("suspend", paused ? "ps" : "us");
    if (paused) {
        play_.SaveForPause(kPauseUploadSeconds);
    } else {
        start_.RefreshStatus();
        // Closing the ad resumes the engine, so none is shown over an engine that is already
        // paused.
        if (play_.GameStarted() && !services_.enginePaused()) {
            std::weak_ptr<bool> alive = run_.Alive();
            services_.menu.ShowAd("back", [this, alive](bool) {
                if (!alive.expired()) services_.pauseEngine(false);
            });
        }
    }
    services_.menu.SetAppPaused(paused);
    services_.crashNote("suspend", paused ? "pe" : "");
}

}  // namespace Taleweave::App
