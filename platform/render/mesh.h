#pragma once
// Mesh: vertex positions, texture coordinates (channel 0), RGBA float colours, optionally a
// second RGBA colour per vertex (for shaders that take two; without it the shader's
// tw_Color2 reads (0, 0, 0, 1)) and 16-bit triangle indices in one or more sub-meshes
// (ranges of one index list). Uploaded to the GL
// when first drawn after a change, or by UploadMeshData; after UploadMeshData(true) the CPU
// copy is gone and only the sub-mesh ranges and bounds can still change.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/vector_math.h"

namespace Taleweave::Platform {

struct DeviceToken;

struct SubMesh {
    int indexStart = 0;  // first index in the mesh's index list
    int indexCount = 0;
};

class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Each setter refuses (false) once the CPU copy is released. Channels shorter than the
    // positions are filled (texture coordinates 0, colours white) when uploaded.
    bool SetVertices(std::vector<Vector3> positions);
    bool SetUVs(std::vector<Vector2> uvs);
    bool SetColors(std::vector<Color> colors);
    // Empty: no second colour.
    bool SetColors2(std::vector<Color> colors);
    // Sets the indices of sub-mesh `submesh` (growing the sub-mesh count to reach it): the
    // sub-mesh's old range in the index list is replaced by these. Bounds are recalculated
    // from the positions when asked. Refused for a negative sub-mesh.
    bool SetIndices(std::vector<uint16_t> indices, int submesh = 0, bool calculateBounds = true);
    // Redefines a sub-mesh's range; the range is clamped to the index list when drawn.
    bool SetSubMesh(int submesh, SubMesh range);
    void SetSubMeshCount(int count);

    int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    SubMesh GetSubMesh(int submesh) const;
    int IndexCount() const { return indexCount_; }
    const std::vector<Vector3>& Vertices() const { return positions_; }
    const std::vector<Vector2>& UVs() const { return uvs_; }
    const std::vector<Color>& Colors() const { return colors_; }
    const std::vector<uint16_t>& Indices() const { return indices_; }

    const Bounds& GetBounds() const { return bounds_; }
    void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
    void RecalculateBounds();

    // Uploads now (needs a render device); with `markNoLongerReadable` the CPU copy is freed.
    bool UploadMeshData(bool markNoLongerReadable);
    void Clear();

    // For the renderer: uploads a changed mesh and binds its vertex array; false without a
    // device, before any upload, or when an index points past the vertices.
    bool PrepareForDraw();
    uint32_t GlVertexArray() const { return vao_; }
    uint64_t Serial() const { return serial_; }

private:
    void ReleaseGl();

    std::vector<Vector3> positions_;
    std::vector<Vector2> uvs_;
    std::vector<Color> colors_;
    std::vector<Color> colors2_;
    std::vector<uint16_t> indices_;
    std::vector<SubMesh> subMeshes_;
    Bounds bounds_;
    int vertexCount_ = 0;
    int indexCount_ = 0;
    bool readable_ = true;
    bool dirty_ = true;
    bool indicesValid_ = true;
    uint32_t vao_ = 0;
    uint32_t vbo_ = 0;
    uint32_t ibo_ = 0;
    uint32_t vbo2_ = 0;  // the second colours, in a buffer of their own
    std::weak_ptr<DeviceToken> device_;
    uint64_t serial_;
};

}  // namespace Taleweave::Platform
