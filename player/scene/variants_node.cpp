/*
 * Lets one scene description stand for several: a variable's current value picks the entry of a
 * value-to-description map that takes its place. Expand makes the choice, while Create builds only
 * a bare transform carrying the description's id.
 */
#include "player/scene/variants_node.h"

namespace Taleweave::Player::Scene2DNodes {

// With name "mood" and the variable mood set to "sad", this gives a one-item list holding the
// entry under "sad". An unset or empty variable, or a value without an entry, gives nullopt rather
// than an empty list.
std::optional<Scene2D::DescriptionList> VariantsNode::Expand(const Scene2D::DescriptionPtr& description,
                                                             const Scene2D::Variables* variables) {
    const auto* variants = dynamic_cast<const Description*>(description.get());
    if (variants == nullptr || variables == nullptr) return std::nullopt;
    auto value = variables->find(variants->name);
    if (value == variables->end() || value->second.empty()) return std::nullopt;
    if (!variants->values) return std::nullopt;
    auto entry = variants->values->find(value->second);
    if (entry == variants->values->end()) return std::nullopt;
    return Scene2D::DescriptionList{entry->second};
}

void VariantsNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> VariantsNode::Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                                    const std::shared_ptr<TransformNodeInstance>& parent) {
    if (!description) return nullptr;
    return TransformNodeInstance::Create(description->id, parent);
}

// No variables are passed in, so the variant in use is unknown here; one variant that needs
// unclamped blending makes the answer true for the whole node.
bool VariantsNode::NeedsUnclampedBlend(const Scene2D::NodeDescription& description) {
    const auto* variants = dynamic_cast<const Description*>(&description);
    if (variants == nullptr || !variants->values) return false;
    for (const auto& [value, variant] : *variants->values) {
        if (Scene2D::NeedsUnclampedBlend(variant)) return true;
    }
    return false;
}

void VariantsNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void VariantsNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

// The field keys are string literals, so renaming a C++ member leaves them unchanged.
void Describe(Common::ClassBuilder<VariantsNode::Description>& b) {
    b.Name("Taleweave.Player.Scene2DNodes.VariantsNode+Description")
        .Alias("Taleweave.Player.VariantsNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("name", &VariantsNode::Description::name)
        .Field("values", &VariantsNode::Description::values);
}

}  // namespace Taleweave::Player::Scene2DNodes
