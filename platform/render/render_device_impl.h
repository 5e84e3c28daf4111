#pragma once
// Inside of the render device, shared by the renderer's own source files only: GL format
// tables, the GL state cache, compiled shader variants and the per-frame draw lists.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/gl.h"
#include "platform/render/render_device.h"

namespace Taleweave::Platform {

struct GlFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;  // uncompressed only
    GLenum type = 0;    // uncompressed only
    bool compressed = false;
};
// The GL upload of a texture format (the format may need converting first, see texture.cpp).
GlFormat GlTextureFormat(PixelFormat format);
GlFormat GlRenderTextureFormat(RenderTextureFormat format);

// What the renderer last set on the GL, so that unchanged state is not set again. Invalidate
// when code outside the renderer (the host) may have changed the GL state.
class GlState {
public:
    void Invalidate();
    void UseProgram(GLuint program);
    void BindVertexArray(GLuint vao);
    void BindArrayBuffer(GLuint buffer);
    void BindTexture(int unit, GLuint texture);
    void BindFramebuffer(GLuint framebuffer);
    void Viewport(int x, int y, int width, int height);
    void Blend(bool enabled, GLenum source, GLenum destination, GLenum op);
    GLuint Program() const { return program_; }
    // Forget a deleted object so that a recycled GL name is bound again.
    void Forget(GLuint texture);

private:
    static constexpr GLuint kUnknown = 0xFFFFFFFFu;
    GLuint program_ = kUnknown;
    GLuint vao_ = kUnknown;
    GLuint arrayBuffer_ = kUnknown;
    GLuint framebuffer_ = kUnknown;
    int activeUnit_ = -1;
    std::array<GLuint, 16> textures_{};
    std::array<int, 4> viewport_{-1, -1, -1, -1};
    int blendEnabled_ = -1;
    GLenum blendSource_ = kUnknown;
    GLenum blendDestination_ = kUnknown;
    GLenum blendOp_ = kUnknown;
};

struct ProgramUniform {
    int propertyId = 0;
    GLint location = -1;
    GLenum type = 0;
    GLint size = 1;  // array length
    int textureUnit = -1;
};

struct ProgramBlockMember {
    int propertyId = 0;
    GLint offset = 0;
    GLint arrayStride = 0;
    GLint matrixStride = 0;
    GLint size = 1;
    GLenum type = 0;
};

struct ProgramBlock {
    GLuint index = 0;
    GLint dataSize = 0;
    GLuint binding = 0;
    std::vector<ProgramBlockMember> members;
};

// One compiled and linked variant of a shader.
struct GpuProgram {
    GLuint program = 0;
    GLint viewProjection = -1;
    GLint model = -1;
    std::vector<ProgramUniform> uniforms;
    std::vector<ProgramBlock> blocks;
    uint64_t viewProjectionStamp = 0;  // camera pass whose matrix is loaded
    bool modelLoaded = false;
    bool modelIsIdentity = false;
    Matrix4x4 loadedModel;
};

struct Vertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

struct ImmediateDraw {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    Matrix4x4 matrix;
    const Camera* camera = nullptr;
    int layer = 0;
    int submesh = 0;
    bool hasProperties = false;
    MaterialPropertyBlock properties;  // kept between frames so its storage is reused
};

enum class DrawKind { Sprite, Mesh };

struct DrawItem {
    DrawKind kind = DrawKind::Sprite;
    int queue = 0;
    int sortingOrder = 0;
    float depth = 0.0f;
    uint64_t shaderSerial = 0;
    uint64_t materialSerial = 0;
    uint64_t textureSerial = 0;
    uint64_t sequence = 0;
    Material* material = nullptr;
    Texture* texture = nullptr;  // a sprite's texture (its "_MainTex")
    const PropertySheet* properties = nullptr;
    const Renderer* renderer = nullptr;  // sprites and mesh renderers
    Mesh* mesh = nullptr;
    const Matrix4x4* matrix = nullptr;
    int submesh = 0;
};

struct DrawCommand {
    DrawKind kind = DrawKind::Sprite;
    size_t item = 0;    // first item
    int firstQuad = 0;  // sprites: into the frame's sprite vertices
    int quadCount = 0;
};

struct RenderDevice::Impl {
    Logger* log = &ProcessLog();
    std::shared_ptr<DeviceToken> token;
    RenderDeviceOptions options;

    // limits
    int glMaxTextureSize = 0;
    int maxTextureSize = 0;
    int systemMemoryMB = 0;
    int uboAlignment = 256;
    int maxUboSize = 16384;
    std::string description;
    std::vector<bool> textureFormats;     // by PixelFormat
    std::array<bool, 4> renderFormats{};  // by RenderTextureFormat

    int screenWidth = 0;
    int screenHeight = 0;

    std::shared_ptr<Texture2D> white;
    std::shared_ptr<Texture2D> black;
    std::shared_ptr<Texture2D> grey;
    std::unique_ptr<RenderTexturePool> pool;

    GlState state;
    std::unordered_map<std::string, std::unique_ptr<GpuProgram>> programs;  // null: failed

    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<ImmediateDraw> immediate;
    size_t immediateCount = 0;

    // per camera pass
    // Sprite vertices go to one of a few buffers in turn, so that filling one does not wait
    // for the GL to finish drawing from the previous pass's.
    static constexpr size_t kStreamBuffers = 3;
    GLuint streamVao = 0;
    std::array<GLuint, kStreamBuffers> streamVbos{};
    std::array<size_t, kStreamBuffers> streamCapacities{};
    size_t streamNext = 0;
    GLuint quadIndices = 0;
    GLuint uniformRing = 0;
    GLintptr uniformRingOffset = 0;
    GLsizeiptr uniformRingSize = 0;
    std::vector<uint8_t> blockStaging;
    std::vector<Vertex> spriteVertices;
    std::vector<DrawItem> items;
    std::vector<DrawCommand> commands;
    uint64_t passStamp = 0;

    // bound material
    const GpuProgram* boundProgram = nullptr;
    uint64_t boundMaterial = 0;
    uint64_t boundVersion = 0;
    const Texture* boundOverride = nullptr;
    const PropertySheet* boundProperties = nullptr;
    uint64_t boundStamp = 0;

    // blit
    std::shared_ptr<Mesh> blitQuad;
    std::shared_ptr<Material> blitMaterial;

    RenderStats stats;

    // The compiled variant for the material's keywords; null when compiling failed.
    GpuProgram* Program(const Shader& shader, const Material& material);
    // Sets program, uniforms, textures and blend for a draw; false when it cannot draw.
    GpuProgram* BindMaterial(Material& material, const Texture* mainTextureOverride, const PropertySheet* properties,
                             const Matrix4x4& viewProjection);
    void LoadModel(GpuProgram& program, const Matrix4x4& model, bool identity);
    void ResetBinding() {
        boundProgram = nullptr;
        boundMaterial = 0;
    }
    GLuint TextureFor(const Texture* texture, const std::string& fallback) const;
};

// The sampler settings of a filter mode, with or without mip levels.
GLenum GlMinFilter(FilterMode mode, bool mips);
GLenum GlMagFilter(FilterMode mode);
GLenum GlWrap(TextureWrapMode mode);

}  // namespace Taleweave::Platform
