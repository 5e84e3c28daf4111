#pragma once
// VideoNode: the node component that plays a video in a layer of the 2D scene, as a textured
// rectangle. While enabled it builds nodes for VideoNode::Description (the record the Video
// command makes too) and asks for the videos of Video commands. The video is preloaded as a
// VideoResource: its bytes (looping videos) or a location the player opens directly (videos
// played once, when the resource source has one: a file, or a web address). Create loads a
// NativeVideoPlayer and plays it; once the player has a picture, the node sizes its quad to
// the video (keeping the aspect when w or h is near 0) and shows the texture. The type holds
// its players' VideoPlayback (their back end, volume and fetcher), handed to it when it is
// made.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/reflect/reflect.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "player/engine/resource_cache.h"
#include "player/scene/effect_support.h"
#include "player/scene/node_type.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_transform.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Platform {
class Material;
class Shader;
}  // namespace Taleweave::Platform

namespace Taleweave::Player::Scene2DNodes {

class NativeVideoPlayer;
class VideoPlayback;

// One preloaded video: exactly one of the two is set.
struct VideoResource {
    std::optional<std::vector<std::uint8_t>> data;
    std::string filePath;
    bool HasFilePath() const { return !filePath.empty(); }
};

// Reads the video's bytes from the current resource source.
class VideoDataLoader : public TypedAssetLoader<VideoResource> {
public:
    VideoDataLoader() = default;
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
    void Release() override {}

protected:
    std::shared_ptr<VideoDataLoader*> self_ = std::make_shared<VideoDataLoader*>(this);
};

// The location the source has for the video when the player can open it (a file on the
// device, or a web address the address rule allows, which the player fetches itself), else
// the bytes through the source (which downloads, checks and keeps what it lacks). A web
// address against the rule gives no video and an error line naming it and the rule; a "file:"
// URL or any other location with a scheme never reaches the player: the source fetches
// those bytes itself.
class VideoFileLoader final : public VideoDataLoader {
public:
    VideoFileLoader() = default;
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
    // A path on the device: no scheme before its first "/".
    static bool IsDevicePath(std::string_view location);
    // An "http://" or "https://" address (as the player writes its schemes) under the address
    // rule (platform/net/address_rule.h).
    static bool IsPlayerAddress(std::string_view location);
};

class VideoNodeInstance;

class VideoNode final : public Platform::Cloneable<VideoNode>,
                        public Scene2D::INodeType,
                        public Scene2D::IVideoSupport {
public:
    using Description = VideoNodeDescription;
    using Instance = VideoNodeInstance;

    // Makes its players with `playback` (a std::invalid_argument without one).
    explicit VideoNode(std::shared_ptr<VideoPlayback> playback);

    // What its players share (GlobalVolume reaches the registered type's).
    const std::shared_ptr<VideoPlayback>& Playback() const { return playback_; }

    // The shader of each node's material (the built-in video shader unless set).
    std::shared_ptr<Platform::Shader> _shader;

    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // Asks for a description's non-empty `path`: by VideoDataLoader when it loops, else by
    // VideoFileLoader.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // The node, or none when the layer, the resource or the player's load is missing. A video
    // it cannot show (also one whose player gives no picture) leaves one warning line saying
    // why; the depth the scene gives the node before its picture is there holds.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
    // The Video command's request (its videos play once).
    void Request(IResourcePreloader& preloader, const std::string& path) override;

    // The rectangle of a prepared video: position and size within the layer, and the
    // texture coordinates (a side that is no multiple of 16 pixels is inset by 1.5 pixels).
    struct Quad {
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;
        Platform::Vector2 uvMin{0.0f, 0.0f};
        Platform::Vector2 uvMax{1.0f, 1.0f};
    };
    static Quad Layout(const Description& description, int videoWidth, int videoHeight);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<VideoPlayback> playback_;
};

class VideoNodeInstance final : public Scene2D::Node {
public:
    VideoNodeInstance(std::string_view id, SceneTransform& go, std::unique_ptr<NativeVideoPlayer> video,
                      std::shared_ptr<Platform::Material> material);
    ~VideoNodeInstance() override;

    void SetZ(float z) override;
    void SetActive(bool active) override;
    bool GetBounds(Platform::Bounds& bounds) override;
    bool HitTest(Platform::Vector2 point) override;
    void Destroy() override;

    NativeVideoPlayer* Video() const { return video_.get(); }
    SceneTransform* Drawing() const { return go_.Get(); }
    const std::shared_ptr<Platform::Material>& Material() const { return material_; }

private:
    std::unique_ptr<NativeVideoPlayer> video_;
    Platform::Handle<SceneTransform> go_;
    std::shared_ptr<Platform::Material> material_;
};

// Registers the description classes of the video node with the reflection registry.
void RegisterVideoNodeTypes();

}  // namespace Taleweave::Player::Scene2DNodes
