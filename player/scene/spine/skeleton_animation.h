#pragma once
// SkeletonAnimation: the engine component that plays one Spine skeleton on its object: the
// posed skeleton, its animation state, and the mesh it draws through a mesh renderer with
// the data's page materials (one sub-mesh per run of slots on one page). While its object
// is active it advances itself every frame by the world's scaled time step; Advance and
// RebuildMesh do the same work on request, so that a change shows in the same frame. Slots
// with two-colour tint draw with the two-colour copies of the materials and the mesh's dark
// colours. What the skeleton asks that the mesh cannot draw (Spine::SkeletonMesh::Problem) is
// logged once per kind for this skeleton.

#include <cstdint>
#include <memory>

#include "platform/core/component.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "player/scene/spine/spine_data.h"
#include "player/skeletal/spine/animation_state.h"
#include "player/skeletal/spine/skeleton.h"
#include "player/skeletal/spine/skeleton_mesh.h"

namespace Taleweave::Player::Scene2DNodes {

class SkeletonAnimation final : public Platform::Component {
public:
    // Posed in the setup pose, its mesh built.
    explicit SkeletonAnimation(std::shared_ptr<SpineData> data);

    Spine::Skeleton& Skeleton() { return skeleton_; }
    Spine::AnimationState& State() { return state_; }
    // What the component draws; the node's object puts it in a RenderBinding.
    const std::shared_ptr<Platform::MeshRenderer>& Renderer() const { return renderer_; }

    // Moves the animation state on by `dt` seconds, poses the skeleton and rebuilds the mesh.
    void Advance(float dt);
    // Rebuilds the drawn mesh from the current pose.
    void RebuildMesh();

protected:
    void Update() override;
    std::unique_ptr<Platform::Component> Clone() const override;

private:
    std::shared_ptr<SpineData> data_;
    Spine::Skeleton skeleton_;
    Spine::AnimationState state_;
    Spine::SkeletonMesh built_;
    std::shared_ptr<Platform::Mesh> mesh_;
    std::shared_ptr<Platform::MeshRenderer> renderer_;
    std::uint32_t loggedProblems_ = 0;
};

}  // namespace Taleweave::Player::Scene2DNodes
