/*
 * Sets up and tears down the GL objects that drawing shares, and holds the lists a frame is built
 * from. Create checks the context, measures its limits, then fills Impl with textures, buffers and
 * the blit mesh; the destructor releases them, which needs the context still current. Renderers
 * and cameras enter and leave the lists through Register and Unregister, and DrawMesh queues
 * immediate draws beside them. RenderFrame passes the enabled cameras to RenderCamera in
 * render_pass.cpp, then EndFrame empties the queue. Reading pixels back binds its framebuffer
 * through the same GlState cache as drawing does.
 */
#include "platform/render/render_device.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/host/png_file.h"
#include "platform/host/screen_framebuffer.h"
#include "platform/render/render_device_impl.h"

namespace Taleweave::Platform {

namespace {

// One per process, as the GL context current on the main thread is.
RenderDevice* g_current = nullptr;

constexpr int kStreamQuads = 16384;  // 16-bit indices address 65536 vertices
constexpr GLsizeiptr kUniformRingSize = 1 << 20;

// Returns 0 when sysconf cannot tell. The product is taken in long long so that it does not
// overflow where long has 32 bits: 2097152 pages of 4096 bytes give 8192 MB.
int MachineMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

// Fills a 4 by 4 image with one colour, 64 bytes in all. The result can be null, which Create
// checks before it uses the texture.
std::shared_ptr<Texture2D> PlainTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    PixelImage image;
    image.width = 4;
    image.height = 4;
    image.rgba.resize(4 * 4 * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = r;
        image.rgba[i + 1] = g;
        image.rgba[i + 2] = b;
        image.rgba[i + 3] = a;
    }
    return Texture2D::FromImage(image, true).texture;
}

// Finds out by trying: attaches a tiny texture of the format to a framebuffer and asks the GL
// whether that is complete. The binds go straight to the GL and leave framebuffer 0 bound, so
// Create invalidates the state cache after the last probe.
bool CanRenderTo(RenderTextureFormat format) {
    const GlFormat gl = GlRenderTextureFormat(format);
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gl.internalFormat), 4, 4, 0, gl.format, gl.type, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return ok;
}

}  // namespace

RenderDevice::RenderDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RenderDevice* RenderDevice::Current() { return g_current; }

