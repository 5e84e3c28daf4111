/*
 * Turns a UI tree into batches of quads and hands them to a camera. On each LateUpdate a root
 * canvas rebuilds if the UI generation of its world or its screen size has moved, then submits its
 * batches whether or not they are new. A rebuild runs layout first, walks a cached drawing plan to
 * gather clipped quads, and flushes them into meshes whenever the material or texture changes,
 * keeping those whose quads match the last build. The same walk leaves the draw list that
 * RaycastTop searches from the top down. Enabled canvases are listed in the UiWorld record of
 * their world, where RootCanvases finds them.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "platform/core/object.h"
#include "platform/core/prefetch.h"
#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "platform/render/shader.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_world.h"

namespace Taleweave::Platform::UI {

namespace {

// 16383 quads make 65532 vertices, so the highest index is 65531 and fits in uint16_t.
constexpr size_t kMaxQuadsPerMesh = 16383;  // 16-bit indices, four vertices a quad
constexpr float kFarthestBatchZ = 900.0f;
constexpr float kBatchZStep = 0.01f;
// One per process: a canvas takes its stamp when it is made, before it belongs to a world.
uint64_t g_canvasSerial = 0;

// The search starts at the parent, so the object's own canvas does not count.
bool HasParentCanvas(const Object& object) {
    const Object* parent = object.Parent();
    return parent != nullptr && parent->GetComponentInParent<Canvas>() != nullptr;
}

}  // namespace

// ---- CanvasScaler ----

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const {
    float scale = 1.0f;
    // Sides below 1 are raised to 1, as are those of the reference below, which keeps the ratios
    // positive and their logarithms finite.
    const auto w = static_cast<float>(std::max(1, screenWidth));
    const auto h = static_cast<float>(std::max(1, screenHeight));
    switch (mode_) {
        case ScaleMode::ConstantPixelSize: scale = scaleFactor_; break;
        case ScaleMode::ScaleWithScreenSize: {
            const float rw = std::max(1.0f, reference_.x);
            const float rh = std::max(1.0f, reference_.y);
            switch (matchMode_) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Blending the logarithms makes doubling one side and halving the other cancel
                    // out at match 0.5. With a reference of 800 x 600 and a screen of 1600 x 600
                    // the logarithms are 1 and 0; match 0.5 gives 2^0.5, about 1.41.
                    const float logWidth = std::log2(w / rw);
                    const float logHeight = std::log2(h / rh);
                    const float m = std::clamp(match_, 0.0f, 1.0f);
                    scale = std::exp2(logWidth + (logHeight - logWidth) * m);
                    break;
                }
                // For 1600 x 600 against 800 x 600 the ratios are 2 and 1. Expand takes 1, so the
                // whole reference area fits; Shrink takes 2, so the canvas is never larger than
                // the reference.
                case ScreenMatchMode::Expand: scale = std::min(w / rw, h / rh); break;
                case ScreenMatchMode::Shrink: scale = std::max(w / rw, h / rh); break;
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize: scale = (dpi_ > 0.0f ? dpi_ : 96.0f) / std::max(1.0f, spriteDpi_); break;
    }
    // The result is used as a divisor in Layout and ScreenToCanvas, so zero, negative, NaN and
    // infinite values all become 1e-4.
    return std::isfinite(scale) && scale > 1e-4f ? scale : 1e-4f;
}

// ---- Canvas ----

Canvas::Canvas() : serial_(++g_canvasSerial) {}
Canvas::~Canvas() {
    // Covers a canvas destroyed while still listed; after OnDisable the pointer is null and there
    // is nothing to remove.
    if (listedIn_ != nullptr) UiWorld::Remove(listedIn_->canvases, this);
}

std::unique_ptr<Component> Canvas::Clone() const {
    // A copy has the settings; what a build made and the world camera are this canvas's own.
    auto copy = std::make_unique<Canvas>();
    // The settings include the shared target texture, so the copy draws into the same one.
    copy->settings_ = settings_;
    return copy;
}

void Canvas::OnEnable() {
    // The record is remembered so that OnDisable and the destructor can unlist the canvas without
    // looking up its world again.
    listedIn_ = &UiWorld::Of(GetWorld());
    listedIn_->canvases.push_back(this);
    MarkUiStructureChanged(GetWorld());
}

void Canvas::OnDisable() {
    if (listedIn_ != nullptr) UiWorld::Remove(listedIn_->canvases, this);
    listedIn_ = nullptr;
    camera_.reset();
    MarkUiStructureChanged(GetWorld());
}

void Canvas::SetSortingOrder(int order) {
    // Setting the value it already has must not mark the UI as changed, since that would cost a
    // rebuild.
    if (settings_.sortingOrder == order) return;
    settings_.sortingOrder = order;
    MarkUiChanged(GetWorld());
}

void Canvas::SetDrivesRoot(bool drives) {
    if (settings_.drivesRoot == drives) return;
    settings_.drivesRoot = drives;
    MarkUiChanged(GetWorld());
}

void Canvas::SetScreenSize(int width, int height) {
    // A side of zero or less hands the choice back to the defaults in ScreenSide.
    settings_.screenWidth = width;
    settings_.screenHeight = height;
    MarkUiChanged(GetWorld());
}

namespace {
// The screen size the canvases of `world` take by default.
UiWorld::ScreenSize DefaultScreen(const World& world) {
    const UiWorld* ui = UiWorld::Find(world);
    return ui != nullptr ? ui->defaultScreenSize : UiWorld::ScreenSize{};
}

// A screen side: the canvas's own, else the default, else the device's, else the fallback.
int ScreenSide(int own, int fallbackDefault, int (RenderDevice::*side)() const, int last) {
    // Width and height are resolved separately, so a canvas with only its width set still takes
    // its height from the next source that has one.
    if (own > 0) return own;
    if (fallbackDefault > 0) return fallbackDefault;
    if (RenderDevice* d = RenderDevice::Current(); d != nullptr && (d->*side)() > 0) return (d->*side)();
    return last;
}
}  // namespace

int Canvas::ScreenWidth() const {
    return ScreenSide(settings_.screenWidth, DefaultScreen(GetWorld()).width, &RenderDevice::ScreenWidth, 540);
}
int Canvas::ScreenHeight() const {
    return ScreenSide(settings_.screenHeight, DefaultScreen(GetWorld()).height, &RenderDevice::ScreenHeight, 960);
}

void Canvas::SetWorldCamera(Camera* camera, int layer) {
    worldCamera_ = camera;
    worldLayer_ = layer;
    MarkUiChanged(GetWorld());
}

// With a world camera, canvas units are world units and the camera does the mapping. Otherwise it
// is a plain division: at scale 2, screen x 100 is canvas x 50. The scale is the one the last
// Layout computed.
Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
    if (worldCamera_ != nullptr) {
        const Vector3 world = worldCamera_->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
        return {world.x, world.y};
    }
    return {screen.x / scaleFactor_, screen.y / scaleFactor_};
}

Vector2 Canvas::CanvasToScreen(Vector2 canvas) const {
    if (worldCamera_ != nullptr) {
        const Vector3 screen = worldCamera_->WorldToScreenPoint({canvas.x, canvas.y, 0.0f});
        return {screen.x, screen.y};
    }
    return {canvas.x * scaleFactor_, canvas.y * scaleFactor_};
}

void Canvas::SetTargetTexture(std::shared_ptr<RenderTexture> target) {
    settings_.target = std::move(target);
    // An existing camera gets the texture at once. No rebuild is asked for, because the vertices
    // do not depend on the target.
    if (camera_) camera_->SetTargetTexture(settings_.target);
}

// Returns a list of its own, so the world's list may change while a caller walks the result.
std::vector<Canvas*> Canvas::RootCanvases(const World& world) {
    std::vector<Canvas*> out;
    const UiWorld* ui = UiWorld::Find(world);
    if (ui == nullptr) return out;
    for (Canvas* c : ui->canvases) {
        if (c->IsDestroyed() || c->GetObject().IsDestroyed()) continue;
        if (!c->IsActiveAndEnabled() || HasParentCanvas(c->GetObject())) continue;
        out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->settings_.sortingOrder != b->settings_.sortingOrder)
            return a->settings_.sortingOrder < b->settings_.sortingOrder;
        // Serials are unique and grow with creation, so canvases of equal sorting order keep a
        // fixed order, with the newer one drawn later.
        return a->serial_ < b->serial_;
    });
    return out;
}

void Canvas::ForceUpdateCanvases(const World& world) {
    // Laying out one canvas can change another's input; twice settles what the first changed.
    for (int pass = 0; pass < 2; ++pass) {
        for (Canvas* c : RootCanvases(world)) c->EnsureUpToDate();
    }
}

void Canvas::EnsureUpToDate() {
    // The sizes are compared besides the generation because ScreenSide may read the device's
    // screen, which can change without the UI being marked.
    if (builtGeneration_ == UiGeneration(GetWorld()) && builtWidth_ == ScreenWidth() && builtHeight_ == ScreenHeight())
        return;
    Rebuild();
}

void Canvas::ForceUpdateLayouts(const World& world) {
    for (int pass = 0; pass < 2; ++pass) {
        for (Canvas* c : RootCanvases(world)) c->Layout();
    }
}

void Canvas::Rebuild() {
    ++rebuilds_;
    // Must come first: it sets the vertex scale and the pixels per unit that the steps below use,
    // and the rectangles the graphics fill.
    Layout();
    // The last batches stay in their places while the new ones are made: one that comes back
    // the same is left as it is (nothing to upload again), and one made of the same quads keeps
    // its mesh.
    builtBatches_ = 0;
    // Quads and sources are swapped together because the sources are positions within the quads.
    // Swapping also keeps the room both vectors have already allocated.
    previousQuads_.swap(builtQuads_);
    builtQuads_.clear();
    flushedQuads_ = 0;
    previousSources_.swap(builtSources_);
    builtSources_.clear();
    // With no previous sources, Flush finds no match and makes each mesh anew.
    if (builtScale_ != vertexScale_) previousSources_.clear();  // other vertices: none to keep
    builtScale_ = vertexScale_;
    if (!defaultMaterial_) defaultMaterial_ = std::make_shared<Material>(Shader::Find("Taleweave/Sprite"));
    pendingMaterial_ = &defaultMaterial_;
    pendingTexture_ = &Graphic::NoTexture();
    Collect();
    // Collect flushes only when the material or texture changes, so the last run of quads is still
    // waiting here.
    Flush(*pendingMaterial_, *pendingTexture_);
    // With five batches last time and three now, the meshes of the last two go into the pool for
    // BuildMesh to take later.
    for (size_t i = builtBatches_; i < batches_.size(); ++i) {
        if (batches_[i].mesh) meshPool_.push_back(std::move(batches_[i].mesh));
    }
    batches_.resize(builtBatches_);
    // Read after the build, so that changes marked by the layout itself count as handled and do
    // not cause another rebuild next frame.
    builtGeneration_ = UiGeneration(GetWorld());
    builtWidth_ = ScreenWidth();
    builtHeight_ = ScreenHeight();
}

void Canvas::Layout() {
    RectTransform& root = RectTransform::Of(GetObject());
    const int w = ScreenWidth();
    const int h = ScreenHeight();
    const auto* scaler = GetComponent<CanvasScaler>();
    scaleFactor_ = scaler != nullptr && scaler->Enabled() ? scaler->ComputeScaleFactor(w, h) : 1.0f;
    // Over the screen the vertices are in pixels; in a camera's world they stay in canvas units.
    vertexScale_ = worldCamera_ != nullptr ? 1.0f : scaleFactor_;
    pixelsPerUnit_ = scaleFactor_;
    if (worldCamera_ != nullptr && worldCamera_->OrthographicSize() > 0.0f) {
        // An orthographic size is half the visible height: 1080 pixels at size 5 show 10 units,
        // which makes 108 pixels per unit.
        pixelsPerUnit_ = static_cast<float>(worldCamera_->PixelHeight()) / (2.0f * worldCamera_->OrthographicSize());
    }
    if (settings_.drivesRoot && worldCamera_ == nullptr && !HasParentCanvas(GetObject())) {
        // A 1080 x 1920 screen at scale 2 gives a root of 540 x 960 units. With a pivot of 0.5 it
        // is placed at (270, 480), which puts its lower left corner at the origin.
        const Vector2 size{static_cast<float>(w) / scaleFactor_, static_cast<float>(h) / scaleFactor_};
        root.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        root.SetSizeDelta(size);
        root.SetAnchoredPosition({size.x * root.Pivot().x, size.y * root.Pivot().y});
        root.SetLocalScale({1.0f, 1.0f, 1.0f});
    }
    layoutPlan_.Run(root);
}

// Walks the tree with parents before children, so children are drawn over their parent. An
// inactive object drops its whole subtree, while one without a RectTransform draws nothing itself
// but still has its children visited.
void Canvas::PlanDrawing(const Object& object) {
    if (object.IsDestroyed() || !object.ActiveSelf()) return;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr) {
        for (size_t i = 0; i < object.ChildCount(); ++i) {
            if (const Object* child = object.Child(i)) PlanDrawing(*child);
        }
        return;
    }
    const RectTransform::Parts& parts = rect->UiParts();
    // Comes before the object's own graphics, so the mask clips those as well as the children.
    // Each begin has its end after the last child, which Collect relies on to keep its stack
    // balanced.
    if (parts.mask != nullptr) drawPlan_.push_back({DrawStep::Kind::MaskBegin, rect, parts.mask});
    for (Graphic* g : parts.graphics) drawPlan_.push_back({DrawStep::Kind::Draw, rect, g});
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        if (const Object* child = object.Child(i)) PlanDrawing(*child);
    }
    if (parts.mask != nullptr) drawPlan_.push_back({DrawStep::Kind::MaskEnd, rect, parts.mask});
}

// How many steps of the draw plan ahead a build asks for the graphic's and the rect's memory:
// on a large screen they are no longer in the cache, and the plan says where they are.
constexpr size_t kAhead = 6;

void Canvas::Collect() {
    // The same tree as the last build: the same graphics in use, so the draw list keeps its
    // entries (and their handles) and only their clipping is set again.
    const bool samePlan = drawPlanMade_.Holds(GetWorld());
    // The draw list is emptied along with the plan, since its entries are matched to the plan's
    // graphics by position alone.
    if (!samePlan) {
        drawPlan_.clear();
        PlanDrawing(GetObject());
        drawPlanMade_.Take(GetWorld());
        drawList_.clear();
        planHasMasks_ = std::any_of(drawPlan_.begin(), drawPlan_.end(),
                                    [](const DrawStep& step) { return step.kind == DrawStep::Kind::MaskBegin; });
    }
    size_t drawn = 0;
    bool clipped = false;
    Rect clip;
    clipStack_.clear();
    for (size_t at = 0; at < drawPlan_.size(); ++at) {
        const DrawStep& step = drawPlan_[at];
        if (at + kAhead < drawPlan_.size()) {
            const DrawStep& next = drawPlan_[at + kAhead];
            PrefetchBlock(next.part, 192);
            PrefetchBlock(next.rect, 256);
        }
        if (step.kind == DrawStep::Kind::MaskBegin) {
            // Pushed even when the mask turns out to be disabled, because its end step pops in any
            // case.
            clipStack_.push_back({clipped, clip});
            const auto* mask = static_cast<const RectMask*>(step.part);
            if (!mask->IsDestroyed() && mask->Enabled()) {
                const Rect r = step.rect->CanvasRect();
                // A nested mask can only narrow the area, never widen it.
                clip = clipped ? IntersectRects(clip, r) : r;
                clipped = true;
            }
            continue;
        }
        if (step.kind == DrawStep::Kind::MaskEnd) {
            std::tie(clipped, clip) = clipStack_.back();
            clipStack_.pop_back();
            continue;
        }
        auto* g = static_cast<Graphic*>(step.part);
        // Skipped before it is counted, so the draw list holds only graphics in use.
        if (!RectTransform::InUse(g)) continue;
        if (samePlan && drawn < drawList_.size()) {
            // Without masks nothing is clipped: the entry is as the last build left it.
            if (planHasMasks_) {
                drawList_[drawn].clipped = clipped;
                drawList_[drawn].clip = clip;
            }
        } else {
            drawList_.push_back({g, clipped, clip});
        }
        ++drawn;
        scratch_.clear();
        g->PopulateQuads(scratch_, pixelsPerUnit_ * step.rect->CanvasScale());
        // The graphic already has its draw list entry, so one without quads can still be hit by
        // RaycastTop.
        if (scratch_.empty()) continue;
        // Held by the graphic, which this build does not change again.
        const std::shared_ptr<Material>& material = g->GetMaterial() ? g->GetMaterial() : defaultMaterial_;
        const std::shared_ptr<Texture>& texture = g->MainTexture();
        // The quads gathered so far belong to the old pair and must be flushed before it is
        // replaced. Only neighbours are merged: textures A, A, B, A give three batches, since
        // joining the outer ones would break the drawing order.
        if (material != *pendingMaterial_ || texture != *pendingTexture_) {
            Flush(*pendingMaterial_, *pendingTexture_);
            pendingMaterial_ = &material;
            pendingTexture_ = &texture;
        }
        // Taken by value, because clipping alters the quad.
        for (UIQuad q : scratch_) {
            if (clipped) {
                const Rect r = IntersectRects(q.rect, clip);
                // Drops quads wholly outside the clip, and empty ones, whose width or height would
                // be a zero divisor below.
                if (r.width <= 0.0f || r.height <= 0.0f || q.rect.width <= 0.0f || q.rect.height <= 0.0f) continue;
                // The texture area shrinks in proportion to the rectangle. A quad from x 0 to 100
                // with u from 0 to 1, clipped to 25 through 75, gets u 0.25 and a u width of 0.5.
                // The rectangle is replaced last, as these lines need its old size.
                const float u0 = q.uv.x + (r.x - q.rect.x) / q.rect.width * q.uv.width;
                const float v0 = q.uv.y + (r.y - q.rect.y) / q.rect.height * q.uv.height;
                q.uv = {u0, v0, r.width / q.rect.width * q.uv.width, r.height / q.rect.height * q.uv.height};
                q.rect = r;
            }
            builtQuads_.push_back(q);
        }
    }
    drawList_.resize(drawn);
}

// Splits long runs by the index limit: 20000 quads become batches of 16383 and 3617. Without new
// quads the loop does not run, so an extra call does nothing.
void Canvas::Flush(const std::shared_ptr<Material>& material, const std::shared_ptr<Texture>& texture) {
    for (size_t start = flushedQuads_; start < builtQuads_.size(); start += kMaxQuadsPerMesh) {
        const size_t count = std::min(kMaxQuadsPerMesh, builtQuads_.size() - start);
        const UIQuad* first = builtQuads_.data() + start;
        // Counted up before the mesh is made; BuildMesh finds this batch's place as builtBatches_
        // - 1.
        const size_t at = builtBatches_++;
        // Recorded for unchanged batches too, so that entry i always describes batch i at the next
        // build.
        builtSources_.push_back({start, count});
        // The same quads as this batch's last time: its mesh holds their vertices already.
        Batch* last = at < batches_.size() ? &batches_[at] : nullptr;
        // Compares only with the batch that held the same place last time. A batch inserted in
        // front shifts the later ones, which then usually differ and are made again.
        const bool sameQuads = last != nullptr && last->mesh && at < previousSources_.size() &&
                               previousSources_[at].count == count &&
                               std::equal(first, first + count, previousQuads_.begin() + previousSources_[at].first);
        const std::shared_ptr<Material>& drawnWith = material ? material : defaultMaterial_;
        if (sameQuads && last->material == drawnWith && last->texture == texture) {
            continue;  // its bounds and block are the same too
        }
        Batch batch;
        // Same quads but another material or texture: the mesh moves over, and the rest of the
        // batch starts out empty.
        if (sameQuads) {
            batch.mesh = std::move(last->mesh);
        } else {
            BuildMesh(first, count, batch);
        }
        batch.material = drawnWith;
        batch.texture = texture;
        // The box of the vertices, from the quads (the same products the vertices are).
        float x0 = first->rect.x * vertexScale_, y0 = first->rect.y * vertexScale_, x1 = x0, y1 = y0;
        for (size_t i = 0; i < count; ++i) {
            const UIQuad& q = first[i];
            for (const float x : {q.rect.x * vertexScale_, (q.rect.x + q.rect.width) * vertexScale_}) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
            for (const float y : {q.rect.y * vertexScale_, (q.rect.y + q.rect.height) * vertexScale_}) {
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        batch.bounds = {x0, y0, x1 - x0, y1 - y0};
        if (texture) batch.block.SetTexture("_MainTex", texture);
        // There is no last batch exactly when the place equals the size of the vector, so
        // appending puts the new batch at that place.
        if (last != nullptr) *last = std::move(batch);
        else batches_.push_back(std::move(batch));
    }
    flushedQuads_ = builtQuads_.size();
}

// Gathers the vertices in member vectors that keep their room between batches, picks a mesh to
// hold them, and writes to it only if its contents differ.
void Canvas::BuildMesh(const UIQuad* quads, size_t count, Batch& batch) {
    std::vector<Vector3>& positions = positions_;
    std::vector<Vector2>& uvs = uvs_;
    std::vector<Color>& colors = colors_;
    std::vector<uint16_t>& indices = indices_;
    positions.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    positions.reserve(count * 4);
    uvs.reserve(count * 4);
    colors.reserve(count * 4);
    indices.reserve(count * 6);
    for (size_t i = 0; i < count; ++i) {
        const UIQuad& q = quads[i];
        const float x0 = q.rect.x * vertexScale_, y0 = q.rect.y * vertexScale_;
        const float x1 = (q.rect.x + q.rect.width) * vertexScale_, y1 = (q.rect.y + q.rect.height) * vertexScale_;
        // The first of this quad's four vertices. In the largest batch it reaches 65528, and 65531
        // with the corner offset added.
        const auto base = static_cast<uint16_t>(positions.size());
        positions.push_back({x0, y0, 0.0f});
        positions.push_back({x1, y0, 0.0f});
        positions.push_back({x0, y1, 0.0f});
        positions.push_back({x1, y1, 0.0f});
        uvs.push_back({q.uv.x, q.uv.y});
        uvs.push_back({q.uv.x + q.uv.width, q.uv.y});
        uvs.push_back({q.uv.x, q.uv.y + q.uv.height});
        uvs.push_back({q.uv.x + q.uv.width, q.uv.y + q.uv.height});
        for (int k = 0; k < 4; ++k) colors.push_back(q.color);
        // The corners were pushed as lower left, lower right, upper left, upper right, so the two
        // triangles share the edge between 1 and 2. The second quad, with base 4, gets 4, 5, 6, 6,
        // 5, 7.
        for (uint16_t k : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<uint16_t>(base + k));
    }
    // The mesh that was in this place comes first, as it is the likeliest to match already, then a
    // pooled one, then a new one. It may be moved out because Flush overwrites that batch right
    // afterwards.
    if (const size_t at = builtBatches_ - 1; at < batches_.size() && batches_[at].mesh) {
        batch.mesh = std::move(batches_[at].mesh);
    } else if (!meshPool_.empty()) {
        batch.mesh = std::move(meshPool_.back());
        meshPool_.pop_back();
    } else {
        batch.mesh = std::make_shared<Mesh>();
    }
    Mesh& mesh = *batch.mesh;
    // A mesh that already holds this data is left untouched, so it does not count as changed.
    const bool same = mesh.SubMeshCount() == 1 && mesh.Vertices() == positions && mesh.UVs() == uvs &&
                      mesh.Colors() == colors && mesh.Indices() == indices;
    if (!same) {
        mesh.Clear();
        mesh.SetVertices(positions);
        mesh.SetUVs(uvs);
        mesh.SetColors(colors);
        mesh.SetIndices(indices);
    }
}

void Canvas::EnsureCamera() {
    RenderDevice* device = RenderDevice::Current();
    if (device == nullptr) {
        camera_.reset();
        cameraDevice_ = nullptr;
        return;
    }
    // A camera made under another device is replaced. The device pointer is kept only for this
    // comparison.
    if (!camera_ || cameraDevice_ != device) {
        camera_ = std::make_unique<Camera>();
        cameraDevice_ = device;
        camera_->SetClearFlags(CameraClearFlags::Nothing);
        camera_->SetCullingMask(1u << kUiLayer);
        camera_->SetClipPlanes(0.1f, 1000.0f);
    }
    // Set on each call and not only at creation, so a new target, screen size or sorting order
    // takes effect without a rebuild.
    camera_->SetTargetTexture(settings_.target);
    const auto w = static_cast<float>(settings_.target ? settings_.target->Width() : ScreenWidth());
    const auto h = static_cast<float>(settings_.target ? settings_.target->Height() : ScreenHeight());
    // Centred on half the size with half the height as its orthographic size, the camera shows one
    // unit per pixel with (0, 0) in the lower left corner. For 1080 x 1920 it stands at (540, 960)
    // and reaches 960 up and down, matching the scaled vertices.
    camera_->SetPosition({w * 0.5f, h * 0.5f, 0.0f});
    camera_->SetOrthographicSize(h * 0.5f);
    camera_->SetAspect(h > 0.0f ? w / h : 1.0f);
    // Sorting order 3 gives depth 103.
    camera_->SetDepth(kCanvasCameraDepth + static_cast<float>(settings_.sortingOrder));
}

void Canvas::Submit() {
    RenderDevice* device = RenderDevice::Current();
    if (worldCamera_ != nullptr) {
        // The canvas's own camera has no use while a world camera draws the batches; EnsureCamera
        // makes one again once that is taken back.
        camera_.reset();
        if (device == nullptr) return;
        // In the camera's world the batches lie on the canvas plane, each a hair nearer.
        for (size_t i = 0; i < batches_.size(); ++i) {
            const Batch& b = batches_[i];
            const Matrix4x4 matrix = Matrix4x4::Translation({0.0f, 0.0f, -1e-4f * static_cast<float>(i)});
            device->DrawMesh(b.mesh, matrix, b.material, worldLayer_, worldCamera_, 0, b.texture ? &b.block : nullptr);
        }
        return;
    }
    EnsureCamera();
    if (device == nullptr || !camera_) return;
    // Over the screen (or target texture) a batch wholly outside it draws nothing: it is not
    // handed to the device. The others keep the depth of their place in the order.
    const auto w = static_cast<float>(settings_.target ? settings_.target->Width() : ScreenWidth());
    const auto h = static_cast<float>(settings_.target ? settings_.target->Height() : ScreenHeight());
    for (size_t i = 0; i < batches_.size(); ++i) {
        const Batch& b = batches_[i];
        // The comparisons are strict, so a batch that just touches an edge is still drawn.
        if (b.bounds.x > w || b.bounds.y > h || b.bounds.x + b.bounds.width < 0.0f ||
            b.bounds.y + b.bounds.height < 0.0f) {
            continue;
        }
        const Matrix4x4 matrix =
            Matrix4x4::Translation({0.0f, 0.0f, kFarthestBatchZ - kBatchZStep * static_cast<float>(i)});
        device->DrawMesh(b.mesh, matrix, b.material, kUiLayer, camera_.get(), 0, b.texture ? &b.block : nullptr);
    }
}

void Canvas::LateUpdate() {
    // A nested canvas neither builds nor submits; its graphics are part of the root's plan.
    if (HasParentCanvas(GetObject())) return;
    EnsureUpToDate();
    Submit();
}

// Goes through the draw list backwards, so the graphic drawn last is asked first. Entries may be
// older than the tree, hence the check for graphics that are gone or disabled since. The point is
// in canvas units, like the clip rectangles.
Graphic* Canvas::RaycastTop(Vector2 p) const {
    for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it) {
        Graphic* g = it->graphic.Get();
        if (g == nullptr || !g->IsActiveAndEnabled() || !g->RaycastTarget()) continue;
        if (it->clipped && !RectContains(it->clip, p)) continue;
        if (g->Raycast(p)) return g;
    }
    return nullptr;
}

}  // namespace Taleweave::Platform::UI
