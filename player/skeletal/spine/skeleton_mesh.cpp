#include "player/skeletal/spine/skeleton_mesh.h"

#include <algorithm>
#include <limits>

namespace Taleweave::Player::Spine {

namespace {

constexpr std::uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
constexpr size_t kMaxVertices = std::numeric_limits<std::uint16_t>::max();

}  // namespace

void SkeletonMesh::AddBatch(int page, BlendMode blend, bool premultiplied, int indexStart, int indexCount) {
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        if (last.page == page && last.blend == blend && last.indexStart + last.indexCount == indexStart) {
            last.indexCount += indexCount;
            return;
        }
    }
    batches_.push_back({page, blend, premultiplied, indexStart, indexCount});
}

void SkeletonMesh::Build(const Skeleton& skeleton) {
    positions_.clear();
    uvs_.clear();
    colors_.clear();
    indices_.clear();
    batches_.clear();
    truncated_ = false;
    min_ = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    max_ = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};

    const SkeletonData& data = skeleton.Data();
    const std::vector<AtlasPage>* pages = data.atlas ? &data.atlas->pages : nullptr;
    const std::vector<Bone>& bones = skeleton.Bones();
    const std::vector<Slot>& slots = skeleton.Slots();

    for (int slotIndex : skeleton.DrawOrder()) {
        const Slot& slot = slots[static_cast<size_t>(slotIndex)];
        const Attachment* attachment = slot.attachment;
        if (attachment == nullptr) continue;
        const Bone& bone = bones[static_cast<size_t>(slot.data->bone)];
        const float* uvs = nullptr;
        const std::uint16_t* triangles = nullptr;
        size_t vertexCount = 0;
        size_t triangleCount = 0;
        int page = 0;
        Platform::Color tint = skeleton.color * slot.color;

        if (attachment->type == AttachmentType::Region) {
            const auto& region = static_cast<const RegionAttachment&>(*attachment);
            scratch_.resize(8);
            for (int i = 0; i < 4; ++i) {
                const Platform::Vector2 p = bone.LocalToWorld(region.corners[static_cast<size_t>(2 * i)],
                                                              region.corners[static_cast<size_t>(2 * i + 1)]);
                scratch_[static_cast<size_t>(2 * i)] = p.x;
                scratch_[static_cast<size_t>(2 * i + 1)] = p.y;
            }
            uvs = region.uvs.data();
            triangles = kQuad;
            vertexCount = 4;
            triangleCount = 6;
            page = region.page;
            tint = tint * region.color;
        } else if (attachment->type == AttachmentType::Mesh) {
            const auto& mesh = static_cast<const MeshAttachment&>(*attachment);
            vertexCount = static_cast<size_t>(mesh.vertexCount);
            const bool deformed = slot.deform.size() == mesh.DeformLength();
            scratch_.resize(vertexCount * 2);
            if (!mesh.weighted) {
                for (size_t v = 0; v < vertexCount; ++v) {
                    float lx = mesh.vertices[2 * v];
                    float ly = mesh.vertices[2 * v + 1];
                    if (deformed) {
                        lx += slot.deform[2 * v];
                        ly += slot.deform[2 * v + 1];
                    }
                    const Platform::Vector2 p = bone.LocalToWorld(lx, ly);
                    scratch_[2 * v] = p.x;
                    scratch_[2 * v + 1] = p.y;
                }
            } else {
                size_t entry = 0;
                for (size_t v = 0; v < vertexCount; ++v) {
                    float wx = 0.0f;
                    float wy = 0.0f;
                    for (int k = 0; k < mesh.boneCounts[v]; ++k, ++entry) {
                        const Bone& b = bones[static_cast<size_t>(mesh.bones[entry])];
                        float lx = mesh.weights[3 * entry];
                        float ly = mesh.weights[3 * entry + 1];
                        const float w = mesh.weights[3 * entry + 2];
                        if (deformed) {
                            lx += slot.deform[2 * entry];
                            ly += slot.deform[2 * entry + 1];
                        }
                        const Platform::Vector2 p = b.LocalToWorld(lx, ly);
                        wx += p.x * w;
                        wy += p.y * w;
                    }
                    scratch_[2 * v] = wx;
                    scratch_[2 * v + 1] = wy;
                }
            }
            uvs = mesh.uvs.data();
            triangles = mesh.triangles.data();
            triangleCount = mesh.triangles.size();
            page = mesh.page;
            tint = tint * mesh.color;
        } else {
            continue;
        }
        if (vertexCount == 0 || triangleCount == 0) continue;
        if (positions_.size() + vertexCount > kMaxVertices) {
            truncated_ = true;
            break;
        }

        const bool premultiplied =
            pages != nullptr && page >= 0 && static_cast<size_t>(page) < pages->size() && (*pages)[static_cast<size_t>(page)].pma;
        if (premultiplied) tint = {tint.r * tint.a, tint.g * tint.a, tint.b * tint.a, tint.a};
        const std::uint16_t first = static_cast<std::uint16_t>(positions_.size());
        for (size_t v = 0; v < vertexCount; ++v) {
            const float x = scratch_[2 * v];
            const float y = scratch_[2 * v + 1];
            positions_.push_back({x, y, 0.0f});
            uvs_.push_back({uvs[2 * v], 1.0f - uvs[2 * v + 1]});
            colors_.push_back(tint);
            min_.x = std::min(min_.x, x);
            min_.y = std::min(min_.y, y);
            max_.x = std::max(max_.x, x);
            max_.y = std::max(max_.y, y);
        }
        const int indexStart = static_cast<int>(indices_.size());
        for (size_t i = 0; i < triangleCount; ++i) indices_.push_back(static_cast<std::uint16_t>(first + triangles[i]));
        AddBatch(page, slot.data->blend, premultiplied, indexStart, static_cast<int>(triangleCount));
    }
}

Platform::Bounds SkeletonMesh::LocalBounds() const {
    if (positions_.empty()) return {};
    return Platform::Bounds::FromMinMax({min_.x, min_.y, 0.0f}, {max_.x, max_.y, 0.0f});
}

}  // namespace Taleweave::Player::Spine
