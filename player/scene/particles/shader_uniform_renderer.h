#pragma once
// ShaderUniformRendrer (so spelled): the renderer a particle world draws with. One static mesh
// of 170 quads, built once, each vertex carrying its quad's slot number; the particles' size,
// centre, atlas frame, angle, blend weight and colour travel in three uniform arrays of 170
// vectors ("_BufferA", "_BufferB", "_BufferC"). Every group of up to 170 particles is one
// immediate draw for the current frame; each further group of a call lies 0.001 lower in z.
// A component on the world's "particles" object, which it draws in the space of.
//
// UniformBuffers: the three arrays and the per-draw property block they are copied into.
// IParticleDrawSink: where the draws go (the render device, or a recording fake in tests).

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/vector_math.h"
#include "player/particles/particle.h"
#include "player/particles/particle_effect.h"

namespace Taleweave::Platform {
class Texture;
}

namespace Taleweave::Player::Particles {

class IParticleDrawSink {
public:
    virtual ~IParticleDrawSink() = default;
    // Draws sub-mesh `submesh` of `mesh` in the current frame; `properties` is copied here.
    virtual void DrawMesh(const std::shared_ptr<Platform::Mesh>& mesh, const Platform::Matrix4x4& matrix,
                          const std::shared_ptr<Platform::Material>& material, int layer, int submesh,
                          const Platform::MaterialPropertyBlock& properties) = 0;
};

// The render device's immediate draws (every camera); nothing without a device.
class DeviceDrawSink final : public IParticleDrawSink {
public:
    void DrawMesh(const std::shared_ptr<Platform::Mesh>& mesh, const Platform::Matrix4x4& matrix,
                  const std::shared_ptr<Platform::Material>& material, int layer, int submesh,
                  const Platform::MaterialPropertyBlock& properties) override;
    static DeviceDrawSink& Instance();
};

// The engine side shared by the renderers: a component on the object it draws in the space
// of, shown and hidden with that object, and destroyed with it (a second Destroy does nothing).
class ParticleRendererComponent : public Platform::Component, public IParticleRenderer {
public:
    void SetVisible(bool visible) override;
    void Destroy() override;
};

class UniformBuffers {
public:
    explicit UniformBuffers(int batchSize);
    // Stores the three arrays in the property block as "_BufferA", "_BufferB", "_BufferC".
    void Apply();

    std::vector<Platform::Vector4> bufferA;
    std::vector<Platform::Vector4> bufferB;
    std::vector<Platform::Vector4> bufferC;
    Platform::MaterialPropertyBlock propertyBlock;
};

class ShaderUniformRendrer final : public ParticleRendererComponent {
public:
    static constexpr int kBatchSize = 170;
    static constexpr float kGroupDepthStep = 0.001f;

    ShaderUniformRendrer() = default;

    // Builds the material (the atlas as main texture), both meshes and the buffers. Without
    // the shader nothing is built and nothing is drawn.
    void Init(std::shared_ptr<Platform::Texture> texture);

    void UpdateParticles(const ParticleList& particles) override;
    void SetColor(Platform::Color tint, float saturation) override;

    // r + 256 g + 65536 b of a colour, each channel clamped to [0, 1], times 255 and rounded
    // to the nearest integer, ties to even; not a number counts as 0.
    static float PackColor(Platform::Color color);

    // Where draws go; the render device unless set. The sink must outlive the renderer.
    void SetDrawSink(IParticleDrawSink* sink) { sink_ = sink; }

    const std::shared_ptr<Platform::Material>& GetMaterial() const { return material_; }
    const std::shared_ptr<Platform::Mesh>& FullMesh() const { return fullMesh_; }
    const std::shared_ptr<Platform::Mesh>& PartialMesh() const { return partialMesh_; }
    bool SaturationKeywordOn() const { return saturationKeywordOn_; }

protected:
    void OnDestroy() override;
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<ShaderUniformRendrer>(); }

private:
    void FillSlot(int slot, const Particle& particle);
    void Submit(const std::shared_ptr<Platform::Mesh>& mesh, Platform::Vector3& position, bool full);

    std::shared_ptr<Platform::Mesh> fullMesh_;
    std::shared_ptr<Platform::Mesh> partialMesh_;
    std::shared_ptr<Platform::Material> material_;
    int batchSize_ = kBatchSize;
    bool saturationKeywordOn_ = false;
    std::unique_ptr<UniformBuffers> buffers_;
    IParticleDrawSink* sink_ = nullptr;
};

// The static quad mesh of `slots` slots: vertex z = slot, corners (-1, 1), (1, 1), (1, -1),
// (-1, -1) with texture coordinates (0, 1), (1, 1), (1, 0), (0, 0); bounds of size 10000.
std::shared_ptr<Platform::Mesh> MakeSlotQuadMesh(int slots);
// Applies a layer tint and saturation to a material; turns the keyword "SATURATION" on (for
// good) once the saturation differs from 1 by more than 0.001.
void ApplyParticleColor(Platform::Material& material, Platform::Color tint, float saturation, bool& keywordOn);

}  // namespace Taleweave::Player::Particles