RenderDevice::Created RenderDevice::Create(const RenderDeviceOptions& options, Logger* log) {
    if (g_current != nullptr) return {nullptr, "a render device already exists"};
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The prefix has 10 characters, so version[10] is the major version digit: "OpenGL ES 3.2"
    // passes, "OpenGL ES 2.0" does not. The null test must come first, as strncmp cannot take a
    // null string.
    if (version == nullptr || std::strncmp(version, "OpenGL ES ", 10) != 0 || version[10] < '3' || version[10] > '9') {
        return {nullptr, std::string("no current OpenGL ES 3 context (GL_VERSION: ") +
                             (version != nullptr ? version : "none") + ")"};
    }
    auto impl = std::make_unique<Impl>();
    if (log != nullptr) impl->log = log;
    impl->options = options;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    impl->description = std::string(version) + ", " + (renderer != nullptr ? renderer : "unknown renderer");

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &impl->glMaxTextureSize);
    impl->maxTextureSize = impl->glMaxTextureSize;
    // The option can only lower the limit: with 8192 from the GL, 2048 gives 2048 but 16384 still
    // gives 8192. The memory option below replaces the machine's figure outright, in either
    // direction.
    if (options.maxTextureSize > 0) impl->maxTextureSize = std::min(impl->maxTextureSize, options.maxTextureSize);
    impl->systemMemoryMB = options.systemMemoryMB > 0 ? options.systemMemoryMB : MachineMemoryMB();
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &impl->uboAlignment);
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &impl->maxUboSize);

    // Texture formats: the uncompressed ones always; compressed ones as the GL lists them.
    GLint compressedCount = 0;
    glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &compressedCount);
    std::vector<GLint> compressed(static_cast<size_t>(std::max(compressedCount, 0)));
    if (compressedCount > 0) glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, compressed.data());
    // Relies on Astc8x8 being the last PixelFormat and on the values running from 0 without gaps.
    // A format added after it would fall outside the table, and SupportsTextureFormat would answer
    // false for it.
    const int formatCount = static_cast<int>(PixelFormat::Astc8x8) + 1;
    impl->textureFormats.assign(static_cast<size_t>(formatCount), false);
    for (int f = 0; f < formatCount; ++f) {
        const auto format = static_cast<PixelFormat>(f);
        const GlFormat gl = GlTextureFormat(format);
        bool supported = !gl.compressed;
        if (gl.compressed) {
            supported = std::find(compressed.begin(), compressed.end(), static_cast<GLint>(gl.internalFormat)) !=
                        compressed.end();
        }
        impl->textureFormats[static_cast<size_t>(f)] = supported;
    }
    // The 4 must match the size of Impl::renderFormats, which is indexed by RenderTextureFormat.
    for (int f = 0; f < 4; ++f)
        impl->renderFormats[static_cast<size_t>(f)] = CanRenderTo(static_cast<RenderTextureFormat>(f));

    impl->token = std::make_shared<DeviceToken>();
    std::unique_ptr<RenderDevice> device(new RenderDevice(std::move(impl)));
    Impl& d = *device->impl_;
    d.token->device = device.get();
    // The device becomes current before it is complete, as PlainTexture is handed no device and
    // whatever it needs from one has to come through Current(). The failure path below must
    // therefore clear this pointer again.
    g_current = device.get();
    // CanRenderTo has changed bindings behind the cache's back, so nothing the cache holds may be
    // believed from here on.
    d.state.Invalidate();

    d.pool.reset(new RenderTexturePool(*device));
    d.white = PlainTexture(255, 255, 255, 255);
    d.black = PlainTexture(0, 0, 0, 255);
    d.grey = PlainTexture(128, 128, 128, 255);
    for (auto* t : {d.white.get(), d.black.get(), d.grey.get()}) {
        // Returning here destroys the half-built device, so the destructor must cope with members
        // that are still null or zero.
        if (t == nullptr) {
            g_current = nullptr;
            d.token->device = nullptr;
            return {nullptr, "cannot make the built-in textures"};
        }
        t->builtin_ = true;
    }
    d.white->SetName("white");
    d.black->SetName("black");
    d.grey->SetName("grey");

    // The streamed vertices of sprite batches and the index list shared by all quads.
    glGenVertexArrays(1, &d.streamVao);
    glGenBuffers(static_cast<GLsizei>(d.streamVbos.size()), d.streamVbos.data());
    glGenBuffers(1, &d.quadIndices);
    d.state.BindVertexArray(d.streamVao);
    std::vector<uint16_t> quads(static_cast<size_t>(kStreamQuads) * 6);
    // Quad 1 has v = 4 and gets the indices 4, 6, 5, 6, 7, 5. The last quad, 16383, has v = 65532
    // and ends at vertex 65535, the highest a uint16_t can name.
    for (int q = 0; q < kStreamQuads; ++q) {
        const auto v = static_cast<uint16_t>(q * 4);
        uint16_t* at = quads.data() + static_cast<size_t>(q) * 6;
        // Lower left, upper left, lower right; upper left, upper right, lower right.
        at[0] = v;
        at[1] = static_cast<uint16_t>(v + 2);
        at[2] = static_cast<uint16_t>(v + 1);
        at[3] = static_cast<uint16_t>(v + 2);
        at[4] = static_cast<uint16_t>(v + 3);
        at[5] = static_cast<uint16_t>(v + 1);
    }
    // The element buffer binding is stored in the vertex array object, so this has to happen while
    // streamVao is bound. Sprite batches then get their indices just by binding streamVao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.quadIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(uint16_t)), quads.data(),
                 GL_STATIC_DRAW);
    // Enabled arrays are vertex array state too. Only the pointers are left open here;
    // PointAttributes sets them for each batch.
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    // Unbound so that a later element buffer binding cannot replace the one just stored in
    // streamVao.
    d.state.BindVertexArray(0);

    glGenBuffers(1, &d.uniformRing);
    glBindBuffer(GL_UNIFORM_BUFFER, d.uniformRing);
    d.uniformRingSize = kUniformRingSize;
    // Reserves the storage, 1048576 bytes, without giving it contents.
    glBufferData(GL_UNIFORM_BUFFER, d.uniformRingSize, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    // Blits: a quad over the whole of clip space, drawn without blending.
    d.blitQuad = std::make_shared<Mesh>();
    d.blitQuad->SetVertices({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}});
    d.blitQuad->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    d.blitQuad->SetIndices({0, 2, 1, 2, 3, 1});
    d.blitMaterial = std::make_shared<Material>(Shader::Find("Taleweave/Sprite"));
    // One and Zero with Add make the result source * 1 + destination * 0, so a blit replaces what
    // was there, alpha included.
    d.blitMaterial->SetInt("_SrcBlend", static_cast<int>(BlendFactor::One));
    d.blitMaterial->SetInt("_DstBlend", static_cast<int>(BlendFactor::Zero));
    d.blitMaterial->SetInt("_BlendOp", static_cast<int>(BlendOp::Add));
    d.state.BindFramebuffer(ScreenFramebuffer());
    return {std::move(device), {}};
}

