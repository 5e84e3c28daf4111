/*
 * Keeps a mesh's vertex channels and indices on the CPU and copies them into GL buffers on demand.
 * The channel and index setters only replace CPU data and mark it dirty; PrepareForDraw later
 * interleaves the channels, uploads everything and checks the indices. Sub-mesh ranges and bounds
 * are not part of the upload, so they can change without one. GL names belong to the device that
 * was current at construction, which is held through a weak token so that a mesh may outlive it.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "platform/render/render_device_impl.h"

namespace Taleweave::Platform {

namespace {
// Atomic, so meshes constructed on different threads still get different serials. Counting starts
// at 1, which leaves 0 unused.
std::atomic<uint64_t> g_meshSerial{1};
}

Mesh::Mesh() : serial_(g_meshSerial++) {
    // This is where the mesh gets its device. One created while no device is current keeps an
    // empty token, and PrepareForDraw then returns false.
    if (RenderDevice* device = RenderDevice::Current()) device_ = device->Token();
}

Mesh::~Mesh() { ReleaseGl(); }

// Deletes the GL objects only while their device still exists. Without it the names are just
// forgotten, since there is nothing left to delete them from.
void Mesh::ReleaseGl() {
    const auto token = device_.lock();
    if (token && token->device != nullptr) {
        RenderDevice::Impl& impl = token->device->Internal();
        if (vao_ != 0) {
            // Deleting a bound vertex array makes the GL fall back to 0 by itself. Unbinding
            // through impl.state first lets the tracked binding follow; the array buffer below is
            // treated the same way.
            impl.state.BindVertexArray(0);
            glDeleteVertexArrays(1, &vao_);
        }
        if (vbo_ != 0) {
            impl.state.BindArrayBuffer(0);
            glDeleteBuffers(1, &vbo_);
        }
        if (ibo_ != 0) glDeleteBuffers(1, &ibo_);
        if (vbo2_ != 0) glDeleteBuffers(1, &vbo2_);
    }
    vao_ = vbo_ = ibo_ = vbo2_ = 0;
}

// Does not touch the bounds. Call SetIndices with calculateBounds, or RecalculateBounds,
// afterwards to make them fit the new positions.
bool Mesh::SetVertices(std::vector<Vector3> positions) {
    if (!readable_) return false;
    positions_ = std::move(positions);
    vertexCount_ = static_cast<int>(positions_.size());
    dirty_ = true;
    return true;
}

bool Mesh::SetUVs(std::vector<Vector2> uvs) {
    if (!readable_) return false;
    uvs_ = std::move(uvs);
    dirty_ = true;
    return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
    if (!readable_) return false;
    colors_ = std::move(colors);
    dirty_ = true;
    return true;
}

bool Mesh::SetColors2(std::vector<Color> colors) {
    if (!readable_) return false;
    colors2_ = std::move(colors);
    dirty_ = true;
    return true;
}

// Splices the new indices over the sub-mesh's old range and moves the ranges behind it. With 24
// indices in sub-mesh 0, setting 12 there gives delta -12 and range {0, 12}; setting 12 more in
// sub-mesh 1 then appends them as {12, 12}.
bool Mesh::SetIndices(std::vector<uint16_t> indices, int submesh, bool calculateBounds) {
    if (!readable_ || submesh < 0 || submesh > 1024) return false;
    if (static_cast<size_t>(submesh) >= subMeshes_.size()) {
        // New sub-meshes start empty at the end of the list, so the splice below appends instead
        // of overwriting another range.
        subMeshes_.resize(static_cast<size_t>(submesh) + 1, SubMesh{static_cast<int>(indices_.size()), 0});
    }
    SubMesh& range = subMeshes_[static_cast<size_t>(submesh)];
    // SetSubMesh accepts ranges beyond the list, so start and count are clamped before they are
    // used as iterators.
    const int start = std::clamp(range.indexStart, 0, static_cast<int>(indices_.size()));
    const int count = std::clamp(range.indexCount, 0, static_cast<int>(indices_.size()) - start);
    const int delta = static_cast<int>(indices.size()) - count;
    indices_.erase(indices_.begin() + start, indices_.begin() + start + count);
    indices_.insert(indices_.begin() + start, indices.begin(), indices.end());
    range.indexStart = start;
    range.indexCount = static_cast<int>(indices.size());
    for (size_t i = 0; i < subMeshes_.size(); ++i) {
        // Only ranges starting at or after the replaced part move. One that begins inside it keeps
        // its start.
        if (static_cast<int>(i) != submesh && subMeshes_[i].indexStart >= start + count && delta != 0) {
            subMeshes_[i].indexStart += delta;
        }
    }
    indexCount_ = static_cast<int>(indices_.size());
    if (calculateBounds) RecalculateBounds();
    dirty_ = true;
    return true;
}

// Works without the CPU copy and sets no dirty flag, because the range is not stored in any GL
// buffer. Negative values become 0, while the upper end is left unchecked here.
bool Mesh::SetSubMesh(int submesh, SubMesh range) {
    if (submesh < 0 || submesh > 1024) return false;
    if (static_cast<size_t>(submesh) >= subMeshes_.size()) subMeshes_.resize(static_cast<size_t>(submesh) + 1);
    subMeshes_[static_cast<size_t>(submesh)] = {std::max(0, range.indexStart), std::max(0, range.indexCount)};
    return true;
}

// 1025 matches the highest sub-mesh index of 1024 that the setters accept.
void Mesh::SetSubMeshCount(int count) { subMeshes_.resize(static_cast<size_t>(std::clamp(count, 0, 1025))); }

SubMesh Mesh::GetSubMesh(int submesh) const {
    if (submesh < 0 || static_cast<size_t>(submesh) >= subMeshes_.size()) return {};
    return subMeshes_[static_cast<size_t>(submesh)];
}

// Uses every position, including those no index refers to. Without positions the bounds are reset
// to their default.
void Mesh::RecalculateBounds() {
    if (positions_.empty()) {
        bounds_ = {};
        return;
    }
    Vector3 lo = positions_.front();
    Vector3 hi = lo;
    for (const Vector3& p : positions_) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::Clear() {
    if (!readable_) return;
    positions_.clear();
    uvs_.clear();
    colors_.clear();
    colors2_.clear();
    indices_.clear();
    subMeshes_.clear();
    vertexCount_ = 0;
    indexCount_ = 0;
    dirty_ = true;
}

bool Mesh::PrepareForDraw() {
    // A clean mesh is answered from the stored results without a GL call. This is also the path of
    // a mesh whose CPU copy was released, as there is nothing left to upload.
    if (!dirty_ || !readable_) return vao_ != 0 && indicesValid_ && !device_.expired();
    const auto token = device_.lock();
    if (!token || token->device == nullptr) return false;
    RenderDevice::Impl& impl = token->device->Internal();
    if (vao_ == 0) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        // The vertex array records the index buffer binding and the attribute layout, so it must
        // be bound before they are set. Each attribute pointer also captures the array buffer
        // bound at that moment. Later uploads therefore only need to bind the vertex array to get
        // ibo_ back.
        impl.state.BindVertexArray(vao_);
        impl.state.BindArrayBuffer(vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, r)));
    } else {
        impl.state.BindVertexArray(vao_);
        impl.state.BindArrayBuffer(vbo_);
    }
    // Positions set the vertex count: shorter channels are filled and surplus entries ignored.
    std::vector<Vertex> vertices(positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i) {
        const Vector3 p = positions_[i];
        const Vector2 uv = i < uvs_.size() ? uvs_[i] : Vector2{};
        const Color c = i < colors_.size() ? colors_[i] : Color::White();
        vertices[i] = {p.x, p.y, p.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    if (!colors2_.empty()) {
        if (vbo2_ == 0) glGenBuffers(1, &vbo2_);
        // Padding to one colour per position keeps the GL from reading past a short channel.
        std::vector<Color> second(positions_.size(), Color{0.0f, 0.0f, 0.0f, 1.0f});
        std::copy_n(colors2_.begin(), std::min(colors2_.size(), second.size()), second.begin());
        impl.state.BindArrayBuffer(vbo2_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(second.size() * sizeof(Color)), second.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(Color)), nullptr);
        impl.state.BindArrayBuffer(vbo_);
    } else {
        // With the array disabled, the shader reads the attribute's constant value, so a second
        // colour from an earlier upload no longer shows.
        glDisableVertexAttribArray(3);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint16_t)), indices_.data(),
                 GL_STATIC_DRAW);
    // Cleared even when the index check below fails. The stored result then keeps refusing the
    // mesh until a setter marks it dirty again.
    dirty_ = false;
    // An index past the vertices would make the GL read outside the buffer: such a mesh is
    // not drawn.
    indicesValid_ = std::all_of(indices_.begin(), indices_.end(),
                                [this](uint16_t i) { return static_cast<int>(i) < vertexCount_; });
    return indicesValid_;
}

bool Mesh::UploadMeshData(bool markNoLongerReadable) {
    // On failure the CPU copy stays, so the mesh can still be corrected and uploaded again.
    if (!PrepareForDraw()) return false;
    if (markNoLongerReadable) {
        readable_ = false;
        // Assigning empty vectors instead of calling clear lets the memory go. vertexCount_,
        // indexCount_ and the sub-mesh ranges are kept.
        positions_ = {};
        uvs_ = {};
        colors_ = {};
        colors2_ = {};
        indices_ = {};
    }
    return true;
}

}  // namespace Taleweave::Platform
