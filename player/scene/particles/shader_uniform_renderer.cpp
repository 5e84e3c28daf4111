/*
 * Draws particles in groups of batchSize_ using meshes whose vertices hold only a corner and a
 * slot number, while size, place, frame, angle and colour travel in three vector arrays.
 * UpdateParticles fills one slot per particle and submits whenever the group is full, then once
 * more for a remainder. All groups share one set of buffers, so a group must be submitted before
 * its slots are overwritten. Until Init has found its shader, updates and tints do nothing.
 */
#include "player/scene/particles/shader_uniform_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "platform/render/shader.h"
#include "player/scene/particles/particle_shaders.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player::Particles {

namespace {
// Looked up once at start-up, so the per-group path works with integer ids and not with names.
const int kBufferA = Platform::ShaderPropertyId("_BufferA");
const int kBufferB = Platform::ShaderPropertyId("_BufferB");
const int kBufferC = Platform::ShaderPropertyId("_BufferC");
// The slot meshes' own vertices are unit corners and say nothing about where particles appear, so
// the bounds are set by hand and very wide.
const Platform::Bounds kHugeBounds{{0.0f, 0.0f, 0.0f}, {5000.0f, 5000.0f, 5000.0f}};

// Maps a channel to a whole number from 0 to 255: 0.5 gives 127.5 and rounds to 128, and anything
// above 1 gives 255.
float Channel255(float channel) {
    if (!(channel > 0.0f)) return 0.0f;  // also not a number
    // nearbyint rounds to the nearest integer, ties to even, in the default rounding mode.
    return std::nearbyint(std::min(channel, 1.0f) * 255.0f);
}
}  // namespace

void DeviceDrawSink::DrawMesh(const std::shared_ptr<Platform::Mesh>& mesh, const Platform::Matrix4x4& matrix,
                              const std::shared_ptr<Platform::Material>& material, int layer, int submesh,
                              const Platform::MaterialPropertyBlock& properties) {
    // With no current device the draw is dropped without an error.
    if (Platform::RenderDevice* device = Platform::RenderDevice::Current()) {
        device->DrawMesh(mesh, matrix, material, layer, nullptr, submesh, &properties);
    }
}

// No state of its own: it draws on whichever render device is current.
DeviceDrawSink& DeviceDrawSink::Instance() {
    static DeviceDrawSink sink;
    return sink;
}

UniformBuffers::UniformBuffers(int batchSize)
    : bufferA(static_cast<std::size_t>(batchSize)),
      bufferB(static_cast<std::size_t>(batchSize)),
      bufferC(static_cast<std::size_t>(batchSize)) {}

// Has to run before each draw, because filling slots changes the three vectors and not the block
// that the draw reads.
void UniformBuffers::Apply() {
    // Into the block's own arrays: after the first group this allocates nothing.
    propertyBlock.AssignVectorArray(kBufferA, bufferA);
    propertyBlock.AssignVectorArray(kBufferB, bufferB);
    propertyBlock.AssignVectorArray(kBufferC, bufferC);
}

// Index values are 16 bits wide, so slots must not exceed 16384; the 170 used for a group needs
// just 680 vertices.
std::shared_ptr<Platform::Mesh> MakeSlotQuadMesh(int slots) {
    std::vector<Platform::Vector3> positions;
    std::vector<Platform::Vector2> uvs;
    std::vector<std::uint16_t> indices;
    positions.reserve(static_cast<std::size_t>(slots) * 4);
    uvs.reserve(static_cast<std::size_t>(slots) * 4);
    indices.reserve(static_cast<std::size_t>(slots) * 6);
    for (int k = 0; k < slots; ++k) {
        const auto z = static_cast<float>(k);
        // Clockwise from the top left with y up. The z value is the slot number, not a depth.
        positions.insert(positions.end(), {{-1, 1, z}, {1, 1, z}, {1, -1, z}, {-1, -1, z}});
        uvs.insert(uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        const auto v = static_cast<std::uint16_t>(4 * k);
        indices.insert(indices.end(), {v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2),
                                       static_cast<std::uint16_t>(v + 2), static_cast<std::uint16_t>(v + 3), v});
    }
    auto mesh = std::make_shared<Platform::Mesh>();
    mesh->SetVertices(std::move(positions));
    mesh->SetUVs(std::move(uvs));
    mesh->SetIndices(std::move(indices), 0, false);
    // Without a device the data stays on the CPU and goes up at the first draw.
    if (Platform::RenderDevice::Current() != nullptr) mesh->UploadMeshData(true);
    mesh->SetBounds(kHugeBounds);
    return mesh;
}

void ApplyParticleColor(Platform::Material& material, Platform::Color tint, float saturation, bool& keywordOn) {
    material.SetMainColor(tint);
    material.SetFloat("_Saturation", saturation);
    if (std::fabs(saturation - 1.0f) > 0.001f && !keywordOn) {
        material.EnableKeyword("SATURATION");
        keywordOn = true;
    }
}

// Red takes the lowest eight bits, then green, then blue. The total stays below 2^24, where a
// float still holds every integer exactly. Alpha is left out and travels separately.
float ShaderUniformRendrer::PackColor(Platform::Color color) {
    return Channel255(color.r) + 256.0f * Channel255(color.g) + 65536.0f * Channel255(color.b);
}

