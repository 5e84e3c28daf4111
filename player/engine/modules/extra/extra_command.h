#pragma once
// ExtraCommand<T>: lets a host add a command kind of its own without writing a module. The
// module calls the host's onLoad for every T of a batch while its resources are prepared, and
// onExecute when a T's time is reached on the timeline, at most once per command id in a batch
// (a T without an id runs every time its event runs).
//
// RegisterExtraCommand<T>(onLoad, onExecute) replaces the extra-command module of T, if any
// (also while the engine is disabled), and registers the new one at the end of the module
// list. The module of each T is kept in the current story context, and ends with it. Main
// thread only.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_set>

#include "player/engine/engine.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {

template <class T>
class ExtraCommand final : public Engine::IModule {
    static_assert(std::is_base_of_v<Command, T>, "ExtraCommand: T must be a Command");

public:
    using Callback = std::function<void(T&)>;

    ExtraCommand(Callback onLoad, Callback onExecute)
        : onLoad_(std::move(onLoad)), onExecute_(std::move(onExecute)), self_(std::make_shared<ExtraCommand*>(this)) {}
    ExtraCommand(const ExtraCommand&) = delete;
    ExtraCommand& operator=(const ExtraCommand&) = delete;

    void SetEnabled(bool /*enabled*/) override {}

    void PrepareResources(const Engine::CommandList& commands, IResourcePreloader& /*preloader*/) override {
        if (!onLoad_) return;
        for (const auto& command : commands) {
            if (auto* typed = dynamic_cast<T*>(command.get())) onLoad_(*typed);
        }
    }

    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& /*resources*/) override {
        auto typed = std::dynamic_pointer_cast<T>(command);
        if (!typed) return false;
        if (!onExecute_) return true;  // accepted; nothing happens at its time
        std::weak_ptr<ExtraCommand*> self = self_;
        animator.AddEvent(typed->id, typed->startTime, [self, typed](float) {
            if (auto alive = self.lock()) (*alive)->Execute(*typed);
        });
        return true;
    }

    void BeginBatch(Animator& /*animator*/, const Engine::CommandList& /*commands*/,
                    IResourceSource& /*resources*/) override {
        executedIDs_.clear();
    }

    void UpdateModule(Animator& /*animator*/, float /*deltaTime*/) override {}

private:
    void Execute(T& command) {
        const bool hasID = !command.id.empty();
        if (hasID && executedIDs_.contains(command.id)) return;
        // Copy the id first: the callback may change the record.
        std::string id = command.id;
        onExecute_(command);
        if (hasID) executedIDs_.insert(std::move(id));
    }

    Callback onLoad_;
    Callback onExecute_;
    std::unordered_set<std::string> executedIDs_;
    // Timeline events outlive a replaced module; they check this first.
    std::shared_ptr<ExtraCommand*> self_;
};

// Installs the extra-command module of T with these callbacks, replacing the previous one.
template <class T>
void RegisterExtraCommand(typename ExtraCommand<T>::Callback onLoad, typename ExtraCommand<T>::Callback onExecute) {
    std::unique_ptr<Engine::IModule>& slot = StoryContext::Current().extraCommands[std::type_index(typeid(T))];
    if (slot) {
        Engine::UnregisterModule(*slot);
        // Destroying it also takes it out of a disabled engine's list, which ignores
        // unregistration.
        slot.reset();
    }
    auto module = std::make_unique<ExtraCommand<T>>(std::move(onLoad), std::move(onExecute));
    Engine::RegisterModule<ExtraCommand<T>>(*module, false, 0);
    slot = std::move(module);
}

// The installed module of T, or null.
template <class T>
ExtraCommand<T>* FindExtraCommand() {
    const auto& modules = StoryContext::Current().extraCommands;
    const auto found = modules.find(std::type_index(typeid(T)));
    return found == modules.end() ? nullptr : static_cast<ExtraCommand<T>*>(found->second.get());
}

}  // namespace Taleweave::Player
