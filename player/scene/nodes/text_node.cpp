/*
 * Builds one drawn text from its description and drives it afterwards. Create makes an object with
 * a label below the parent's layer transform, checks that the scale of the layer's root can be
 * used, and hands label and description to a live node. That node reaches the label through a
 * handle and tests it for null on each use, so calls made after Destroy have no label to change.
 * The description is shared and read-only: a layer colour is worked out from it anew, not from the
 * label's current colour.
 */
#include "player/scene/nodes/text_node.h"

#include <stdexcept>

#include "platform/core/world.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player::Scene2DNodes {

// ---- the factory ----

void TextNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void TextNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::optional<Scene2D::DescriptionList> TextNode::Expand(const Scene2D::DescriptionPtr&, const Scene2D::Variables*) {
    return std::nullopt;
}

// Nothing to fetch ahead: Create does not touch its resource source either.
void TextNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> TextNode::Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                                const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    // The cast gives null for a null description as well as for one of another type, so one test
    // covers both.
    if (!desc || !parent || desc->fontSize < 1) return nullptr;
    SceneTransform* layer = parent->GetOrAdd(desc->layer);
    if (layer == nullptr) return nullptr;

    SceneTransform& object = SceneTransform::Create(layer->GetWorld(), desc->id, layer);
    object.SetRenderLayer(layer->RenderLayer());
    TextLabel& label = TextLabel::AddTo(object);
    // The text last: the label draws it once, with everything else already set.
    switch (desc->alignment) {
        // There is no default case: a value outside the three leaves the anchor the label started
        // with.
        case TextAlignment::Left: label.SetAnchor(TextLabel::Anchor::MiddleLeft); break;
        case TextAlignment::Center: label.SetAnchor(TextLabel::Anchor::MiddleCenter); break;
        case TextAlignment::Right: label.SetAnchor(TextLabel::Anchor::MiddleRight); break;
    }
    // At 1 << 29 doubling gives exactly 1 << 30, which still fits in 32 bits; larger sizes are
    // held at that value.
    label.SetFontSize(desc->fontSize > (1 << 29) ? (1 << 30) : desc->fontSize * 2);  // twice, never overflowing
    label.SetColor({desc->r, desc->g, desc->b, desc->a});
    label.SetText(desc->text);

    // The scale of the layer's root, two engine levels above the object root's transform.
    const std::shared_ptr<TransformNodeInstance> root = parent->Root();
    // A missing link anywhere in this chain ends in a null layerRoot, which the check below turns
    // into a refusal.
    const SceneTransform* rootLayer = root ? root->FindLayerTransform(desc->layer) : nullptr;
    const SceneTransform* up = rootLayer != nullptr ? rootLayer->Parent() : nullptr;
    const SceneTransform* layerRoot = up != nullptr ? up->Parent() : nullptr;
    const Platform::Vector3 s = layerRoot != nullptr ? layerRoot->LocalScale() : Platform::Vector3{};
    // A zero x or y would be a division by zero further down. The object already exists at this
    // point, so refusing has to destroy it, or an unowned text would stay in the layer.
    if (layerRoot == nullptr || s.x == 0.0f || s.y == 0.0f) {
        object.DestroyObject();
        return nullptr;
    }
    // Dividing by the root's scale cancels it: a root scale of 0.01 gives 12.5 here, and 12.5 x
    // 0.01 is 0.125 again.
    object.SetLocalScale({0.125f / s.x, 0.125f / s.y, 1.0f});
    return TextNodeInstance::Create(parent, label, std::move(desc));
}

// ---- the live node ----

TextNodeInstance::TextNodeInstance(TextLabel& label, std::shared_ptr<const TextNode::Description> desc)
    : Scene2D::Node(desc ? std::string_view(desc->id) : std::string_view()), label_(&label), desc_(std::move(desc)) {
    // The base is initialised before desc is moved into desc_, so the id is still readable there,
    // and a null description yields an empty id instead of a crash. After this check the other
    // methods use desc_ without testing it.
    if (!desc_) throw std::invalid_argument("a text node needs its description");
}

