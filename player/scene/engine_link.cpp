#include "player/scene/engine_link.h"

#include "player/engine/engine.h"
#include "player/scene/scene_services.h"

namespace Taleweave::Player {

namespace {

// The story engine's static operations.
class StoryEngineLink final : public EngineLink {
public:
    bool IsPlaying() const override { return Engine::IsPlaying(); }
    bool Paused() const override { return Engine::Paused(); }
    void SetPaused(bool paused) override { Engine::SetPaused(paused); }
    std::uint64_t PauseChanges() const override { return Engine::PauseChanges(); }
    void Jump(const std::string& id) override { Engine::Jump(id, true, nullptr); }
};

}  // namespace

EngineLink& EngineLink::Current() {
    static StoryEngineLink engine;  // no state: it forwards to the current story's engine
    const auto& link = SceneServices::Current().engineLink;
    return link ? *link : static_cast<EngineLink&>(engine);
}

}  // namespace Taleweave::Player
