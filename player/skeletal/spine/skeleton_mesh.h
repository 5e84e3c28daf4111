#pragma once
// SkeletonMesh: the triangles that draw a posed skeleton, in skeleton space: every slot in
// draw order whose attachment is a region or a mesh, with texture coordinates on its atlas
// page (v from the page's bottom, as textures are sampled), a colour per vertex and, for
// slots with two-colour tint, a dark colour per vertex. Runs of consecutive slots on the same
// page, blend mode and tint form one batch. The buffers are reused, so building the mesh of a
// skeleton again allocates nothing once they have grown.
//
// Clipping: a slot showing a clipping attachment draws nothing itself; from there up to and
// including its end slot (or to the end of the draw order) every triangle is cut down to the
// part inside the attachment's polygon (Clipper), texture coordinates carried across.
//
// Premultiplied alpha, the one rule: page pictures are taken as they are decoded, with
// straight alpha, and vertex colours are straight (skeleton x slot x attachment colour),
// unless the atlas marks the page "pma: true"; then the picture's colours already carry
// its alpha and the builder premultiplies that page's vertex colours to match, so that the
// page must be drawn with the source factor One (Batch::premultiplied).
//
// Two-colour tint: the drawn colour is texture x light + (1 - texture) x dark, so the
// picture's black turns into the slot's dark colour. The dark colour's alpha tells the shader
// which alpha form the page has: 0 straight; 1 premultiplied, where the dark colour is also
// premultiplied by the light alpha and the texture's own alpha takes the place of 1.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/vector_math.h"
#include "player/skeletal/spine/clipper.h"
#include "player/skeletal/spine/skeleton.h"

namespace Taleweave::Player::Spine {

class SkeletonMesh {
public:
    struct Batch {
        int page = 0;
        BlendMode blend = BlendMode::Normal;
        bool premultiplied = false;
        bool tintBlack = false;  // drawn with the two-colour shader, DarkColors() used
        int indexStart = 0;
        int indexCount = 0;
    };

    // What a build met that it could not draw as the data asks; a set of bits.
    enum Problem : std::uint32_t {
        KNestedClipping = 1u << 0,  // a clipping attachment inside another's range (ignored)
        KBadClipPolygon = 1u << 1,  // a polygon without area or crossing itself (clips nothing)
        KVertexLimit = 1u << 2,     // more vertices than 16-bit indices reach (the rest left out)
    };
    // The problems as a sentence ("a clipping attachment inside another's range; ...").
    static std::string DescribeProblems(std::uint32_t problems);

    // Rebuilds from the skeleton's current world transforms. Slots past the 16-bit vertex
    // limit are left out (Truncated()).
    void Build(const Skeleton& skeleton);

    const std::vector<Platform::Vector3>& Positions() const { return positions_; }
    const std::vector<Platform::Vector2>& UVs() const { return uvs_; }
    const std::vector<Platform::Color>& Colors() const { return colors_; }
    // One per vertex when TintBlack(), else empty: the dark colour of two-colour tint, black
    // with alpha 0 where a slot has none.
    const std::vector<Platform::Color>& DarkColors() const { return darks_; }
    const std::vector<std::uint16_t>& Indices() const { return indices_; }
    const std::vector<Batch>& Batches() const { return batches_; }
    // Whether any slot of the skeleton has two-colour tint.
    bool TintBlack() const { return tintBlack_; }
    std::uint32_t Problems() const { return problems_; }
    // The box around every vertex, in skeleton space; zero when empty.
    Platform::Bounds LocalBounds() const;

private:
    void AddBatch(const Batch& batch);
    // Appends one attachment's vertices (scratch_ positions, `uvs`) and triangles; false when
    // the vertex limit is reached.
    bool Append(const float* uvs, const std::uint16_t* triangles, size_t vertexCount, size_t indexCount,
                Platform::Color light, Platform::Color dark);
    bool AppendClipped(const float* uvs, const std::uint16_t* triangles, size_t indexCount, Platform::Color light,
                       Platform::Color dark);
    void AddVertex(float x, float y, float u, float v, Platform::Color light, Platform::Color dark);

    std::vector<Platform::Vector3> positions_;
    std::vector<Platform::Vector2> uvs_;
    std::vector<Platform::Color> colors_;
    std::vector<Platform::Color> darks_;
    std::vector<std::uint16_t> indices_;
    std::vector<Batch> batches_;
    std::vector<float> scratch_;
    Clipper clipper_;
    std::vector<ClippedPoint> clippedPoints_;
    std::vector<int> clippedTriangles_;
    Platform::Vector2 min_{};
    Platform::Vector2 max_{};
    std::uint32_t problems_ = 0;
    bool tintBlack_ = false;
};

}  // namespace Taleweave::Player::Spine
