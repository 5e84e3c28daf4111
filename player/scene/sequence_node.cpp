/*
 * Shows the children of a sequence one after another by a clock. The node type expands a
 * description into its frames' child descriptions and creates an Instance that shares the
 * description's frame list instead of copying it. Children arrive through AddChild, which hides
 * them, and Update then moves time_ on, hides them all and shows the one whose time span holds the
 * clock. Frames and children are tied by id only, so a child must be attached before its frame can
 * show it.
 */
#include "player/scene/sequence_node.h"

#include <cmath>

namespace Taleweave::Player::Scene2DNodes {

std::optional<Scene2D::DescriptionList> SequenceNode::Expand(const Scene2D::DescriptionPtr& description,
                                                             const Scene2D::Variables*) {
    const auto* sequence = dynamic_cast<const Description*>(description.get());
    if (sequence == nullptr || !sequence->frames) return std::nullopt;
    Scene2D::DescriptionList out;
    out.reserve(sequence->frames->size());
    for (const auto& frame : *sequence->frames) {
        if (frame) out.push_back(frame->node);
    }
    return out;
}

void SequenceNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> SequenceNode::Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                                    const std::shared_ptr<TransformNodeInstance>& parent) {
    auto sequence = std::dynamic_pointer_cast<const Description>(description);
    if (!sequence) return nullptr;
    // The node refers to the description's own frame list (kept alive with the description).
    std::shared_ptr<const Description::FrameList> frames;
    // The aliasing constructor points at the list inside the description while sharing ownership
    // of the whole description. With no list, frames stays null, which Instance accepts.
    if (sequence->frames) frames = std::shared_ptr<const Description::FrameList>(sequence, &*sequence->frames);
    return Instance::Create(sequence->id, parent, std::move(frames), sequence->loop);
}

bool SequenceNode::NeedsUnclampedBlend(const Scene2D::NodeDescription& description) {
    const auto* sequence = dynamic_cast<const Description*>(&description);
    if (sequence == nullptr || !sequence->frames) return false;
    // One frame that needs it is enough for the whole sequence, so the search stops at the first.
    for (const auto& frame : *sequence->frames) {
        if (frame && Scene2D::NeedsUnclampedBlend(frame->node)) return true;
    }
    return false;
}

void SequenceNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void SequenceNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

void SequenceNode::Description::AddFrame(Scene2D::DescriptionPtr node, float delay) {
    // The list can have been reset to none, and push_back needs one to exist.
    if (!frames) frames.emplace();
    auto frame = std::make_shared<Frame>();
    frame->node = std::move(node);
    frame->delay = delay;
    frames->push_back(std::move(frame));
}

SequenceNode::Instance::Instance(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent,
                                 std::shared_ptr<const FrameList> frames, bool loop)
    : TransformNodeInstance(id, parent), frames_(std::move(frames)), loop_(loop) {
    // The total is taken once, here, while Update walks the delays anew each time. The two agree
    // only as long as the shared list is left unchanged after creation.
    duration_ = 0.0f;
    if (frames_) {
        for (const auto& frame : *frames_) {
            if (frame) duration_ += frame->delay;
        }
    }
}

std::shared_ptr<SequenceNode::Instance> SequenceNode::Instance::Create(
    std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent, std::shared_ptr<const FrameList> frames,
    bool loop) {
    return Attach(std::make_shared<Instance>(id, parent, std::move(frames), loop), parent);
}

void SequenceNode::Instance::OnAttached() {
    // A parent sequence hid this node while attaching it; every other one starts shown.
    SetActive(active_);
}

void SequenceNode::Instance::SetActive(bool active) {
    TransformNodeInstance::SetActive(active);
    active_ = active;
    // This runs on hiding as well as on showing, and also when the state does not change.
    if (!loop_) time_ = 0.0f;
}

void SequenceNode::Instance::AddChild(const std::shared_ptr<Scene2D::Node>& child) {
    TransformNodeInstance::AddChild(child);
    // The call is virtual, so a nested sequence stores false in its own active_, and its
    // OnAttached then applies that instead of showing it.
    if (child) child->SetActive(false);
}

void SequenceNode::Instance::Update(float dt) {
    const float t = time_ + dt;
    time_ = t;
    if (loop_) {
        // This also covers a zero or negative total, which the division below must not meet. A
        // frame of 0.0005 s still shows, since time 0 lies inside it.
        if (duration_ < 0.001f) {
            time_ = 0.0f;
        } else {
            // Takes off whole rounds: with a duration of 3, a clock of 3.5 becomes 0.5, and -0.5
            // becomes 2.5 because floor rounds down. The two clamps catch results that rounding
            // pushes just outside the range.
            time_ = t - std::floor(t / duration_) * duration_;
            if (time_ > duration_) time_ = duration_;
            if (time_ < 0.0f) time_ = 0.0f;
        }
    }
    // Hiding everything first means the search only has to show one child, and leaves none shown
    // when it finds no frame.
    ForEachChild([](Scene2D::Node& child) { child.SetActive(false); });
    if (!frames_) return;
    float sum = 0.0f;
    for (const auto& frame : *frames_) {
        if (!frame) continue;
        const float start = sum;
        sum += frame->delay;
        // The span includes its start but not its end. With delays 1 and 2, time 1 belongs to the
        // second frame, and time 3 of a sequence that does not loop belongs to none. A zero delay
        // gives an empty span, so that frame is never picked.
        if (start <= time_ && time_ < sum) {
            if (frame->node) {
                if (auto child = FindChild(frame->node->id)) child->SetActive(true);
            }
            return;
        }
    }
}

void Describe(Common::ClassBuilder<SequenceNode::Frame>& b) {
    b.Name("Taleweave.Player.Scene2DNodes.SequenceNode+Frame")
        .Alias("Taleweave.Player.SequenceNode+Frame")
        .Field("node", &SequenceNode::Frame::node)
        .Field("delay", &SequenceNode::Frame::delay);
}

void Describe(Common::ClassBuilder<SequenceNode::Description>& b) {
    b.Name("Taleweave.Player.Scene2DNodes.SequenceNode+Description")
        .Alias("Taleweave.Player.SequenceNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("frames", &SequenceNode::Description::frames)
        .Field("loop", &SequenceNode::Description::loop);
}

}  // namespace Taleweave::Player::Scene2DNodes
