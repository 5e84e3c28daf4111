#pragma once
// General: the module of the flow commands Jump, Expression and Condition. Each becomes one
// event on the batch's timeline; the two branching commands also close the timeline's section,
// so that the story holds at the branch until the engine has jumped. It registers with the
// engine while its component is enabled.

#include <memory>

#include "platform/core/component.h"
#include "player/engine/engine.h"

namespace Taleweave::Player {

namespace Commands {
class Condition;
class Expression;
class Jump;
}  // namespace Commands

class General final : public Platform::Cloneable<General>, public Engine::IModule {
public:
    General() = default;

    // Engine::IModule
    void SetEnabled(bool enabled) override;
    void PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) override;
    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) override;
    void BeginBatch(Animator& animator, const Engine::CommandList& commands, IResourceSource& resources) override;
    void UpdateModule(Animator& animator, float deltaTime) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // What Apply picks by the command's class.
    void ScheduleJump(const std::shared_ptr<Commands::Jump>& jump, Animator& animator);
    void ScheduleExpression(const std::shared_ptr<Commands::Expression>& expression, Animator& animator);
    void ScheduleCondition(const std::shared_ptr<Commands::Condition>& condition, Animator& animator);
};

}  // namespace Taleweave::Player
