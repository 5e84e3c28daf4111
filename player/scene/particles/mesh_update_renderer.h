#pragma once
// MeshUpdateRenderer: draws a world's live particles as one ordinary mesh rebuilt on the CPU at
// every update: four vertices per particle (the sprite's corners scaled, turned and moved to
// the particle), the sprite's atlas coordinates for the particle's age, the particle's colour
// on all four, its blend weight in the vertices' z. The mesh stays on screen until the next
// update. The arrays grow to the largest count seen and are reused.
//
// DebugPointRenderer: shows each live particle as a small square of its own colour at its
// position (z 0), ignoring pictures, size, rotation and tint.
//
// Both index with 16 bits: at most kMaxParticles particles are drawn, the first ones of the list.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/vector_math.h"
#include "player/particles/particle.h"
#include "player/particles/particle_effect.h"
#include "player/scene/particles/shader_uniform_renderer.h"

namespace Taleweave::Platform {
class MeshRenderer;
class Texture;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {
class RenderBinding;
}

namespace Taleweave::Player::Particles {

class MeshUpdateRenderer final : public ParticleRendererComponent {
public:
    static constexpr std::size_t kMaxParticles = 65536 / 4;

    MeshUpdateRenderer() = default;

    // Adds the mesh renderer (disabled) with a material of "Player/Particles MeshUpdate".
    void Init(std::shared_ptr<Platform::Texture> texture);

    void UpdateParticles(const ParticleList& particles) override;
    void SetColor(Platform::Color tint, float saturation) override;

    const std::shared_ptr<Platform::Mesh>& GetMesh() const { return mesh_; }
    std::shared_ptr<Platform::MeshRenderer> GetMeshRenderer() const;
    bool RendererEnabled() const;
    const std::optional<std::vector<Platform::Vector3>>& Positions() const { return positions_; }
    const std::optional<std::vector<Platform::Vector2>>& UVs() const { return uvs_; }
    const std::optional<std::vector<Platform::Color>>& Colors() const { return colors_; }
    const std::optional<std::vector<std::uint16_t>>& Indices() const { return indices_; }
    bool SaturationKeywordOn() const { return saturationKeywordOn_; }

protected:
    void OnDestroy() override;
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<MeshUpdateRenderer>(); }

private:
    std::shared_ptr<Platform::Mesh> mesh_;
    RenderBinding* binding_ = nullptr;
    std::optional<std::vector<Platform::Vector3>> positions_;
    std::optional<std::vector<Platform::Vector2>> uvs_;
    std::optional<std::vector<Platform::Color>> colors_;
    std::optional<std::vector<std::uint16_t>> indices_;
    bool saturationKeywordOn_ = false;
};

class DebugPointRenderer final : public ParticleRendererComponent {
public:
    static constexpr std::size_t kMaxParticles = 65536 / 4;
    // Half the side of the square that shows a point, in the object's units.
    static constexpr float kPointHalfSize = 2.0f;

    DebugPointRenderer() = default;

    // Adds the mesh renderer (disabled) with a material of "Player/Particles Debug".
    void Init();

    void UpdateParticles(const ParticleList& particles) override;
    void SetColor(Platform::Color, float) override {}

    const std::shared_ptr<Platform::Mesh>& GetMesh() const { return mesh_; }
    bool RendererEnabled() const;
    // One entry per point: position (z 0), colour, and the index i at i.
    const std::optional<std::vector<Platform::Vector3>>& Positions() const { return positions_; }
    const std::optional<std::vector<Platform::Color>>& Colors() const { return colors_; }
    const std::optional<std::vector<std::uint16_t>>& Indices() const { return indices_; }

protected:
    void OnDestroy() override;
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<DebugPointRenderer>(); }

private:
    std::shared_ptr<Platform::Mesh> mesh_;
    RenderBinding* binding_ = nullptr;
    std::optional<std::vector<Platform::Vector3>> positions_;
    std::optional<std::vector<Platform::Color>> colors_;
    std::optional<std::vector<std::uint16_t>> indices_;
    // The squares drawn for the points (the mesh has no point primitive).
    std::vector<Platform::Vector3> quadPositions_;
    std::vector<Platform::Color> quadColors_;
    std::vector<std::uint16_t> quadIndices_;
};

}  // namespace Taleweave::Player::Particles
