/*
 * Poses a Spine skeleton from its animation state and turns the pose into a mesh with one material
 * per batch. Advance runs the whole chain and RebuildMesh only its last part, so a caller that
 * changes the pose directly can refresh the drawing without moving time.
 */
#include "player/scene/spine/skeleton_animation.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace Taleweave::Player::Scene2DNodes {

// data must not be null. data_ is declared first in the class, so it is set before skeleton_ and
// state_ read from it.
SkeletonAnimation::SkeletonAnimation(std::shared_ptr<SpineData> data)
    : data_(std::move(data)),
      skeleton_(data_->Skeleton()),
      state_(data_->Skeleton()),
      mesh_(std::make_shared<Platform::Mesh>()),
      renderer_(std::make_shared<Platform::MeshRenderer>()) {
    renderer_->SetMesh(mesh_);
    RebuildMesh();
}

void SkeletonAnimation::Advance(float dt) {
    state_.Update(dt);
    // The steps depend on each other: the state poses the bones, the world transforms follow from
    // that pose, and the mesh is built from them.
    state_.Apply(skeleton_);
    skeleton_.UpdateWorldTransform();
    RebuildMesh();
}

void SkeletonAnimation::RebuildMesh() {
    built_.Build(skeleton_);
    // Keeps only the problem bits not logged yet: with 1 logged and 3 found, fresh is 2.
    if (const std::uint32_t fresh = built_.Problems() & ~loggedProblems_; fresh != 0) {
        loggedProblems_ |= fresh;
        Platform::ProcessLog().Info("Spine skeleton " + data_->Name() +
                                    " cannot be drawn as made: " + Spine::SkeletonMesh::DescribeProblems(fresh));
    }
    mesh_->Clear();
    mesh_->SetVertices(built_.Positions());
    mesh_->SetUVs(built_.UVs());
    mesh_->SetColors(built_.Colors());
    if (built_.TintBlack()) mesh_->SetColors2(built_.DarkColors());
    mesh_->SetIndices(built_.Indices(), 0, true);
    const std::vector<Spine::SkeletonMesh::Batch>& batches = built_.Batches();
    std::vector<std::shared_ptr<Platform::Material>> materials;
    materials.reserve(batches.size());
    // At least one sub-mesh is kept, and it gets an empty range below when there are no batches.
    mesh_->SetSubMeshCount(static_cast<int>(std::max<size_t>(batches.size(), 1)));
    for (size_t i = 0; i < batches.size(); ++i) {
        const Spine::SkeletonMesh::Batch& batch = batches[i];
        mesh_->SetSubMesh(static_cast<int>(i), {batch.indexStart, batch.indexCount});
        // Materials are added in batch order, so material i belongs to sub-mesh i.
        materials.push_back(data_->MaterialFor(batch.page, batch.blend, batch.tintBlack));
    }
    if (batches.empty()) mesh_->SetSubMesh(0, {0, 0});
    renderer_->SetSharedMaterials(std::move(materials));
}

void SkeletonAnimation::Update() { Advance(GetWorld().DeltaTime()); }

std::unique_ptr<Platform::Component> SkeletonAnimation::Clone() const {
    // The copy shares the data but starts in the setup pose, with its own mesh and nothing logged
    // yet.
    return std::make_unique<SkeletonAnimation>(data_);
}

}  // namespace Taleweave::Player::Scene2DNodes
