// One camera's render: collect what it sees, sort, batch sprites, submit.
#include <algorithm>

#include "platform/core/type_dispatch.h"
#include "platform/host/screen_framebuffer.h"
#include "platform/render/render_device_impl.h"
#include "platform/render/sprite.h"

namespace Taleweave::Platform {

namespace {

// Must not exceed kStreamQuads in render_device.cpp: the shared index list covers that many quads,
// and a larger batch would read past its end.
constexpr int kMaxBatchQuads = 16384;
// Added to the index of an immediate draw, this puts it behind renderers that tie with it on every
// earlier key, as long as renderer serials stay below 2^62.
constexpr uint64_t kImmediateSequence = uint64_t{1} << 62;

// Queue, sorting order and depth decide what is seen on top. The serials after them only bring
// equal state together, so sprites of one depth with materials A, B, A become A, A, B and need two
// batches instead of three. Sequence and submesh settle the remaining ties, because std::sort does
// not keep the order of equal items.
bool DrawsBefore(const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;  // farther first
    if (a.shaderSerial != b.shaderSerial) return a.shaderSerial < b.shaderSerial;
    if (a.materialSerial != b.materialSerial) return a.materialSerial < b.materialSerial;
    if (a.textureSerial != b.textureSerial) return a.textureSerial < b.textureSerial;
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return a.submesh < b.submesh;
}

// The stream buffer must already be bound, since glVertexAttribPointer records the current array
// buffer; its last argument is a byte offset into it. A Vertex is nine floats, 36 bytes, so a
// batch starting at vertex 40 has its positions at 1440, texture coordinates at 1452 and colours
// at 1460.
void PointAttributes(size_t firstVertex) {
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const size_t base = firstVertex * sizeof(Vertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offsetof(Vertex, r)));
}

// GlState does not track these settings, so they are set outright on each pass. Scissor and colour
// mask also limit glClear, which is why this has to run before Clear.
void ResetFixedState() {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Starts drawing into `framebuffer` from a known GL state.
void BeginPass(RenderDevice::Impl& d, GLuint framebuffer, int width, int height) {
    // The host may have changed the GL between passes, so both the cached state and the bound
    // material are forgotten. The new stamp sets this pass apart from the one whose
    // view-projection matrix a program still has loaded.
    d.state.Invalidate();
    d.ResetBinding();
    ++d.passStamp;
    d.state.BindFramebuffer(framebuffer);
    d.state.Viewport(0, 0, width, height);
    ResetFixedState();
}

void Clear(const Camera& camera) {
    switch (camera.ClearFlags()) {
        case CameraClearFlags::SolidColor: {
            const Color c = camera.BackgroundColor();
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
}

// What one camera sees, gathered into the device's draw items: each renderer by its kind,
// then the frame's immediate draws.
class Collector {
public:
    Collector(RenderDevice::Impl& device, const Camera& camera)
        : d_(device), camera_(camera), view_(camera.ViewBounds()), cameraZ_(camera.Position().z) {}

    // Filters what both kinds have in common, then lets the table choose CollectSprite or
    // CollectMesh by the renderer's type. A disabled renderer is passed over silently, while one
    // hidden by the layer mask counts as culled.
    void Collect(const Renderer& renderer) {
        using Table = TypeDispatch<Collector, const Renderer&>;
        static const Table kTable{Table::On<SpriteRenderer, &Collector::CollectSprite>(),
                                  Table::On<MeshRenderer, &Collector::CollectMesh>()};
        if (!renderer.Enabled()) return;
        if (!camera_.Sees(renderer.Layer())) {
            ++d_.stats.culled;
            return;
        }
        const auto& materials = renderer.SharedMaterials();
        // CollectSprite dereferences the first material without a test and relies on this line. A
        // mesh renderer whose first material is null is not drawn at all, even if later ones are
        // set.
        if (materials.empty() || !materials.front()) return;
        kTable(*this, renderer);
    }

    void Collect(const ImmediateDraw& draw, size_t index) {
        if (!draw.mesh || !draw.material) return;
        if (draw.camera != nullptr && draw.camera != &camera_) return;
        if (!camera_.Sees(draw.layer)) {
            ++d_.stats.culled;
            return;
        }
        const Bounds bounds = draw.mesh->GetBounds().Transformed(draw.matrix);
        if (Culled(bounds)) return;
        // The index in the sequence keeps draws that are otherwise equal in the order of their
        // DrawMesh calls. Their sorting order stays 0.
        DrawItem item = Item(DrawKind::Mesh, *draw.material, bounds, kImmediateSequence + index);
        item.properties = draw.hasProperties ? &draw.properties.Sheet() : nullptr;
        item.mesh = draw.mesh.get();
        // Points into Impl::immediate, as the properties above may do, so that list must not grow
        // until the pass has drawn its commands.
        item.matrix = &draw.matrix;
        item.submesh = draw.submesh;
        d_.items.push_back(item);
    }

private:
    void CollectSprite(const SpriteRenderer& sprite) {
        const auto& s = sprite.GetSprite();
        if (!s || !s->GetTexture()) return;
        const Bounds bounds = sprite.WorldBounds();
        if (Culled(bounds)) return;
        DrawItem item = RendererItem(DrawKind::Sprite, *sprite.SharedMaterials().front(), sprite, bounds);
        item.texture = s->GetTexture().get();
        item.textureSerial = item.texture->Serial();
        d_.items.push_back(item);
    }

    // One item per sub-mesh, each with its own material (the last one repeats).
    void CollectMesh(const MeshRenderer& renderer) {
        Mesh* mesh = renderer.GetMesh().get();
        if (mesh == nullptr) return;
        const Bounds bounds = renderer.WorldBounds();
        if (Culled(bounds)) return;
        const auto& materials = renderer.SharedMaterials();
        // A mesh that lists no sub-meshes still gets one item, for sub-mesh 0.
        const int submeshes = std::max(1, mesh->SubMeshCount());
        for (int i = 0; i < submeshes; ++i) {
            // With two materials and three sub-meshes, the sub-meshes take materials 0, 1 and 1.
            // The subtraction cannot wrap, because Collect has turned away an empty list.
            Material* m = materials[std::min(static_cast<size_t>(i), materials.size() - 1)].get();
            if (m == nullptr) continue;
            DrawItem item = RendererItem(DrawKind::Mesh, *m, renderer, bounds);
            item.mesh = mesh;
            item.matrix = &renderer.LocalToWorld();
            item.submesh = i;
            d_.items.push_back(item);
        }
    }

    // Counts what lies outside the view.
    bool Culled(const Bounds& bounds) {
        if (bounds.Intersects(view_)) return false;
        ++d_.stats.culled;
        return true;
    }

    // Depth is the distance along z from the camera to the centre of the bounds: with the camera
    // at -10, centres at 0 and 5 give 10 and 15, and DrawsBefore puts the 15 first. A material
    // without a shader sorts with serial 0.
    DrawItem Item(DrawKind kind, Material& m, const Bounds& bounds, uint64_t sequence) const {
        DrawItem item;
        item.kind = kind;
        item.queue = m.RenderQueue();
        item.depth = bounds.center.z - cameraZ_;
        item.shaderSerial = m.GetShader() ? m.GetShader()->Serial() : 0;
        item.materialSerial = m.Serial();
        item.sequence = sequence;
        item.material = &m;
        return item;
    }

    DrawItem RendererItem(DrawKind kind, Material& m, const Renderer& r, const Bounds& bounds) const {
        DrawItem item = Item(kind, m, bounds, r.Serial());
        item.sortingOrder = r.SortingOrder();
        item.renderer = &r;
        return item;
    }

    RenderDevice::Impl& d_;
    const Camera& camera_;
    const Bounds view_;
    const float cameraZ_;
};

// Turns the sorted items into draw commands: sprites that share material, texture and
// properties go into one batch of quads, in the frame's sprite vertices.
void BatchSprites(RenderDevice::Impl& d) {
    d.commands.clear();
    d.spriteVertices.clear();
    for (size_t i = 0; i < d.items.size(); ++i) {
        const DrawItem& item = d.items[i];
        if (item.kind == DrawKind::Mesh) {
            // This command also ends the current sprite batch, so sprites sorted after the mesh
            // are drawn after it.
            d.commands.push_back({DrawKind::Mesh, i, 0, 0});
            continue;
        }
        const auto* sr = static_cast<const SpriteRenderer*>(item.renderer);
        const Sprite& sprite = *sr->GetSprite();
        const Matrix4x4& m = sr->LocalToWorld();
        const Color c = sr->GetColor();
        const float fx = sr->FlipX() ? -1.0f : 1.0f;
        const float fy = sr->FlipY() ? -1.0f : 1.0f;
        // Corners are moved to world space here, on the CPU, so that sprites with different
        // transforms fit in one draw call; DrawSpriteBatch then uses an identity model matrix.
        for (int k = 0; k < 4; ++k) {
            const Vector3 corner = sprite.Corners()[static_cast<size_t>(k)];
            // Flipping mirrors the corners about the sprite's local origin before the transform
            // and leaves the texture coordinates alone. It also reverses the winding, which does
            // no harm because ResetFixedState turns face culling off.
            const Vector3 p = m.MultiplyPoint3x4({corner.x * fx, corner.y * fy, corner.z});
            const Vector2 uv = sprite.UVs()[static_cast<size_t>(k)];
            d.spriteVertices.push_back({p.x, p.y, p.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
        }
        // The number of the quad just added: after the third sprite there are 12 vertices, and 12
        // / 4 - 1 gives 2.
        const int quad = static_cast<int>(d.spriteVertices.size() / 4) - 1;
        if (!d.commands.empty()) {
            DrawCommand& last = d.commands.back();
            const DrawItem& first = d.items[last.item];
            // Only the last command can grow, which keeps the sorted order and makes the quads of
            // a batch contiguous. Textures A, A, B, A with equal material and properties give
            // three batches, starting at quads 0, 2 and 3.
            if (last.kind == DrawKind::Sprite && first.material == item.material && first.texture == item.texture &&
                first.properties == item.properties && last.quadCount < kMaxBatchQuads) {
                ++last.quadCount;
                continue;
            }
        }
        // Also reached when a batch is full: the 16385th matching sprite starts a new one at quad
        // 16384, and its indices begin at 0 again because PointAttributes moves the base.
        d.commands.push_back({DrawKind::Sprite, i, quad, 1});
    }
}

// The frame's sprite vertices into the next stream buffer; none without sprites.
GLuint UploadSpriteVertices(RenderDevice::Impl& d) {
    // Without vertices there is no sprite command either, so the 0 is never bound for drawing.
    if (d.spriteVertices.empty()) return 0;
    const size_t slot = d.streamNext;
    d.streamNext = (d.streamNext + 1) % d.streamVbos.size();
    const GLuint stream = d.streamVbos[slot];
    d.state.BindArrayBuffer(stream);
    const size_t bytes = d.spriteVertices.size() * sizeof(Vertex);
    // Capacities start at 0, so the first use of a buffer allocates it. Growing by half again,
    // such as 54000 bytes for a need of 36000, spares a new allocation whenever a few sprites are
    // added.
    if (bytes > d.streamCapacities[slot]) {
        d.streamCapacities[slot] = bytes * 3 / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.streamCapacities[slot]), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), d.spriteVertices.data());
    return stream;
}

void DrawSpriteBatch(RenderDevice::Impl& d, GpuProgram& program, const DrawCommand& command, GLuint stream) {
    const Matrix4x4 identity;
    d.state.BindVertexArray(d.streamVao);
    d.state.BindArrayBuffer(stream);
    // The pointers go into streamVao and refer to the bound array buffer, so both binds above must
    // come first.
    PointAttributes(static_cast<size_t>(command.firstQuad) * 4);
    d.LoadModel(program, identity, true);
    // Indices are read from the start of the shared list whatever the batch: three quads take 18
    // indices and reach vertices 0 to 11, counted from firstQuad.
    glDrawElements(GL_TRIANGLES, command.quadCount * 6, GL_UNSIGNED_SHORT, nullptr);
    ++d.stats.drawCalls;
    ++d.stats.spriteBatches;
    d.stats.spritesDrawn += command.quadCount;
}

void DrawMeshItem(RenderDevice::Impl& d, GpuProgram& program, const DrawItem& item) {
    Mesh& mesh = *item.mesh;
    if (!mesh.PrepareForDraw()) return;
    const SubMesh range = mesh.GetSubMesh(item.submesh);
    // Keeps the range inside the index buffer: with 36 indices, a sub-mesh starting at 30 with a
    // count of 12 draws 6. A range left empty draws nothing.
    const int start = std::clamp(range.indexStart, 0, mesh.IndexCount());
    const int count = std::clamp(range.indexCount, 0, mesh.IndexCount() - start);
    if (count <= 0) return;
    d.state.BindVertexArray(mesh.GlVertexArray());
    d.LoadModel(program, *item.matrix, false);
    // The offset is in bytes, so a start of 30 becomes 60 with 16-bit indices.
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<size_t>(start) * sizeof(uint16_t)));
    ++d.stats.drawCalls;
    ++d.stats.meshDraws;
}

}  // namespace

// Returns false before touching the GL if the target is gone or has no size. The local shared
// pointer keeps the target alive for the whole pass.
bool RenderDevice::RenderCamera(Camera& camera) {
    Impl& d = *impl_;
    const std::shared_ptr<RenderTexture> target = camera.TargetTexture();
    if (target && (target->IsDestroyed() || target->GlFramebuffer() == 0)) return false;
    const int pw = camera.PixelWidth();
    const int ph = camera.PixelHeight();
    if (pw <= 0 || ph <= 0) return false;

    BeginPass(d, target ? target->GlFramebuffer() : ScreenFramebuffer(), pw, ph);
    ++d.stats.cameraRenders;
    Clear(camera);

    d.items.clear();
    Collector collector(d, camera);
    for (const Renderer* r : d.renderers) collector.Collect(*r);
    for (size_t i = 0; i < d.immediateCount; ++i) collector.Collect(d.immediate[i], i);
    std::sort(d.items.begin(), d.items.end(), DrawsBefore);
    BatchSprites(d);
    // All batches of the pass are uploaded at once, before the first draw; each command then finds
    // its quads through firstQuad.
    const GLuint stream = UploadSpriteVertices(d);

    const Matrix4x4 viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    for (const DrawCommand& command : d.commands) {
        const DrawItem& item = d.items[command.item];
        GpuProgram* program = d.BindMaterial(*item.material, item.texture, item.properties, viewProjection);
        // A material that cannot be bound costs only its own command, and the rest of the pass
        // goes on.
        if (program == nullptr) continue;
        if (command.kind == DrawKind::Sprite) {
            DrawSpriteBatch(d, *program, command, stream);
        } else {
            DrawMeshItem(d, *program, item);
        }
    }
    // Leaves no mesh's vertex array bound, so an element buffer bound later by other code cannot
    // end up in it.
    d.state.BindVertexArray(0);
    return true;
}

bool RenderDevice::Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& destination,
                        Vector2 scale, Vector2 offset, const std::shared_ptr<Material>& material) {
    Impl& d = *impl_;
    if (!source) return false;
    if (destination && (destination->IsDestroyed() || destination->GlFramebuffer() == 0)) return false;
    const int w = destination ? destination->Width() : d.screenWidth;
    const int h = destination ? destination->Height() : d.screenHeight;
    if (w <= 0 || h <= 0) return false;
    Material& m = material ? *material : *d.blitMaterial;
    // The source goes in as per-draw properties, so a material passed by the caller is not itself
    // given the texture.
    PropertySheet properties;
    properties.SetTexture(ShaderPropertyId("_MainTex"), source);
    // Holds scale in x and y, offset in z and w. Scale (0.5, 0.5) with offset (0.5, 0) shows the
    // lower right quarter of the source.
    properties.SetVector(ShaderPropertyId("_MainTex_ST"), {scale.x, scale.y, offset.x, offset.y});

    BeginPass(d, destination ? destination->GlFramebuffer() : ScreenFramebuffer(), w, h);
    const Matrix4x4 identity;
    // Identity serves as view-projection and as model matrix, because the corners of blitQuad are
    // already in clip space.
    GpuProgram* program = d.BindMaterial(m, nullptr, &properties, identity);
    Mesh& quad = *d.blitQuad;
    if (program == nullptr || !quad.PrepareForDraw()) return false;
    d.state.BindVertexArray(quad.GlVertexArray());
    d.LoadModel(*program, identity, true);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    ++d.stats.drawCalls;
    d.state.BindVertexArray(0);
    // The binding was made with a property sheet that dies on return, so no later draw may take it
    // for current.
    d.ResetBinding();
    return true;
}

}  // namespace Taleweave::Platform
