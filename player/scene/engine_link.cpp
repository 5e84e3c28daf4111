#include "player/scene/engine_link.h"

#include "player/engine/engine.h"

namespace Taleweave::Player {

namespace {

// The engine's count of pause changes when it keeps one; otherwise `own`, this link's count
// (then a pause made by others while the story was paused here cannot be told apart).
template <class E>
std::uint64_t PauseChangesOf(std::uint64_t own) {
    if constexpr (requires { E::PauseChanges(); }) {
        return static_cast<std::uint64_t>(E::PauseChanges());
    } else {
        return own;
    }
}

// The story engine's static operations.
class StoryEngineLink final : public EngineLink {
public:
    bool IsPlaying() const override { return Engine::IsPlaying(); }
    bool Paused() const override { return Engine::Paused(); }
    void SetPaused(bool paused) override {
        Engine::SetPaused(paused);
        ++ownChanges_;
    }
    std::uint64_t PauseChanges() const override { return PauseChangesOf<Engine>(ownChanges_); }
    void Jump(const std::string& id) override { Engine::Jump(id, true, nullptr); }

private:
    std::uint64_t ownChanges_ = 0;
};

std::shared_ptr<EngineLink>& Installed() {
    static std::shared_ptr<EngineLink> link;
    return link;
}

}  // namespace

EngineLink& EngineLink::Current() {
    static StoryEngineLink engine;
    const auto& link = Installed();
    return link ? *link : static_cast<EngineLink&>(engine);
}

void EngineLink::Set(std::shared_ptr<EngineLink> link) { Installed() = std::move(link); }

}  // namespace Taleweave::Player
