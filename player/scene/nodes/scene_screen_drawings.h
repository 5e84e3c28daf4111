#pragma once
// SceneScreenDrawings: the story's scene as the screen check sees it (the platform's
// IScreenDrawings): every picture and text the scene's camera draws now, with its box on the
// screen, its opacity and, for a text, its words, in the order the camera draws them. The
// scene is drawn before the user interface, so its texts are looked at under the canvases too.
// Put it on any object of the scene's world.

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/screen_check.h"

namespace Taleweave::Player {
class RendererSceneCamera;
}

namespace Taleweave::Player::Scene2DNodes {

class SceneScreenDrawings final : public Platform::Cloneable<SceneScreenDrawings>,
                                  public Platform::UI::IScreenDrawings {
public:
    explicit SceneScreenDrawings(std::shared_ptr<RendererSceneCamera> camera) : camera_(std::move(camera)) {}

    std::vector<Drawing> ScreenDrawings(int screenWidth, int screenHeight) const override;

private:
    std::shared_ptr<RendererSceneCamera> camera_;
};

}  // namespace Taleweave::Player::Scene2DNodes