// Clears the back pointers first, so that renderers and cameras which outlive the device do not
// keep a dangling one. The GL objects go next, and the token is cleared near the end.
RenderDevice::~RenderDevice() {
    Impl& d = *impl_;
    for (Renderer* r : d.renderers) r->device_ = nullptr;
    for (Camera* c : d.cameras) c->device_ = nullptr;
    d.renderers.clear();
    d.cameras.clear();
    d.immediate.clear();
    d.pool.reset();
    d.blitQuad.reset();
    d.blitMaterial.reset();
    // Others may still share these textures through WhiteTexture or BlackTexture, so the GL
    // objects are released by hand instead of waiting for the last reference to go.
    for (auto* t : {d.white.get(), d.black.get(), d.grey.get()}) {
        if (t != nullptr) t->ReleaseGl();
    }
    // A null entry records a variant that failed to compile and has nothing to delete.
    for (auto& [key, program] : d.programs) {
        if (program) glDeleteProgram(program->program);
    }
    d.programs.clear();
    if (d.streamVao != 0) glDeleteVertexArrays(1, &d.streamVao);
    // Needs no test for zero, because glDeleteBuffers ignores the name 0; that also covers a
    // device whose creation stopped early.
    glDeleteBuffers(static_cast<GLsizei>(d.streamVbos.size()), d.streamVbos.data());
    if (d.quadIndices != 0) glDeleteBuffers(1, &d.quadIndices);
    if (d.uniformRing != 0) glDeleteBuffers(1, &d.uniformRing);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Whoever still shares the token reads null from now on and can tell that the device is gone.
    d.token->device = nullptr;
    if (g_current == this) g_current = nullptr;
}

int RenderDevice::MaxTextureSize() const { return impl_->maxTextureSize; }
int RenderDevice::SystemMemoryMB() const { return impl_->systemMemoryMB; }

// A value outside the table counts as unsupported; a negative one turns into a huge size_t and
// fails the same comparison.
bool RenderDevice::SupportsTextureFormat(PixelFormat format) const {
    const auto i = static_cast<size_t>(format);
    return i < impl_->textureFormats.size() && impl_->textureFormats[i];
}

