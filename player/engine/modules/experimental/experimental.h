#pragma once
// Experimental: a small engine module for commands outside the main modules. It handles
// TextBoxLeftMargin, which moves the text box horizontally at its time in the batch (a jump
// to the new x, kept after the batch ends).
//
// The text box rectangle is the screen's: the screen gives the module a setter of that
// rectangle's local x (y and z kept). The component registers with the engine (at the end of
// the module list) while enabled. Main thread only.

#include <functional>
#include <memory>

#include "platform/core/component.h"
#include "player/engine/engine.h"

namespace Taleweave::Player {

namespace Commands::Experimental {
class TextBoxLeftMargin;
}

class Experimental final : public Platform::Cloneable<Experimental>, public Engine::IModule {
public:
    // Sets the local x of the text box rectangle, keeping y and z.
    using TextBoxRect = std::function<void(float x)>;

    Experimental() = default;
    explicit Experimental(TextBoxRect textBoxRect) : textBoxRect_(std::move(textBoxRect)) {}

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
    void ScheduleTextBoxLeftMargin(const std::shared_ptr<Commands::Experimental::TextBoxLeftMargin>& margin,
                                   Animator& animator);

    TextBoxRect textBoxRect_;
};

}  // namespace Taleweave::Player
