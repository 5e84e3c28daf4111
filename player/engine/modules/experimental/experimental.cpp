/*
 * Puts a left-margin command on the timeline and hands its value to the screen's setter when its
 * start time comes. Apply picks the handler by the command's class, and the handler only leaves an
 * event behind. The preparation, batch and frame hooks do nothing, so no margin is remembered or
 * reset here.
 */
#include "player/engine/modules/experimental/experimental.h"

#include "platform/core/type_dispatch.h"
#include "player/engine/commands/experimental.h"

namespace Taleweave::Player {

void Experimental::OnEnable() { Engine::RegisterModule<Experimental>(*this, false, 0); }

void Experimental::OnDisable() { Engine::UnregisterModule(*this); }

void Experimental::SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

void Experimental::PrepareResources(const Engine::CommandList& /*commands*/, IResourcePreloader& /*preloader*/) {}

bool Experimental::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& /*resources*/) {
    using Table = Platform::TypeDispatch<Experimental, const std::shared_ptr<Command>&, Animator&>;
    // Built once, at the first call, and shared by all instances, which is why the module is
    // passed in with each command.
    static const Table kTable{
        Table::On<Commands::Experimental::TextBoxLeftMargin, &Experimental::ScheduleTextBoxLeftMargin>()};
    return kTable(*this, command, animator);
}

void Experimental::ScheduleTextBoxLeftMargin(const std::shared_ptr<Commands::Experimental::TextBoxLeftMargin>& margin,
                                             Animator& animator) {
    // The event may run after the component is gone, so it holds a handle and checks it instead of
    // keeping this. The captured pointer keeps the command alive until then.
    Platform::Handle<Experimental> self(this);
    animator.AddEvent(margin->id, margin->startTime, [self, margin](float) {
        Experimental* module = self.Get();
        // A module made without a setter still takes the command, but nothing moves.
        if (module != nullptr && module->textBoxRect_) module->textBoxRect_(margin->value);
    });
}

void Experimental::BeginBatch(Animator& /*animator*/, const Engine::CommandList& /*commands*/,
                              IResourceSource& /*resources*/) {}

void Experimental::UpdateModule(Animator& /*animator*/, float /*deltaTime*/) {}

}  // namespace Taleweave::Player
