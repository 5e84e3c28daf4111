#pragma once
// Canvas: the root of a UI tree, drawn over everything else on the screen. It sizes its own
// RectTransform to the screen in canvas units (screen pixels / scale factor), lays out the
// tree and rebuilds its quads only after something in its world's UI changed (UiGeneration), and
// hands the cached meshes to its own camera every frame (those that reach into the screen). Canvases draw in
// sortingOrder (then creation order); within one, graphics draw in tree order. A Canvas below another Canvas belongs to
// the one above it (nested canvases are drawn by their root).
//
// With a world camera (SetWorldCamera) the canvas lives in that camera's world instead: one
// canvas unit is one world unit, its root rectangle is what its offsets and scale make it
// (nothing drives it), and it is drawn by that camera on the given layer, e.g. into a render
// texture. Pointer events reach it through the camera's screen-to-world mapping.
//
// CanvasScaler picks the scale factor:
//   ConstantPixelSize (0)     scaleFactor as set
//   ScaleWithScreenSize (1)   from the reference resolution: match width or height (log-
//                             interpolated by matchWidthOrHeight), expand or shrink
//   ConstantPhysicalSize (2)  screen DPI / sprite DPI (DPI 96 unless set)

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace Taleweave::Platform::UI {

// The render layer UI meshes are drawn on, and the depth of canvas cameras (plus sorting order).
inline constexpr int kUiLayer = 5;
inline constexpr float kCanvasCameraDepth = 100.0f;

class UiWorld;

class CanvasScaler final : public Cloneable<CanvasScaler> {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode UiScaleMode() const { return mode_; }
    void SetUiScaleMode(ScaleMode mode) { Set(mode_, mode); }
    float ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor) { Set(scaleFactor_, factor); }
    Vector2 ReferenceResolution() const { return reference_; }
    void SetReferenceResolution(Vector2 resolution) { Set(reference_, resolution); }
    void SetScreenMatchMode(ScreenMatchMode mode) { Set(matchMode_, mode); }
    void SetMatchWidthOrHeight(float match) { Set(match_, match); }
    void SetScreenDpi(float dpi) { Set(dpi_, dpi); }

    // The scale factor for a screen of that size in pixels (never below a small positive value).
    float ComputeScaleFactor(int screenWidth, int screenHeight) const;

protected:
    void OnEnable() override { MarkUiStructureChanged(GetWorld()); }
    void OnDisable() override { MarkUiStructureChanged(GetWorld()); }

private:
    template <class T>
    void Set(T& field, T value) {
        if (field == value) return;
        field = value;
        MarkUiChanged(GetWorld());
    }
    ScaleMode mode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1.0f;
    Vector2 reference_{800.0f, 600.0f};
    ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float match_ = 0.0f;
    float dpi_ = 96.0f;
    float spriteDpi_ = 96.0f;
};

// A graphic in draw order with the clip rectangle of its masks.
struct DrawEntry {
    Handle<Graphic> graphic;
    bool clipped = false;
    Rect clip;
};

class Canvas final : public Component {
public:
    Canvas();
    ~Canvas() override;

    int SortingOrder() const { return settings_.sortingOrder; }
    void SetSortingOrder(int order);
    // Whether it sizes its own RectTransform to the screen (default on).
    bool DrivesRoot() const { return settings_.drivesRoot; }
    void SetDrivesRoot(bool drives);

    // The screen size in pixels: set here, else the size every canvas of its world uses by
    // default (UiWorld::defaultScreenSize, which a test driver sets for the world it drives),
    // else the render device's screen, else 540 x 960.
    void SetScreenSize(int width, int height);
    int ScreenWidth() const;
    int ScreenHeight() const;
    // Draws into this texture instead of the screen (none: the screen).
    void SetTargetTexture(std::shared_ptr<RenderTexture> target);

    // Draws with `camera` in its world on `layer` (null: over the screen again). The camera
    // belongs to the caller and must outlive the canvas or be taken back with null first.
    void SetWorldCamera(Camera* camera, int layer = kUiLayer);
    Camera* WorldCamera() const { return worldCamera_; }

    float ScaleFactor() const { return scaleFactor_; }
    // Screen pixels (origin bottom-left) <-> canvas units.
    Vector2 ScreenToCanvas(Vector2 screen) const;
    Vector2 CanvasToScreen(Vector2 canvas) const;

    // Lays out and rebuilds now when anything changed since the last time.
    void EnsureUpToDate();
    // Lays out and rebuilds now, changed or not.
    void Rebuild();
    // Sizes the root to the screen and lays out the tree, without rebuilding what is drawn
    // (texts make no pictures): for code that needs the final rectangles now.
    void Layout();
    // Graphics in draw order (after EnsureUpToDate).
    const std::vector<DrawEntry>& DrawList() const { return drawList_; }
    // The topmost raycast target under a canvas point, honouring masks; null when none.
    Graphic* RaycastTop(Vector2 canvasPoint) const;

