#pragma once
// Scene2D::SavedState: the record in which the scene hands its description registry to the
// story engine's state keeping and takes it back. It holds the scene's own map, not a copy.

#include <memory>

#include "player/scene/scene2d.h"

namespace Taleweave::Player {

class Scene2D::SavedState final : public Engine::ModuleState {
public:
    std::shared_ptr<DescriptionMap> descriptions;
    std::string source;  // the scene file the registry came from, for log lines
};

}  // namespace Taleweave::Player
