/*
 * Turns a posed skeleton into vertex arrays, 16-bit indices and draw batches. Build walks the
 * slots in draw order, puts each region's or mesh's world positions into the shared scratch_
 * buffer, then hands them to Append or, while a clipping range is open, to AppendClipped. AddBatch
 * then records the indices just added, joining them to the previous batch where it can. Build
 * clears the earlier output and must settle tintBlack_ before the first vertex, since the append
 * methods read it.
 */
#include "player/skeletal/spine/skeleton_mesh.h"

#include <algorithm>
#include <limits>

namespace Taleweave::Player::Spine {

namespace {

// Two triangles, 0-1-2 and 2-3-0, share the diagonal between corners 0 and 2, so the four region
// corners must come in order around the outline.
constexpr std::uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
constexpr size_t kMaxVertices = std::numeric_limits<std::uint16_t>::max();

}  // namespace

// Tests each flag in table order and joins the matching texts with "; ". Zero gives an empty
// string, and bits without a table entry add nothing.
std::string SkeletonMesh::DescribeProblems(std::uint32_t problems) {
    struct Problem {
        std::uint32_t flag;
        std::string_view text;
    };
    static constexpr Problem kProblems[] = {
        {KNestedClipping, "a clipping attachment inside another's range (not clipped by it)"},
        {KBadClipPolygon, "a clipping polygon without area or crossing itself (clips nothing)"},
        {KVertexLimit, "more than 65535 vertices (the slots past them are left out)"},
    };
    std::string text;
    for (const Problem& problem : kProblems) {
        if ((problems & problem.flag) == 0) continue;
        if (!text.empty()) text += "; ";
        text += problem.text;
    }
    return text;
}

// Batches merge only when they are neighbours in the index list, which keeps the draw order
// intact. For example, a batch starting at 0 with 6 indices and a matching one starting at 6 with
// 12 become one of 18. The premultiplied flag needs no comparison because Build derives it from
// the page.
void SkeletonMesh::AddBatch(const Batch& batch) {
    if (!batches_.empty()) {
        Batch& last = batches_.back();
        if (last.page == batch.page && last.blend == batch.blend && last.tintBlack == batch.tintBlack &&
            last.indexStart + last.indexCount == batch.indexStart) {
            last.indexCount += batch.indexCount;
            return;
        }
    }
    batches_.push_back(batch);
}

void SkeletonMesh::AddVertex(float x, float y, float u, float v, Platform::Color light, Platform::Color dark) {
    positions_.push_back({x, y, 0.0f});
    // V is flipped, so 0.25 in the attachment's coordinates is stored as 0.75. Append does the
    // same, and the two must agree or clipped and unclipped parts would sample different texels.
    uvs_.push_back({u, 1.0f - v});
    colors_.push_back(light);
    if (tintBlack_) darks_.push_back(dark);
    min_.x = std::min(min_.x, x);
    min_.y = std::min(min_.y, y);
    max_.x = std::max(max_.x, x);
    max_.y = std::max(max_.y, y);
}

// Expects vertexCount x, y pairs in scratch_. Either the whole attachment is added or, when it
// does not fit, nothing is.
bool SkeletonMesh::Append(const float* uvs, const std::uint16_t* triangles, size_t vertexCount, size_t indexCount,
                          Platform::Color light, Platform::Color dark) {
    // With 65531 vertices stored a quad still fits, giving 65535 and a highest index of 65534;
    // with 65532 it is refused.
    if (positions_.size() + vertexCount > kMaxVertices) return false;
    const std::uint16_t first = static_cast<std::uint16_t>(positions_.size());
    for (size_t v = 0; v < vertexCount; ++v) {
        const float x = scratch_[2 * v];
        const float y = scratch_[2 * v + 1];
        positions_.push_back({x, y, 0.0f});
        uvs_.push_back({uvs[2 * v], 1.0f - uvs[2 * v + 1]});
        colors_.push_back(light);
        min_.x = std::min(min_.x, x);
        min_.y = std::min(min_.y, y);
        max_.x = std::max(max_.x, x);
        max_.y = std::max(max_.y, y);
    }
    // darks_ is either empty or exactly parallel to positions_, so slots without a dark colour
    // must add entries too.
    if (tintBlack_) darks_.insert(darks_.end(), vertexCount, dark);
    // Attachment indices count from zero, so they are shifted by the number of vertices stored
    // before this attachment.
    for (size_t i = 0; i < indexCount; ++i) indices_.push_back(static_cast<std::uint16_t>(first + triangles[i]));
    return true;
}

// Clips one triangle at a time and gives each its own vertices, so neighbouring triangles share
// none and the count can exceed that of the source mesh. On false, the triangles added before the
// limit was reached stay in the arrays.
bool SkeletonMesh::AppendClipped(const float* uvs, const std::uint16_t* triangles, size_t indexCount,
                                 Platform::Color light, Platform::Color dark) {
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        const size_t corners[3] = {triangles[i], triangles[i + 1], triangles[i + 2]};
        clippedPoints_.clear();
        clippedTriangles_.clear();
        clipper_.ClipTriangle(&scratch_[2 * corners[0]], &scratch_[2 * corners[1]], &scratch_[2 * corners[2]],
                              clippedPoints_, clippedTriangles_);
        if (clippedPoints_.empty()) continue;
        if (positions_.size() + clippedPoints_.size() > kMaxVertices) return false;
        const std::uint16_t first = static_cast<std::uint16_t>(positions_.size());
        for (const ClippedPoint& p : clippedPoints_) {
            float u = 0.0f;
            float v = 0.0f;
            // The weights blend the three corners' texture coordinates: weights 0.5, 0.5, 0 with u
            // values 0.2, 0.6, 0.9 give 0.4.
            for (int k = 0; k < 3; ++k) {
                u += p.w[k] * uvs[2 * corners[k]];
                v += p.w[k] * uvs[2 * corners[k] + 1];
            }
            AddVertex(p.x, p.y, u, v, light, dark);
        }
        for (int index : clippedTriangles_) indices_.push_back(static_cast<std::uint16_t>(first + index));
    }
    return true;
}