std::shared_ptr<TextNodeInstance> TextNodeInstance::Create(const std::shared_ptr<TransformNodeInstance>& parent,
                                                           TextLabel& label,
                                                           std::shared_ptr<const TextNode::Description> desc) {
    return TransformNodeInstance::Attach(std::make_shared<TextNodeInstance>(label, std::move(desc)), parent);
}

void TextNodeInstance::SetZ(float z) {
    if (TextLabel* label = label_.Get()) {
        if (auto* t = label->GetComponent<SceneTransform>()) {
            // The position is read back first so that x and y survive.
            Platform::Vector3 p = t->LocalPosition();
            p.z = z;
            t->SetLocalPosition(p);
        }
    }
}

void TextNodeInstance::SetActive(bool active) {
    if (TextLabel* label = label_.Get()) label->GetObject().SetActive(active);
}

void TextNodeInstance::SetLayerColor(const std::string& layer, Platform::Color color, float saturation) {
    if (layer != desc_->layer) return;
    TextLabel* label = label_.Get();
    if (label == nullptr) return;
    // Starting from the description keeps repeated calls from compounding. The description's own
    // alpha plays no part: a text built with alpha 0.5 becomes opaque under opaque white.
    label->SetColor(color * Scene2D::Saturate({desc_->r, desc_->g, desc_->b, 1.0f}, saturation));
}

void TextNodeInstance::SetVariables(const Scene2D::Variables& variables) {
    if (desc_->variable.empty()) return;
    TextLabel* label = label_.Get();
    if (label == nullptr) return;
    const auto found = variables.find(desc_->variable);
    // A missing variable clears the text; it does not bring back the description's text.
    label->SetText(found != variables.end() ? found->second : std::string());
}

bool TextNodeInstance::GetBounds(Platform::Bounds& bounds) {
    // Cleared first, so a caller sees default bounds when the label is gone.
    bounds = Platform::Bounds{};
    TextLabel* label = label_.Get();
    if (label == nullptr) return false;
    bounds = label->WorldBounds();
    // An inactive text still fills in its bounds; only the result says that it does not count.
    return label->GetObject().ActiveInHierarchy();
}

bool TextNodeInstance::HitTest(Platform::Vector2 point) {
    Platform::Bounds bounds;
    if (!GetBounds(bounds)) return false;
    // The point borrows the z of the box's centre, so only x and y decide and the depth from SetZ
    // has no influence.
    return bounds.Contains({point.x, point.y, bounds.center.z});
}

void TextNodeInstance::Destroy() {
    if (TextLabel* label = label_.Get()) {
        // Hiding the object first means it does not depend on when the world carries out the
        // destruction.
        label->GetObject().SetActive(false);
        label->GetWorld().Destroy(&label->GetObject());
    }
    // From here Label() is null, and a second Destroy finds nothing to do.
    label_.Reset();
}

void Describe(Common::EnumBuilder<TextNode::TextAlignment>& b) {
    b.Name("Taleweave.Player.Scene2DNodes.TextNode+TextAlignment")
        .Value("Left", TextNode::TextAlignment::Left)
        .Value("Center", TextNode::TextAlignment::Center)
        .Value("Right", TextNode::TextAlignment::Right);
}

void Describe(Common::ClassBuilder<TextNode::Description>& b) {
    using D = TextNode::Description;
    // The id is not listed as a field because Description inherits it from NodeDescription.
    b.Name("Taleweave.Player.Scene2DNodes.TextNode+Description")
        .Alias("Taleweave.Player.TextNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("text", &D::text)
        .Field("fontSize", &D::fontSize)
        .Field("r", &D::r)
        .Field("g", &D::g)
        .Field("b", &D::b)
        .Field("a", &D::a)
        .Field("alignment", &D::alignment)
        .Field("layer", &D::layer)
        .Field("variable", &D::variable);
}

}  // namespace Taleweave::Player::Scene2DNodes
