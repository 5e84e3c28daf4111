#include "player/scene/engine_link.h"

#include "player/engine/engine.h"
#include "player/scene/scene_wiring.h"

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

std::shared_ptr<EngineLink>& Installed() { return CurrentSceneWiring().engineLink; }

}  // namespace

EngineLink& EngineLink::Current() {
    static StoryEngineLink engine;
    const auto& link = Installed();
    return link ? *link : static_cast<EngineLink&>(engine);
}

void EngineLink::Set(std::shared_ptr<EngineLink> link) { Installed() = std::move(link); }

}  // namespace Taleweave::Player
