#include "player/scene/engine_link.h"

#include "player/engine/engine.h"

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

const std::shared_ptr<EngineLink>& EngineLink::StoryEngine() {
    // No state: it forwards to the current story's engine.
    static const std::shared_ptr<EngineLink> kEngine = std::make_shared<StoryEngineLink>();
    return kEngine;
}

}  // namespace Taleweave::Player