bool RenderDevice::SupportsRenderTextureFormat(RenderTextureFormat format) const {
    const auto i = static_cast<size_t>(format);
    return i < impl_->renderFormats.size() && impl_->renderFormats[i];
}

// Negative sizes become 0. With a zero side, reading the screen gives an empty image and a blit to
// it returns false.
void RenderDevice::SetScreenSize(int width, int height) {
    impl_->screenWidth = std::max(0, width);
    impl_->screenHeight = std::max(0, height);
}
int RenderDevice::ScreenWidth() const { return impl_->screenWidth; }
int RenderDevice::ScreenHeight() const { return impl_->screenHeight; }

const std::shared_ptr<Texture2D>& RenderDevice::WhiteTexture() const { return impl_->white; }
const std::shared_ptr<Texture2D>& RenderDevice::BlackTexture() const { return impl_->black; }
RenderTexturePool& RenderDevice::RenderTextures() { return *impl_->pool; }

const RenderStats& RenderDevice::Stats() const { return impl_->stats; }
void RenderDevice::ResetStats() { impl_->stats = {}; }
Logger& RenderDevice::Log() { return *impl_->log; }
const std::shared_ptr<DeviceToken>& RenderDevice::Token() const { return impl_->token; }

// The list holds plain pointers, so a renderer must be unregistered before it dies. It must also
// be registered just once, since Unregister erases a single entry.
void RenderDevice::Register(Renderer& renderer) {
    renderer.device_ = this;
    impl_->renderers.push_back(&renderer);
}

void RenderDevice::Unregister(Renderer& renderer) {
    auto& list = impl_->renderers;
    const auto found = std::find(list.begin(), list.end(), &renderer);
    if (found != list.end()) list.erase(found);
    renderer.device_ = nullptr;
}

void RenderDevice::Register(Camera& camera) {
    camera.device_ = this;
    impl_->cameras.push_back(&camera);
}

// Erasing keeps the other cameras in their order, which decides who draws first among equal depths
// in RenderFrame.
void RenderDevice::Unregister(Camera& camera) {
    auto& list = impl_->cameras;
    const auto found = std::find(list.begin(), list.end(), &camera);
    if (found != list.end()) list.erase(found);
    // The slot stays in place with a null mesh, which the Collector skips, so the other draws keep
    // their index and thus their order. Without this, a new camera at the same address would
    // inherit the draw.
    for (size_t i = 0; i < impl_->immediateCount; ++i) {
        // A draw meant for this camera alone goes with it.
        if (impl_->immediate[i].camera == &camera) impl_->immediate[i].mesh.reset();
    }
    camera.device_ = nullptr;
}

void RenderDevice::RenderFrame() {
    // A snapshot: a camera's render must not see the list change under it.
    std::vector<Camera*> order;
    for (Camera* c : impl_->cameras) {
        if (c->Enabled()) order.push_back(c);
    }
    // Stable, so cameras of equal depth render in the order they were registered: depths 1, 0, 1
    // give the second camera, then the first, then the third.
    std::stable_sort(order.begin(), order.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
    for (Camera* c : order) RenderCamera(*c);
    EndFrame();
}

// Resets the count but keeps the vector's entries for the next frame. Meshes and materials are let
// go at once, so that an idle slot does not keep them alive.
void RenderDevice::EndFrame() {
    Impl& d = *impl_;
    for (size_t i = 0; i < d.immediateCount; ++i) {
        ImmediateDraw& draw = d.immediate[i];
        draw.mesh.reset();
        draw.material.reset();
        draw.camera = nullptr;
    }
    d.immediateCount = 0;
    d.pool->EndFrame();
}

void RenderDevice::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                            int layer, const Camera* camera, int submesh, const MaterialPropertyBlock* properties) {
    if (!mesh || !material || submesh < 0 || layer < 0 || layer > 31) return;
    Impl& d = *impl_;
    // Slots from earlier frames are used again before the list grows: after a frame with three
    // draws, the next frame's first three allocate no new entry and the fourth adds one. The
    // reference is taken after growing, since growing may move the entries.
    if (d.immediateCount == d.immediate.size()) d.immediate.emplace_back();
    ImmediateDraw& draw = d.immediate[d.immediateCount++];
    draw.mesh = std::move(mesh);
    draw.material = std::move(material);
    draw.matrix = matrix;
    draw.camera = camera;
    draw.layer = layer;
    draw.submesh = submesh;
    draw.hasProperties = properties != nullptr && !properties->Empty();
    if (draw.hasProperties) {
        draw.properties = *properties;
    } else {
        // A reused slot may still hold the properties of an earlier draw.
        draw.properties.Clear();
    }
}

