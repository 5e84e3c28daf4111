#pragma once
// EngineLink: the story engine's operations the scene calls back into: whether the story
// plays, pausing it around a rebuild, and jumping when a clickable object is tapped. The scene
// uses the story engine's (StoryEngine) unless it is given another (Scene2D::engineLink, as
// tests do).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Taleweave::Player {

class EngineLink {
public:
    virtual ~EngineLink() = default;
    // The story's time runs and no batch is being prepared.
    virtual bool IsPlaying() const = 0;
    virtual bool Paused() const = 0;
    virtual void SetPaused(bool paused) = 0;
    // Raised by every change of the pause flag, whoever makes it; lets the scene tell whether
    // someone else paused the story after it did.
    virtual std::uint64_t PauseChanges() const = 0;
    // Continues the story at the command (or state) `id`, playing.
    virtual void Jump(const std::string& id) = 0;

    // The story engine's static operations (of the current story's engine).
    static const std::shared_ptr<EngineLink>& StoryEngine();
};

}  // namespace Taleweave::Player
