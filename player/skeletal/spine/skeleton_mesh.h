#pragma once
// SkeletonMesh: the triangles that draw a posed skeleton, in skeleton space: every slot in
// draw order whose attachment is a region or a mesh, with texture coordinates on its atlas
// page (v from the page's bottom, as textures are sampled) and a colour per vertex. Runs of
// consecutive slots on the same page and blend mode form one batch. The buffers are reused,
// so building the mesh of a skeleton again allocates nothing once they have grown.
//
// Premultiplied alpha, the one rule: page pictures are taken as they are decoded, with
// straight alpha, and vertex colours are straight (skeleton x slot x attachment colour),
// unless the atlas marks the page "pma: true"; then the picture's colours already carry
// its alpha and the builder premultiplies that page's vertex colours to match, so that the
// page must be drawn with the source factor One (Batch::premultiplied).

#include <cstdint>
#include <vector>

#include "platform/render/vector_math.h"
#include "player/skeletal/spine/skeleton.h"

namespace Taleweave::Player::Spine {

class SkeletonMesh {
public:
    struct Batch {
        int page = 0;
        BlendMode blend = BlendMode::Normal;
        bool premultiplied = false;
        int indexStart = 0;
        int indexCount = 0;
    };

    // Rebuilds from the skeleton's current world transforms. Slots past the 16-bit vertex
    // limit are left out (Truncated()).
    void Build(const Skeleton& skeleton);

    const std::vector<Platform::Vector3>& Positions() const { return positions_; }
    const std::vector<Platform::Vector2>& UVs() const { return uvs_; }
    const std::vector<Platform::Color>& Colors() const { return colors_; }
    const std::vector<std::uint16_t>& Indices() const { return indices_; }
    const std::vector<Batch>& Batches() const { return batches_; }
    bool Empty() const { return indices_.empty(); }
    bool Truncated() const { return truncated_; }
    // The box around every vertex, in skeleton space; zero when empty.
    Platform::Bounds LocalBounds() const;

private:
    void AddBatch(int page, BlendMode blend, bool premultiplied, int indexStart, int indexCount);

    std::vector<Platform::Vector3> positions_;
    std::vector<Platform::Vector2> uvs_;
    std::vector<Platform::Color> colors_;
    std::vector<std::uint16_t> indices_;
    std::vector<Batch> batches_;
    std::vector<float> scratch_;
    Platform::Vector2 min_{};
    Platform::Vector2 max_{};
    bool truncated_ = false;
};

}  // namespace Taleweave::Player::Spine