PixelImage RenderDevice::ReadPixels(const RenderTexture* source) const {
    const int w = source != nullptr ? source->Width() : impl_->screenWidth;
    const int h = source != nullptr ? source->Height() : impl_->screenHeight;
    return ReadPixels(source, 0, 0, w, h);
}

// Clips the rectangle, reads it in the GL's order with the bottom row first, then flips it. A
// destroyed source, one without a framebuffer or a rectangle wholly outside gives an empty image.
PixelImage RenderDevice::ReadPixels(const RenderTexture* source, int x, int y, int width, int height) const {
    if (source != nullptr && (source->IsDestroyed() || source->GlFramebuffer() == 0)) return {};
    const int fullW = source != nullptr ? source->Width() : impl_->screenWidth;
    const int fullH = source != nullptr ? source->Height() : impl_->screenHeight;
    const int x0 = std::clamp(x, 0, fullW);
    const int y0 = std::clamp(y, 0, fullH);
    // Both edges are clamped separately, so cutting the left side also shortens the width: in a
    // 100 pixel wide picture, x = -10 with width 30 gives 0 to 20.
    const int x1 = std::clamp(x + std::max(width, 0), 0, fullW);
    const int y1 = std::clamp(y + std::max(height, 0), 0, fullH);
    PixelImage image;
    image.width = x1 - x0;
    image.height = y1 - y0;
    if (image.width <= 0 || image.height <= 0) return {};
    const size_t row = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(image.height));
    impl_->state.BindFramebuffer(source != nullptr ? source->GlFramebuffer() : ScreenFramebuffer());
    // Rows then follow each other without padding, as the buffer size and the flip below assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (source != nullptr && source->Format() == RenderTextureFormat::Half) {
        // A float target reads as floats (the form every GL must give for it), clamped into
        // 8 bits as a display would show them.
        std::vector<float> values(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
        glReadPixels(x0, y0, image.width, image.height, GL_RGBA, GL_FLOAT, values.data());
        for (size_t i = 0; i < values.size(); ++i) {
            // NaN has to be caught before the clamp, which would let it through to lround, where
            // the result is unspecified. A value of 0.5 becomes 127.5 and rounds to 128.
            const float v = std::isnan(values[i]) ? 0.0f : std::clamp(values[i], 0.0f, 1.0f);
            bottomUp[i] = static_cast<uint8_t>(std::lround(v * 255.0f));
        }
    } else {
        glReadPixels(x0, y0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    }
    image.rgba.resize(bottomUp.size());
    // With three rows, row 0 of the image comes from row 2 of the buffer, row 1 from 1 and row 2
    // from 0.
    for (int r = 0; r < image.height; ++r) {
        std::memcpy(image.rgba.data() + static_cast<size_t>(r) * row,
                    bottomUp.data() + static_cast<size_t>(image.height - 1 - r) * row, row);
    }
    return image;
}

std::string RenderDevice::SaveScreenshot(const std::string& path, const RenderTexture* source) const {
    const PixelImage image = ReadPixels(source);
    if (image.Empty()) return "nothing to save: the picture is empty";
    return WritePng(path, image);
}

}  // namespace Taleweave::Platform
