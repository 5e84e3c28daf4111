/*
 * Gives the video node's description and its alpha layout enum their names and fields in the
 * reflection registry. The names are spelled as classes nested in VideoNode, though the C++ types
 * stand directly in the namespace, so renaming a C++ type leaves them as they are.
 */
#include "player/scene/effect_support.h"

namespace Taleweave::Player::Scene2DNodes {

void Describe(Common::EnumBuilder<SeparateAlpha>& b) {
    b.Name("Taleweave.Player.Scene2DNodes.VideoNode+SeparateAlpha")
        .Value("Interleaved", SeparateAlpha::Interleaved)
        .Value("AlphaOnRight", SeparateAlpha::AlphaOnRight)
        .Value("AlphaOnBottom", SeparateAlpha::AlphaOnBottom);
}

// The alias is a second name for the same class. Fields are listed by hand: a member added to the
// class is not reflected until it gets a line here.
void Describe(Common::ClassBuilder<VideoNodeDescription>& b) {
    b.Name("Taleweave.Player.Scene2DNodes.VideoNode+Description")
        .Alias("Taleweave.Player.VideoNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("path", &VideoNodeDescription::path)
        .Field("layer", &VideoNodeDescription::layer)
        .Field("loop", &VideoNodeDescription::loop)
        .Field("x", &VideoNodeDescription::x)
        .Field("y", &VideoNodeDescription::y)
        .Field("w", &VideoNodeDescription::w)
        .Field("h", &VideoNodeDescription::h)
        .Field("r", &VideoNodeDescription::r)
        .Field("g", &VideoNodeDescription::g)
        .Field("b", &VideoNodeDescription::b)
        .Field("a", &VideoNodeDescription::a)
        .Field("separateAlpha", &VideoNodeDescription::separateAlpha);
}

}  // namespace Taleweave::Player::Scene2DNodes
