/*
 * Fades a set of images with the zoom of the scene's camera. The factory turns a description into
 * a live node, whose attachment goes through SetActive and so applies the alpha at once. Each
 * Update reads the scale of the root's parent, maps it with MapAlpha and writes the result into
 * the materials of the target images. The targets are cached in targetImages_ on first use, and
 * SetActive and SetVariables clear that cache before they call Update. The root and the images are
 * held weakly, so the node keeps neither alive.
 */
#include "player/scene/nodes/legacy/camera_alpha_node.h"

#include <cmath>

namespace Taleweave::Player::Scene2DNodes::Legacy {

// ---- the factory ----

void CameraAlphaNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void CameraAlphaNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::optional<Scene2D::DescriptionList> CameraAlphaNode::Expand(const Scene2D::DescriptionPtr&,
                                                                const Scene2D::Variables*) {
    return std::nullopt;
}

// The description holds just ids and numbers, so there is nothing to load. For the same reason
// Create ignores its resource source, which may be null.
void CameraAlphaNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> CameraAlphaNode::Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                                       const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    if (!desc || !parent) return nullptr;
    return CameraAlphaNodeInstance::Create(parent, std::move(desc));
}

// Turns the scale into a fraction c from 0 to 1 and blends the two alphas with it. With scales 1
// to 2 and alphas 1 to 0, a scale of 1.25 gives c = 0.25 and alpha 0.75. Reversed ends work too,
// because numerator and denominator change sign together.
float CameraAlphaNode::MapAlpha(const Description& d, float scale) {
    float c = 0.0f;
    // Equal ends are handled first because the division below would be by zero. A NaN scale fails
    // the >= test and so gives c = 0.
    if (d.scaleTo == d.scaleFrom) {
        // No range to map over: a step at the shared end.
        c = scale >= d.scaleTo ? 1.0f : 0.0f;
    } else {
        const float t = (scale - d.scaleFrom) / (d.scaleTo - d.scaleFrom);
        // NaN fails both range comparisons, so without this check it would reach the last branch
        // and end up in the materials.
        if (std::isnan(t) || t < 0.0f) {
            c = 0.0f;
        } else if (t > 1.0f) {
            c = 1.0f;
        } else {
            c = t;
        }
    }
    // Only the fraction is clamped. The described alphas are used as given, even outside 0 to 1.
    return d.scaleAlphaFrom + (d.scaleAlphaTo - d.scaleAlphaFrom) * c;
}

// ---- the live node ----

CameraAlphaNodeInstance::CameraAlphaNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                                 std::shared_ptr<const CameraAlphaNode::Description> desc)
    : Scene2D::Node(desc ? std::string_view(desc->id) : std::string_view()),
      desc_(std::move(desc)),
      root_(parent ? parent->Root() : nullptr) {}

std::shared_ptr<CameraAlphaNodeInstance> CameraAlphaNodeInstance::Create(
    const std::shared_ptr<TransformNodeInstance>& parent, std::shared_ptr<const CameraAlphaNode::Description> desc) {
    return TransformNodeInstance::Attach(std::make_shared<CameraAlphaNodeInstance>(parent, std::move(desc)), parent);
}

void CameraAlphaNodeInstance::OnAttached() { SetActive(true); }

// The cache must be cleared before Update, which would otherwise reuse the old targets. Hiding the
// node therefore still writes the alpha.
void CameraAlphaNodeInstance::SetActive(bool) {
    targetImages_.reset();
    Update(0.0f);
}

void CameraAlphaNodeInstance::SetVariables(const Scene2D::Variables&) {
    targetImages_.reset();
    Update(0.0f);
}

// An unset optional means not yet searched, an empty vector means searched and nothing found.
// Keeping the empty result avoids a search by id on every update, at the price that images added
// later stay unnoticed until the cache is cleared.
const std::vector<std::weak_ptr<ImageNodeInstance>>& CameraAlphaNodeInstance::ResolvedTargets() {
    if (targetImages_) return *targetImages_;
    // Filled before the early return, so that the dereference there is valid.
    targetImages_.emplace();
    const std::shared_ptr<TransformNodeInstance> root = root_.lock();
    if (!root || !desc_ || !desc_->targets) return *targetImages_;
    for (const std::string& id : *desc_->targets) {
        const std::shared_ptr<Scene2D::Node> node = root->FindNode(id);
        if (!node) continue;
        if (auto image = std::dynamic_pointer_cast<ImageNodeInstance>(node)) {
            targetImages_->push_back(image);
        } else if (auto group = std::dynamic_pointer_cast<TransformNodeInstance>(node)) {
            // Goes one level down only; groups inside this group are not entered.
            for (const auto& child : group->Children()) {
                if (auto childImage = std::dynamic_pointer_cast<ImageNodeInstance>(child)) {
                    targetImages_->push_back(childImage);
                }
            }
        }
    }
    return *targetImages_;
}

std::vector<std::shared_ptr<ImageNodeInstance>> CameraAlphaNodeInstance::Targets() {
    std::vector<std::shared_ptr<ImageNodeInstance>> out;
    for (const auto& weak : ResolvedTargets()) {
        if (auto image = weak.lock()) out.push_back(std::move(image));
    }
    return out;
}

// The time step is unused, since the alpha depends on the current scale alone. Without a camera it
// returns before the targets are resolved.
void CameraAlphaNodeInstance::Update(float) {
    const std::shared_ptr<TransformNodeInstance> root = root_.lock();
    const std::shared_ptr<TransformNodeInstance> camera = root ? root->Parent() : nullptr;
    // Outside a scene object there is no camera to follow.
    if (!camera || !desc_) return;
    const float alpha = CameraAlphaNode::MapAlpha(*desc_, camera->Scale());
    for (const auto& weak : ResolvedTargets()) {
        const std::shared_ptr<ImageNodeInstance> image = weak.lock();
        if (!image) continue;  // gone from the scene
        // A destroyed image lists no materials.
        for (const auto& material : *image->GetMaterials()) {
            // Reads the colour back and replaces just the alpha, so a tint set elsewhere survives.
            Platform::Color c = material->MainColor();
            c.a = alpha;
            material->SetMainColor(c);
        }
    }
}

void Describe(Common::ClassBuilder<CameraAlphaNode::Description>& b) {
    using D = CameraAlphaNode::Description;
    // These strings are the names used in stored data, so they must stay the same even if a member
    // is renamed.
    b.Name("Taleweave.Player.Scene2DNodes.Legacy.CameraAlphaNode+Description")
        .Alias("Taleweave.Player.CameraAlphaNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("targets", &D::targets)
        .Field("scaleFrom", &D::scaleFrom)
        .Field("scaleAlphaFrom", &D::scaleAlphaFrom)
        .Field("scaleTo", &D::scaleTo)
        .Field("scaleAlphaTo", &D::scaleAlphaTo);
}

}  // namespace Taleweave::Player::Scene2DNodes::Legacy