void SkeletonMesh::Build(const Skeleton& skeleton) {
    positions_.clear();
    uvs_.clear();
    colors_.clear();
    darks_.clear();
    indices_.clear();
    batches_.clear();
    problems_ = 0;
    // Dark colours are kept only for skeletons with two-colour tint.
    tintBlack_ = false;
    clipper_.End();
    int clipEnd = -1;
    // The limits start inverted so that the first vertex replaces both.
    min_ = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    max_ = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};

    const SkeletonData& data = skeleton.Data();
    // One slot with a dark colour is enough to make every vertex of the skeleton carry one.
    for (const SlotData& slot : data.slots) tintBlack_ = tintBlack_ || slot.dark.has_value();
    const std::vector<AtlasPage>* pages = data.atlas ? &data.atlas->pages : nullptr;
    const std::vector<Bone>& bones = skeleton.Bones();
    const std::vector<Slot>& slots = skeleton.Slots();

    for (int slotIndex : skeleton.DrawOrder()) {
        const Slot& slot = slots[static_cast<size_t>(slotIndex)];
        const Attachment* attachment = slot.attachment;
        const float* uvs = nullptr;
        const std::uint16_t* triangles = nullptr;
        size_t vertexCount = 0;
        size_t indexCount = 0;
        int page = 0;
        Platform::Color tint = skeleton.color * slot.color;

        if (attachment == nullptr) {
            // Nothing to draw; the slot may still end a clipping range.
        } else if (attachment->type == AttachmentType::Clipping) {
            const auto& clip = static_cast<const ClippingAttachment&>(*attachment);
            if (clipper_.Active()) {
                // The range already open stays in force, and its end slot is unchanged.
                problems_ |= KNestedClipping;
            } else {
                skeleton.ComputeWorldVertices(clip, slot, scratch_);
                if (clipper_.Begin(scratch_.data(), clip.vertexCount)) {
                    clipEnd = clip.endSlot;
                } else {
                    problems_ |= KBadClipPolygon;
                }
            }
        } else if (attachment->type == AttachmentType::Region) {
            const auto& region = static_cast<const RegionAttachment&>(*attachment);
            const Bone& bone = bones[static_cast<size_t>(slot.data->bone)];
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
            indexCount = 6;
            page = region.page;
            tint = tint * region.color;
        } else if (attachment->type == AttachmentType::Mesh) {
            const auto& mesh = static_cast<const MeshAttachment&>(*attachment);
            skeleton.ComputeWorldVertices(mesh, slot, scratch_);
            uvs = mesh.uvs.data();
            triangles = mesh.triangles.data();
            vertexCount = static_cast<size_t>(mesh.vertexCount);
            indexCount = mesh.triangles.size();
            page = mesh.page;
            tint = tint * mesh.color;
        }

        if (vertexCount > 0 && indexCount > 0) {
            // Without an atlas, or with a page index outside it, colours keep straight alpha.
            const bool premultiplied = pages != nullptr && page >= 0 && static_cast<size_t>(page) < pages->size() &&
                                       (*pages)[static_cast<size_t>(page)].pma;
            const bool tintBlack = slot.data->dark.has_value();
            Platform::Color dark{0.0f, 0.0f, 0.0f, 0.0f};
            if (tintBlack) {
                // The dark colour's alpha is not an opacity: it is 1 for premultiplied pages and 0
                // otherwise.
                dark = {slot.dark.r, slot.dark.g, slot.dark.b, premultiplied ? 1.0f : 0.0f};
                if (premultiplied) dark = {dark.r * tint.a, dark.g * tint.a, dark.b * tint.a, 1.0f};
            }
            // Alpha itself is kept, so a tint of (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
            if (premultiplied) tint = {tint.r * tint.a, tint.g * tint.a, tint.b * tint.a, tint.a};
            const int indexStart = static_cast<int>(indices_.size());
            const bool fitted = clipper_.Active() ? AppendClipped(uvs, triangles, indexCount, tint, dark)
                                                  : Append(uvs, triangles, vertexCount, indexCount, tint, dark);
            const int added = static_cast<int>(indices_.size()) - indexStart;
            // A slot clipped away entirely gets no batch, while one cut short by the vertex limit
            // still gets a batch for the triangles that went in.
            if (added > 0) AddBatch({page, slot.data->blend, premultiplied, tintBlack, indexStart, added});
            if (!fitted) {
                problems_ |= KVertexLimit;
                break;
            }
        }
        // Tested after drawing, so the end slot is itself clipped, and reached even when that slot
        // has no attachment.
        if (clipper_.Active() && slotIndex == clipEnd) clipper_.End();
    }
    // Closes a range whose end slot was not met after it opened, or that the vertex limit
    // interrupted.
    clipper_.End();
}

Platform::Bounds SkeletonMesh::LocalBounds() const {
    // With no vertices the limits are still inverted and would give a meaningless box.
    if (positions_.empty()) return {};
    return Platform::Bounds::FromMinMax({min_.x, min_.y, 0.0f}, {max_.x, max_.y, 0.0f});
}

}  // namespace Taleweave::Player::Spine
