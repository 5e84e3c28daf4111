#pragma once
// DynamicImage: shows a picture named by a path among the app's packaged resources on the
// image of its object, decoded by the texture loader (every picture format it reads). The
// picture is loaded each time the component is enabled and freed each time it is disabled; a
// picture that cannot be read or decoded shows black. The packaged resources (answering at
// once) are handed to it when it is made; one made without them shows black and says so once.

#include <memory>
#include <string>
#include <utility>

#include "common/resource_source.h"
#include "platform/core/component.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace Taleweave::Player::UI {

class DynamicImage final : public Platform::Cloneable<DynamicImage> {
public:
    explicit DynamicImage(std::shared_ptr<Common::IResourceSource> packaged) : packaged_(std::move(packaged)) {}

    std::string _path;
    bool _keepAspect = false;

    const std::shared_ptr<Platform::Texture2D>& Texture() const { return texture_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetTexture(const std::shared_ptr<Platform::Texture>& texture);

    std::shared_ptr<Common::IResourceSource> packaged_;
    bool unpackagedLogged_ = false;
    Platform::Handle<Platform::UI::Image> image_;
    std::shared_ptr<Platform::Texture2D> texture_;
};

}  // namespace Taleweave::Player::UI