void ShaderUniformRendrer::Init(std::shared_ptr<Platform::Texture> texture) {
    // Registration comes before the lookup by name that depends on it.
    RegisterParticleShaders();
    std::shared_ptr<Platform::Shader> shader = Platform::Shader::Find(kShaderUniformShaderName);
    if (!shader) return;
    material_ = std::make_shared<Platform::Material>(std::move(shader));
    batchSize_ = kBatchSize;
    material_->SetMainTexture(std::move(texture));
    fullMesh_ = MakeSlotQuadMesh(batchSize_);
    // A second mesh of the same size, because its index range is cut to the remainder; cutting the
    // full mesh would shorten the full groups as well.
    partialMesh_ = MakeSlotQuadMesh(batchSize_);
    buffers_ = std::make_unique<UniformBuffers>(batchSize_);
}

// The slot must lie in 0 to batchSize_ - 1, and the buffers must exist; neither is checked here.
void ShaderUniformRendrer::FillSlot(int slot, const Particle& p) {
    const auto i = static_cast<std::size_t>(slot);
    // A particle without a sprite still uses up its slot, so the slot is cleared to zero size or
    // it would show the previous group's particle.
    if (!p.sprite) {
        buffers_->bufferA[i] = {};
        buffers_->bufferB[i] = {};
        buffers_->bufferC[i] = {};
        return;
    }
    const Platform::Vector4 g = p.sprite->GetQuad();
    const float sx = p.scale.x;
    const float sy = p.scale.y;
    const float theta = p.rotation;
    const float ox = g.z * sx;
    const float oy = g.w * sy;
    const float cs = std::cos(theta);
    const float sn = std::sin(theta);
    // The sprite's scaled centre offset is turned about the particle's position: offset (64, 48)
    // at a quarter turn moves the centre by (-48, 64).
    const float cx = p.position.x + cs * ox - sn * oy;
    const float cy = p.position.y + sn * ox + cs * oy;
    bool rotated = false;
    // Also sets rotated, so it has to run before the branch below.
    buffers_->bufferB[i] = p.sprite->GetFrame(p.age, rotated);
    float angle = theta;
    if (rotated) {
        // A frame stored turned swaps its half extents and gets a further quarter turn; the centre
        // above keeps using theta alone.
        buffers_->bufferA[i] = {g.y * sy, g.x * sx, cx, cy};
        angle = theta + Platform::kHalfPiF;
    } else {
        buffers_->bufferA[i] = {g.x * sx, g.y * sy, cx, cy};
    }
    buffers_->bufferC[i] = {angle, p.BlendWeight(), PackColor(p.color), p.color.a};
}

void ShaderUniformRendrer::Submit(const std::shared_ptr<Platform::Mesh>& mesh, Platform::Vector3& position, bool full) {
    buffers_->Apply();
    const auto* transform = GetComponent<SceneTransform>();
    const float rotation = transform != nullptr ? transform->WorldRotationZ() : 0.0f;
    const Platform::Vector3 scale = transform != nullptr ? transform->LossyScale() : Platform::Vector3{1, 1, 1};
    const int layer = transform != nullptr ? transform->RenderLayer() : 0;
    const Platform::Matrix4x4 matrix = Platform::Matrix4x4::TRS(position, rotation, scale);
    // Stepped after the matrix is built, so the first group keeps the object's own z and the next
    // lies lower: 5, then 4.999.
    if (full) position.z = position.z - kGroupDepthStep;
    IParticleDrawSink& sink = sink_ != nullptr ? *sink_ : DeviceDrawSink::Instance();
    sink.DrawMesh(mesh, matrix, material_, layer, 0, buffers_->propertyBlock);
}

void ShaderUniformRendrer::UpdateParticles(const ParticleList& particles) {
    if (!buffers_ || !material_ || particles.empty()) return;
    const auto* transform = GetComponent<SceneTransform>();
    // A local copy, so the depth steps add up within one update and never move the object.
    Platform::Vector3 position = transform != nullptr ? transform->Position() : Platform::Vector3{};
    int n = 0;
    for (const Particle& particle : particles) {
        FillSlot(n, particle);
        ++n;
        if (n == batchSize_) {
            Submit(fullMesh_, position, true);
            n = 0;
        }
    }
    if (n >= 1) {
        // Slots from n on still hold older data; limiting the range to 6 * n indices keeps them
        // from being drawn. For 171 particles, n is 1 here and 6 indices remain.
        partialMesh_->SetSubMesh(0, {0, 6 * n});
        Submit(partialMesh_, position, false);
    }
}

void ShaderUniformRendrer::SetColor(Platform::Color tint, float saturation) {
    if (!material_) return;
    ApplyParticleColor(*material_, tint, saturation, saturationKeywordOn_);
}

// Switches the whole owning object, not just this component.
void ParticleRendererComponent::SetVisible(bool visible) { GetObject().SetActive(visible); }

// Takes the owning object down with the component; a repeated call returns early.
void ParticleRendererComponent::Destroy() {
    if (IsDestroyed()) return;
    GetWorld().Destroy(&GetObject());
}

// buffers_ stays, but with material_ gone both UpdateParticles and SetColor return at once.
void ShaderUniformRendrer::OnDestroy() {
    material_.reset();
    fullMesh_.reset();
    partialMesh_.reset();
}

}  // namespace Taleweave::Player::Particles