    // Counters for tests and benchmarks.
    int64_t RebuildCount() const { return rebuilds_; }
    size_t BatchCount() const { return batches_.size(); }
    Camera* GetCamera() const { return camera_.get(); }

    // Enabled canvases that are no child of another canvas, in drawing order.
    static std::vector<Canvas*> RootCanvases(const World& world);
    // Lays out and updates every root canvas of the world.
    static void ForceUpdateCanvases(const World& world);
    // Lays out every root canvas of the world (Layout).
    static void ForceUpdateLayouts(const World& world);

protected:
    std::unique_ptr<Component> Clone() const override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Batch {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        std::shared_ptr<Texture> texture;
        MaterialPropertyBlock block;
        Rect bounds;  // of its quads, in the units of its vertices
    };
    // What a build draws, in order: each graphic with its rect, and where a mask's clipping
    // begins and ends. Found again when the tree or the UI's structure changed.
    struct DrawStep {
        enum class Kind : uint8_t { Draw, MaskBegin, MaskEnd };
        Kind kind;
        const RectTransform* rect;
        Component* part;  // the graphic or the mask
    };
    void PlanDrawing(const Object& object);
    // Appends the quads of the graphics in use to this build's quads, in the plan's order,
    // flushing the ones gathered so far when the material or the texture changes.
    void Collect();
    // Makes batches of the quads gathered since the last flush.
    void Flush(const std::shared_ptr<Material>& material, const std::shared_ptr<Texture>& texture);
    // The vertices of `count` quads into the batch's mesh (its last one, a pooled or a new one).
    void BuildMesh(const UIQuad* quads, size_t count, Batch& batch);
    void EnsureCamera();
    void Submit();

    // What a copy of the canvas takes over.
    struct Settings {
        int sortingOrder = 0;
        bool drivesRoot = true;
        int screenWidth = 0;  // 0: the default size or the device's
        int screenHeight = 0;
        std::shared_ptr<RenderTexture> target;  // none: the screen
    };
    Settings settings_;
    float scaleFactor_ = 1.0f;
    uint64_t builtGeneration_ = 0;
    int builtWidth_ = 0;
    int builtHeight_ = 0;
    uint64_t serial_;
    // The record of its world that lists it while it is enabled.
    UiWorld* listedIn_ = nullptr;
    int64_t rebuilds_ = 0;
    LayoutPlan layoutPlan_;
    std::vector<DrawEntry> drawList_;
    std::vector<DrawStep> drawPlan_;
    TreeStamp drawPlanMade_;
    bool planHasMasks_ = false;
    std::vector<std::pair<bool, Rect>> clipStack_;
    std::vector<Batch> batches_;
    size_t builtBatches_ = 0;  // during a rebuild, those of the batches made so far
    std::vector<std::shared_ptr<Mesh>> meshPool_;
    // The quads of this build and of the last, one batch after another, and where each
    // batch's are: a batch made of the same quads again, at the same vertex scale, keeps its
    // mesh without reading it.
    struct BatchSource {
        size_t first = 0;
        size_t count = 0;
    };
    std::vector<UIQuad> builtQuads_;
    size_t flushedQuads_ = 0;  // those made into batches so far
    float builtScale_ = 0.0f;  // the vertex scale of this build
    std::vector<UIQuad> previousQuads_;
    std::vector<BatchSource> builtSources_;
    std::vector<BatchSource> previousSources_;
    // Vertex data of the batch being made (kept for their room).
    std::vector<Vector3> positions_;
    std::vector<Vector2> uvs_;
    std::vector<Color> colors_;
    std::vector<uint16_t> indices_;
    std::vector<UIQuad> scratch_;
    // What the quads gathered since the last flush are drawn with, held by their graphic.
    const std::shared_ptr<Material>* pendingMaterial_ = nullptr;
    const std::shared_ptr<Texture>* pendingTexture_ = nullptr;
    std::shared_ptr<Material> defaultMaterial_;
    std::unique_ptr<Camera> camera_;
    const void* cameraDevice_ = nullptr;
    Camera* worldCamera_ = nullptr;
    int worldLayer_ = kUiLayer;
    float vertexScale_ = 1.0f;    // canvas units -> units of the camera's world
    float pixelsPerUnit_ = 1.0f;  // canvas units -> pixels of what is drawn into
};

}  // namespace Taleweave::Platform::UI
