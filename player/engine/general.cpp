#include "player/engine/general.h"

#include "platform/core/object.h"
#include "player/engine/commands/flow.h"

namespace Taleweave::Player {

void General::SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

void General::PrepareResources(const Engine::CommandList&, IResourcePreloader&) {}

bool General::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource&) {
    if (auto jump = std::dynamic_pointer_cast<Commands::Jump>(command)) {
        animator.AddEvent(jump->id, jump->startTime, [jump](float) {
            if (Engine::IsPlaying()) Engine::Jump(jump->nextID, true, nullptr);
        });
        animator.BeginSection();
        return true;
    }
    if (auto expression = std::dynamic_pointer_cast<Commands::Expression>(command)) {
        animator.AddEvent(expression->id, expression->startTime, [expression](float) {
            if (Engine::IsPlaying()) Engine::ExecuteOnce(expression, expression->expression);
        });
        return true;
    }
    if (auto condition = std::dynamic_pointer_cast<Commands::Condition>(command)) {
        animator.AddEvent(condition->id, condition->startTime, [condition](float) {
            // Evaluated when the event fires, on the variables as the story has changed them.
            if (!Engine::IsPlaying()) return;
            const bool holds = Engine::EvaluateCondition(condition->condition);
            Engine::Jump(holds ? condition->nextID : condition->elseID, true, nullptr);
        });
        animator.BeginSection();
        return true;
    }
    return false;
}

void General::BeginBatch(Animator&, const Engine::CommandList&, IResourceSource&) {}

void General::UpdateModule(Animator&, float) {}

void General::OnEnable() { Engine::RegisterModule<General>(*this, false, 0); }

void General::OnDisable() { Engine::UnregisterModule(*this); }

}  // namespace Taleweave::Player
