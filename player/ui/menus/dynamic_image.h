#pragma once
// DynamicImage: shows a picture named by a path among the app's packaged resources on the
// image of its object, decoded by the texture loader (every picture format it reads). The
// picture is loaded each time the component is enabled and freed each time it is disabled; a
// picture that cannot be read or decoded shows black. The packaged resources are the running
// story's (InterfaceServices::packagedResources, answering at once); with none nothing loads.

#include <memory>
#include <string>

#include "common/resource_source.h"
#include "platform/core/component.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace Taleweave::Player::UI {

class DynamicImage final : public Platform::Cloneable<DynamicImage> {
public:
    std::string _path;
    bool _keepAspect = false;

    const std::shared_ptr<Platform::Texture2D>& Texture() const { return texture_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetTexture(const std::shared_ptr<Platform::Texture>& texture);

    Platform::Handle<Platform::UI::Image> image_;
    std::shared_ptr<Platform::Texture2D> texture_;
};

}  // namespace Taleweave::Player::UI
