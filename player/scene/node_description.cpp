/*
 * Gives each new node description a random id and names, for the reflection builder, the fields
 * through which the records are read.
 */
#include "player/scene/node_description.h"

#include "platform/core/guid.h"

namespace Taleweave::Player {

std::string NewGuidText() {
    // The system's source keeps no state of its own: one made for each id shares nothing.
    return Platform::SystemGuidSource().NewGuidText();
}

// A description whose data sets no id still has one of its own; copying a description copies the
// id too.
Scene2D::NodeDescription::NodeDescription() : id(NewGuidText()) {}

Scene2D::NodeDescription::~NodeDescription() = default;

void Describe(Common::ClassBuilder<Scene2D::NodeDescription>& b) {
    b.Name("Taleweave.Player.Scene2D+NodeDescription")
        .Alias("Taleweave.Player.NodeDescription")
        .Field("id", &Scene2D::NodeDescription::id);
}

void Describe(Common::ClassBuilder<Scene2D::PlaceholderDescription>& b) {
    b.Name("Taleweave.Player.Scene2D+PlaceholderDescription")
        .Alias("Taleweave.Player.PlaceholderDescription")
        .Base<Scene2D::NodeDescription>();
}

// Has no base record, unlike the placeholder above, so a layer is known by `name` and has no `id`
// field.
void Describe(Common::ClassBuilder<Scene2D::LayerDescription>& b) {
    b.Name("Taleweave.Player.Scene2D+LayerDescription")
        .Alias("Taleweave.Player.LayerDescription")
        .Field("name", &Scene2D::LayerDescription::name)
        .Field("influence", &Scene2D::LayerDescription::influence);
}

}  // namespace Taleweave::Player
