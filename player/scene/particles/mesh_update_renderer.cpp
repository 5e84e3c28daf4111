/*
 * Turns a list of live particles into one indexed quad mesh on the CPU and shows it through a mesh
 * renderer added to the component's object. Both renderers here follow the same course: Init adds
 * a disabled renderer with an empty mesh, UpdateParticles refills the arrays, hands them to the
 * mesh and enables the binding, and OnDestroy lets go of both. Before Init and after OnDestroy
 * binding_ is null and updates return at once. The arrays never shrink, so the submesh's index
 * count decides how many quads are drawn.
 */
#include "player/scene/particles/mesh_update_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "player/scene/particles/particle_shaders.h"
#include "player/scene/particles/shader_uniform_renderer.h"
#include "player/scene/render_binding.h"

namespace Taleweave::Player::Particles {

namespace {

// Given to the mesh as a fixed box, so that no bounds are computed from vertices whose z holds a
// blend weight and not a depth.
const Platform::Bounds kHugeBounds{{0.0f, 0.0f, 0.0f}, {5000.0f, 5000.0f, 5000.0f}};

// Adds a disabled mesh renderer with one material of `shaderName` (none without the shader).
RenderBinding* AddMeshRenderer(Platform::Object& object, std::string_view shaderName,
                               std::shared_ptr<Platform::Texture> texture, std::shared_ptr<Platform::Mesh>& mesh) {
    // The shader is looked up by name just below, so registration has to come first.
    RegisterParticleShaders();
    auto renderer = std::make_shared<Platform::MeshRenderer>();
    if (std::shared_ptr<Platform::Shader> shader = Platform::Shader::Find(shaderName)) {
        auto material = std::make_shared<Platform::Material>(std::move(shader));
        if (texture) material->SetMainTexture(std::move(texture));
        renderer->SetSharedMaterials({std::move(material)});
    }
    // The caller's mesh_ and the renderer share this mesh, which is why later updates refill it
    // without calling SetMesh again.
    mesh = std::make_shared<Platform::Mesh>();
    renderer->SetMesh(mesh);
    // The renderer is moved away here, so its materials and mesh must be set before this line. The
    // object owns the binding; the caller keeps a plain pointer that it has to clear in OnDestroy.
    RenderBinding& binding = object.AddComponent<RenderBinding>(std::move(renderer));
    binding.SetEnabled(false);
    return &binding;
}

// Writes two triangles per quad: slot 1 starts at vertex 4 and gives 4, 5, 6 and 6, 7, 4. The
// 16-bit casts lose nothing while slots is at most kMaxParticles, since the last slot, 16383, ends
// at vertex 65535.
void WriteQuadIndices(std::vector<std::uint16_t>& indices, std::size_t slots) {
    indices.resize(slots * 6);
    for (std::size_t k = 0; k < slots; ++k) {
        const auto v = static_cast<std::uint16_t>(4 * k);
        std::uint16_t* at = indices.data() + 6 * k;
        at[0] = v;
        at[1] = static_cast<std::uint16_t>(v + 1);
        at[2] = static_cast<std::uint16_t>(v + 2);
        at[3] = static_cast<std::uint16_t>(v + 2);
        at[4] = static_cast<std::uint16_t>(v + 3);
        at[5] = v;
    }
}

void UploadKeepingCopy(Platform::Mesh& mesh) {
    if (Platform::RenderDevice::Current() != nullptr) mesh.UploadMeshData(false);
}

}  // namespace

// ---- mesh update ----

void MeshUpdateRenderer::Init(std::shared_ptr<Platform::Texture> texture) {
    binding_ = AddMeshRenderer(GetObject(), kMeshUpdateShaderName, std::move(texture), mesh_);
}

std::shared_ptr<Platform::MeshRenderer> MeshUpdateRenderer::GetMeshRenderer() const {
    // Also null when the binding holds some other kind of renderer.
    return binding_ != nullptr ? std::dynamic_pointer_cast<Platform::MeshRenderer>(binding_->Renderer()) : nullptr;
}

bool MeshUpdateRenderer::RendererEnabled() const { return binding_ != nullptr && binding_->Enabled(); }

void MeshUpdateRenderer::UpdateParticles(const ParticleList& particles) {
    if (binding_ == nullptr || !mesh_) return;
    const std::size_t n = std::min(particles.size(), kMaxParticles);
    // An empty list only hides the renderer; the arrays and the mesh keep their last contents.
    if (n == 0) {
        binding_->SetEnabled(false);
        return;
    }
    // The size of positions_ stands for all four arrays, so they must be replaced together.
    // Dropping the old contents is harmless because the loop below rewrites the first 4 * n
    // entries in full. Indices depend on the slot alone and are therefore written only on growth.
    if (!positions_ || positions_->size() < 4 * n) {
        positions_.emplace(4 * n);
        uvs_.emplace(4 * n);
        colors_.emplace(4 * n);
        indices_.emplace();
        WriteQuadIndices(*indices_, n);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const Particle& p = particles[k];
        const float cs = std::cos(p.rotation);
        const float sn = std::sin(p.rotation);
        const float z = p.BlendWeight();
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t at = 4 * k + i;
            // Without a sprite the four vertices fall on one point, so the quad has no area and
            // shows nothing, yet the particle keeps its slot and the index pattern still fits.
            if (!p.sprite) {
                (*positions_)[at] = {p.position.x, p.position.y, z};
                (*uvs_)[at] = {};
            } else {
                // Scaling comes before turning, so it acts along the sprite's own axes. Corner (2,
                // 1) with scale (3, 1) becomes (6, 1), and a quarter turn then puts it at (-1, 6)
                // from the particle's position.
                const Platform::Vector2 corner = p.sprite->GetCorners()[i];
                const float x = corner.x * p.scale.x;
                const float y = corner.y * p.scale.y;
                (*positions_)[at] = {p.position.x + (cs * x - sn * y), sn * x + cs * y + p.position.y, z};
                (*uvs_)[at] = p.sprite->GetUVs(p.age)[i];
            }
            (*colors_)[at] = p.color;
        }
    }
    mesh_->SetVertices(*positions_);
    mesh_->SetUVs(*uvs_);
    mesh_->SetColors(*colors_);
    mesh_->SetIndices(*indices_, 0, false);
    UploadKeepingCopy(*mesh_);
    // Cuts submesh 0 down to the quads written in this update. With 3 particles in arrays sized
    // for 10, it covers 18 of the 60 indices and the stale quads behind them are not drawn.
    mesh_->SetSubMesh(0, {0, static_cast<int>(6 * n)});
    mesh_->SetBounds(kHugeBounds);
    binding_->SetEnabled(true);
}

