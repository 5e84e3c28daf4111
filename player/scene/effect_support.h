#pragma once
// What the scene uses of the video and particle nodes, whose node kinds come with their own
// component; they install themselves here while enabled.
//
//   ParticleWorld                a running particle effect under an engine transform
//   ParticleBundle               a loaded effect bundle that spawns effects by emitter name
//   Scene2D::IParticleSupport    requests and fetches bundles, makes the particles node
//   Scene2D::IVideoSupport       requests videos (the video node type builds the node)
//   Scene2DNodes::VideoNodeDescription  the record the Video command builds (VideoNode's
//                                Description)

#include <cstdint>
#include <memory>
#include <string>

#include "common/reflect/reflect.h"
#include "player/scene/node_description.h"
#include "player/scene/scene2d.h"

namespace Taleweave::Player {

class ParticleWorld {
public:
    virtual ~ParticleWorld() = default;
    virtual void SetX(float x) = 0;  // local x, other coordinates kept
    virtual void SetY(float y) = 0;
    virtual void SetScale(float scale) = 0;       // (s, s, 1)
    virtual void SetRotation(float radians) = 0;  // about the view axis
};

class ParticleBundle {
public:
    virtual ~ParticleBundle() = default;
    // A new effect of the first emitter of that name, under `parent`; none when there is none.
    virtual std::shared_ptr<ParticleWorld> Spawn(const std::string& emitter, SceneTransform& parent) = 0;
};

class Scene2D::IParticleSupport {
public:
    virtual ~IParticleSupport() = default;
    // Asks for the bundle `path` with the one path part `atlasPath`.
    virtual void Request(IResourcePreloader& preloader, const std::string& path, const std::string& atlasPath) = 0;
    // The loaded bundle, or none.
    virtual std::shared_ptr<ParticleBundle> Get(IResourceSource& resources, const std::string& path,
                                                const std::string& atlasPath) = 0;
    // The particles node `id` under `parent`, owning `effect`, drawn in `layer`.
    virtual std::shared_ptr<Node> MakeNode(const std::string& id, const std::shared_ptr<ObjectNode>& parent,
                                           std::shared_ptr<ParticleWorld> effect, const std::string& layer) = 0;
};

class Scene2D::IVideoSupport {
public:
    virtual ~IVideoSupport() = default;
    // Asks for the video `path` (no path parts).
    virtual void Request(IResourcePreloader& preloader, const std::string& path) = 0;
};

namespace Scene2DNodes {

enum class SeparateAlpha : std::int32_t { Interleaved = 0, AlphaOnRight = 1, AlphaOnBottom = 2 };

class VideoNodeDescription : public Scene2D::NodeDescription {
public:
    std::string path;
    std::string layer;
    bool loop = false;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    SeparateAlpha separateAlpha = SeparateAlpha::Interleaved;
};

void Describe(Common::EnumBuilder<SeparateAlpha>& b);
void Describe(Common::ClassBuilder<VideoNodeDescription>& b);

}  // namespace Scene2DNodes

}  // namespace Taleweave::Player
