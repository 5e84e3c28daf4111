#pragma once
// Graphics: what a canvas draws, in tree order (a child over its parent, a later sibling over
// an earlier one). Each is a component on an object with a RectTransform and gives the canvas
// axis-aligned quads in canvas units.
//   Graphic   base: colour, material (none: the canvas's sprite material), raycast target
//   Image     a sprite (none: plain white) in the colour, optionally keeping the sprite's aspect
//   RawImage  a texture with a UV rectangle
//   Text      text laid out in its rectangle (text_generator.h), drawn from a picture of its own
//             at the screen's pixel density, made again only when the text, its settings,
//             its size or that density change
//   RectMask  clips the graphics below it, and their hit tests, to its rectangle
// Helpers make full-texture sprites and give the device's plain white and black textures.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_generator.h"

namespace Taleweave::Platform::UI {

// One quad: a rectangle in canvas units, its texture coordinates and colour.
struct UIQuad {
    Rect rect;
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
    Color color = Color::White();
    friend bool operator==(const UIQuad&, const UIQuad&) = default;
};

class Graphic : public Component {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color color);
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }
    const std::shared_ptr<Material>& GetMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> material);

    RectTransform& Rect() const;
    // The texture its quads sample; none (empty): the plain white texture.
    virtual const std::shared_ptr<Texture>& MainTexture() const { return NoTexture(); }
    static const std::shared_ptr<Texture>& NoTexture();
    // Appends its quads (canvas units); `pixelsPerUnit` is how many screen pixels one unit of
    // its own rectangle covers, so that pictures made for it can be sharp.
    virtual void PopulateQuads(std::vector<UIQuad>& out, float pixelsPerUnit) = 0;
    // Whether a canvas point hits it (its rectangle by default).
    virtual bool Raycast(Vector2 canvasPoint) const;

protected:
    Graphic() = default;
    void OnEnable() override { MarkUiStructureChanged(GetWorld()); }
    void OnDisable() override { MarkUiStructureChanged(GetWorld()); }
    void Changed() const { MarkUiChanged(GetWorld()); }
    // Called after the colour changed.
    virtual void OnColorChanged() {}

private:
    Color color_ = Color::White();
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;
    // Its object's RectTransform, found on first use and kept while no component was taken
    // off the object; a copy finds its own.
    struct RectCache {
        RectTransform* rect = nullptr;
        uint64_t version = 0;
        uint64_t tree = ~uint64_t{0};
        RectCache() = default;
        RectCache(const RectCache&) {}
        RectCache& operator=(const RectCache&) { return *this; }
    };
    mutable RectCache rect_;
};

class Image final : public Cloneable<Image, Graphic>, public ILayoutElement {
public:
    const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool preserve);

    const std::shared_ptr<Texture>& MainTexture() const override;
    void PopulateQuads(std::vector<UIQuad>& out, float pixelsPerUnit) override;
    // The sprite's size in pixels (0 without a sprite).
    float PreferredWidth() const override;
    float PreferredHeight() const override;
    Answer LayoutAnswer(int axis) const override { return AnswerOf(*this, axis); }

private:
    std::shared_ptr<Sprite> sprite_;
    bool preserveAspect_ = false;
};

class RawImage final : public Cloneable<RawImage, Graphic> {
public:
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture);
    void SetUvRect(Platform::Rect uv);

    const std::shared_ptr<Texture>& MainTexture() const override { return texture_; }
    void PopulateQuads(std::vector<UIQuad>& out, float pixelsPerUnit) override;

private:
    std::shared_ptr<Texture> texture_;
    Platform::Rect uv_{0.0f, 0.0f, 1.0f, 1.0f};
};

// A text starts with the font of its world (UiWorld::DefaultFont) when it is added to an
// object; a copy keeps its original's.
class Text final : public Cloneable<Text, Graphic>, public ILayoutElement {
public:
    // The text as UTF-8, and as UTF-16 (what positions and lengths count).
    const std::string& GetText() const { return text_; }
    const std::u16string& GetText16() const { return text16_; }
    void SetText(std::string_view text);
    void SetText16(std::u16string text);

    const std::shared_ptr<const IFontMetric>& GetFont() const { return settings_.font; }
    void SetFont(std::shared_ptr<const IFontMetric> font);
    int FontSize() const { return settings_.fontSize; }
    void SetFontSize(int size);
    unsigned FontStyle() const { return settings_.fontStyle; }
    void SetFontStyle(unsigned style);
    void SetAlignment(TextAnchor alignment);
    void SetSupportRichText(bool rich);
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    void SetVerticalOverflow(VerticalWrapMode mode);
    bool ResizeTextForBestFit() const { return settings_.resizeTextForBestFit; }
    void SetResizeTextForBestFit(bool bestFit);
    int ResizeTextMaxSize() const { return settings_.resizeTextMaxSize; }
    void SetResizeTextMinSize(int size);
    void SetResizeTextMaxSize(int size);

    // Settings for laying this text out in a box of `extents`.
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
    // A generator populated for the current rectangle (laid out again when anything changed).
    const TextGenerator& CachedTextGenerator();

    // Width without wrapping; height wrapped at the current width.
    float PreferredWidth() const override;
    float PreferredHeight() const override;
    Answer LayoutAnswer(int axis) const override { return AnswerOf(*this, axis); }

    const std::shared_ptr<Texture>& MainTexture() const override { return texture_; }
    void PopulateQuads(std::vector<UIQuad>& out, float pixelsPerUnit) override;

protected:
    void OnAttached() override;
    void OnColorChanged() override { ++layoutVersion_; }

private:
    void Dirty();

    // Caches: the picture for the current layout and the preferred sizes, first (a layout
    // and a build of an unchanged text read only these), then the layout for a box size.
    uint64_t layoutVersion_ = 0;  // raised by every change of text or settings
    uint64_t pictureVersion_ = ~uint64_t{0};
    Vector2 pictureExtents_{-1.0f, -1.0f};
    float pictureScale_ = 0.0f;
    Vector2 pictureSize_;               // its pixels
    std::shared_ptr<Texture> texture_;  // its picture (a Texture2D)
    mutable uint64_t preferredWidthVersion_ = ~uint64_t{0};
    mutable float preferredWidth_ = 0.0f;
    mutable float preferredHeightFor_ = -1.0f;  // the width it was measured at
    mutable uint64_t preferredHeightVersion_ = ~uint64_t{0};
    mutable float preferredHeight_ = 0.0f;
    uint64_t generatedVersion_ = ~uint64_t{0};
    Vector2 generatedExtents_{-1.0f, -1.0f};
    TextGenerator generator_;
    mutable TextGenerator measure_;

    std::string text_;
    std::u16string text16_;
    // Everything but the colour (the graphic's) and the extents (the rectangle's).
    TextGenerationSettings settings_;
};

class RectMask final : public Cloneable<RectMask> {
protected:
    void OnEnable() override { MarkUiStructureChanged(GetWorld()); }
    void OnDisable() override { MarkUiStructureChanged(GetWorld()); }
};

// A sprite of the whole texture, pivot at its centre, one pixel per unit.
std::shared_ptr<Sprite> CreateSprite(std::shared_ptr<Texture> texture);
// The render device's plain textures (none without a device).
std::shared_ptr<Texture2D> WhiteTexture();
std::shared_ptr<Texture2D> BlackTexture();

}  // namespace Taleweave::Platform::UI