// Acts on the materials present now; without a renderer the tint is dropped, not stored for later.
void MeshUpdateRenderer::SetColor(Platform::Color tint, float saturation) {
    const std::shared_ptr<Platform::MeshRenderer> renderer = GetMeshRenderer();
    if (!renderer) return;
    for (const std::shared_ptr<Platform::Material>& material : renderer->SharedMaterials()) {
        if (material) ApplyParticleColor(*material, tint, saturation, saturationKeywordOn_);
    }
}

void MeshUpdateRenderer::OnDestroy() {
    binding_ = nullptr;
    mesh_.reset();
}

// ---- debug points ----

void DebugPointRenderer::Init() { binding_ = AddMeshRenderer(GetObject(), kDebugShaderName, nullptr, mesh_); }

bool DebugPointRenderer::RendererEnabled() const { return binding_ != nullptr && binding_->Enabled(); }

void DebugPointRenderer::UpdateParticles(const ParticleList& particles) {
    if (binding_ == nullptr || !mesh_) return;
    const std::size_t n = std::min(particles.size(), kMaxParticles);
    if (n == 0) {
        binding_->SetEnabled(false);
        return;
    }
    // The per-point arrays behind the getters and the quad arrays sent to the mesh grow together,
    // judged by positions_ alone.
    if (!positions_ || positions_->size() < n) {
        positions_.emplace(n);
        colors_.emplace(n);
        indices_.emplace(n);
        for (std::size_t i = 0; i < n; ++i) (*indices_)[i] = static_cast<std::uint16_t>(i);
        quadPositions_.assign(4 * n, {});
        quadColors_.assign(4 * n, {});
        WriteQuadIndices(quadIndices_, n);
    }
    const float h = kPointHalfSize;
    for (std::size_t i = 0; i < n; ++i) {
        const Particle& p = particles[i];
        (*positions_)[i] = {p.position.x, p.position.y, 0.0f};
        (*colors_)[i] = p.color;
        const Platform::Vector3 c = (*positions_)[i];
        // Corners run around the square in the order WriteQuadIndices expects. A point at (10, 20)
        // gives (8, 22), (12, 22), (12, 18) and (8, 18).
        quadPositions_[4 * i + 0] = {c.x - h, c.y + h, 0.0f};
        quadPositions_[4 * i + 1] = {c.x + h, c.y + h, 0.0f};
        quadPositions_[4 * i + 2] = {c.x + h, c.y - h, 0.0f};
        quadPositions_[4 * i + 3] = {c.x - h, c.y - h, 0.0f};
        for (std::size_t k = 0; k < 4; ++k) quadColors_[4 * i + k] = (*colors_)[i];
    }
    mesh_->SetVertices(quadPositions_);
    mesh_->SetColors(quadColors_);
    mesh_->SetIndices(quadIndices_, 0, false);
    mesh_->SetSubMesh(0, {0, static_cast<int>(6 * n)});
    mesh_->RecalculateBounds();
    UploadKeepingCopy(*mesh_);
    binding_->SetEnabled(true);
}

void DebugPointRenderer::OnDestroy() {
    binding_ = nullptr;
    mesh_.reset();
}

}  // namespace Taleweave::Player::Particles
