#pragma once
// SequenceNode: the node component for SequenceNode::Description, a grouping node that shows
// its children one at a time like the pages of a flip-book. Each frame names the description
// of one child and how long it stays visible; at the end the sequence starts over or, when it
// does not loop, hides everything. The scene builds the children (the frames' descriptions);
// the node hides each child as it is attached and picks the shown one on every update.

#include <memory>
#include <optional>
#include <vector>

#include "common/reflect/reflect.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player::Scene2DNodes {

class SequenceNode final : public Platform::Cloneable<SequenceNode>, public Scene2D::INodeType {
public:
    class Frame;
    class Description;
    class Instance;

    // Each frame's description, in frame order (repeats kept); none for another kind of
    // description or one without a frame list. The variables are not used.
    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // A sequence needs no resources of its own.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
    // Whether a frame's description needs it.
    bool NeedsUnclampedBlend(const Scene2D::NodeDescription& description) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class SequenceNode::Frame {
public:
    Scene2D::DescriptionPtr node;  // the child shown during the frame, found by its id
    float delay = 0.0f;            // seconds
};

class SequenceNode::Description : public Scene2D::NodeDescription {
public:
    using FrameList = std::vector<std::shared_ptr<Frame>>;

    // Appends a frame of `node` lasting `delay` seconds.
    void AddFrame(Scene2D::DescriptionPtr node, float delay);

    std::optional<FrameList> frames = FrameList{};
    bool loop = true;
};

class SequenceNode::Instance : public TransformNodeInstance {
public:
    using FrameList = Description::FrameList;

    // `frames` is the description's own list, shared; none counts as an empty list. Missing
    // frames are passed over.
    Instance(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent,
             std::shared_ptr<const FrameList> frames, bool loop);
    static std::shared_ptr<Instance> Create(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent,
                                            std::shared_ptr<const FrameList> frames, bool loop);

    // Also restarts a sequence that does not loop at time 0; a looping one keeps its phase.
    void SetActive(bool active) override;
    // Advances the clock (wrapping it when looping) and shows only the current frame's
    // child. The update is not passed on to the children.
    void Update(float dt) override;
    // Appends the child hidden.
    void AddChild(const std::shared_ptr<Scene2D::Node>& child) override;
    void OnAttached() override;

    float Time() const { return time_; }
    float Duration() const { return duration_; }

private:
    bool active_ = true;
    std::shared_ptr<const FrameList> frames_;
    float time_ = 0.0f;
    float duration_ = 0.0f;
    bool loop_ = true;
};

void Describe(Common::ClassBuilder<SequenceNode::Frame>& b);
void Describe(Common::ClassBuilder<SequenceNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
