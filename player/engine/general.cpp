/*
 * Turns flow commands into timed callbacks: Apply picks a scheduling method by the command's
 * class, and that method adds an event which calls the engine when it fires. The callbacks capture
 * the command by shared pointer, which keeps it alive until they are dropped, and never capture
 * the module itself. Each one checks that the engine is playing at the moment it fires, not when
 * it is scheduled.
 */
#include "player/engine/general.h"

#include "platform/core/object.h"
#include "platform/core/type_dispatch.h"
#include "player/engine/commands/flow.h"

namespace Taleweave::Player {

void General::SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

void General::PrepareResources(const Engine::CommandList&, IResourcePreloader&) {}

bool General::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource&) {
    using Table = Platform::TypeDispatch<General, const std::shared_ptr<Command>&, Animator&>;
    // Built once and shared by all instances, since the module is passed in with each call.
    static const Table kTable{Table::On<Commands::Jump, &General::ScheduleJump>(),
                              Table::On<Commands::Expression, &General::ScheduleExpression>(),
                              Table::On<Commands::Condition, &General::ScheduleCondition>()};
    return kTable(*this, command, animator);
}

void General::ScheduleJump(const std::shared_ptr<Commands::Jump>& jump, Animator& animator) {
    animator.AddEvent(jump->id, jump->startTime, [jump](float) {
        if (Engine::IsPlaying()) Engine::Jump(jump->nextID, true, nullptr);
    });
    animator.BeginSection();
}

// Unlike the two branching commands this begins no new section, because running an expression does
// not divert the story.
void General::ScheduleExpression(const std::shared_ptr<Commands::Expression>& expression, Animator& animator) {
    animator.AddEvent(expression->id, expression->startTime, [expression](float) {
        if (Engine::IsPlaying()) Engine::ExecuteOnce(expression, expression->expression);
    });
}

void General::ScheduleCondition(const std::shared_ptr<Commands::Condition>& condition, Animator& animator) {
    animator.AddEvent(condition->id, condition->startTime, [condition](float) {
        // Evaluated when the event fires, on the variables as the story has changed them.
        if (!Engine::IsPlaying()) return;
        const bool holds = Engine::EvaluateCondition(condition->condition);
        // Exactly one branch is taken: nextID when the condition holds, elseID otherwise.
        Engine::Jump(holds ? condition->nextID : condition->elseID, true, nullptr);
    });
    animator.BeginSection();
}

void General::BeginBatch(Animator&, const Engine::CommandList&, IResourceSource&) {}

void General::UpdateModule(Animator&, float) {}

void General::OnEnable() { Engine::RegisterModule<General>(*this, false, 0); }

void General::OnDisable() { Engine::UnregisterModule(*this); }

}  // namespace Taleweave::Player
