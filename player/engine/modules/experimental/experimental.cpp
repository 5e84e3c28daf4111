#include "player/engine/modules/experimental/experimental.h"

#include "player/engine/commands/experimental.h"

namespace Taleweave::Player {

void Experimental::OnEnable() { Engine::RegisterModule<Experimental>(*this, false, 0); }

void Experimental::OnDisable() { Engine::UnregisterModule(*this); }

void Experimental::SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

void Experimental::PrepareResources(const Engine::CommandList& /*commands*/, IResourcePreloader& /*preloader*/) {}

bool Experimental::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& /*resources*/) {
    auto margin = std::dynamic_pointer_cast<Commands::Experimental::TextBoxLeftMargin>(command);
    if (!margin) return false;
    Platform::Handle<Experimental> self(this);
    animator.AddEvent(margin->id, margin->startTime, [self, margin](float) {
        Experimental* module = self.Get();
        if (module != nullptr && module->textBoxRect_) module->textBoxRect_(margin->value);
    });
    return true;
}

void Experimental::BeginBatch(Animator& /*animator*/, const Engine::CommandList& /*commands*/,
                              IResourceSource& /*resources*/) {}

void Experimental::UpdateModule(Animator& /*animator*/, float /*deltaTime*/) {}

}  // namespace Taleweave::Player
