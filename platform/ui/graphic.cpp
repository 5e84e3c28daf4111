/*
 * Turns UI components into the quads a canvas draws. Setters store a value and mark the world's UI
 * as changed; PopulateQuads later reads the current rectangle, colour and texture. Image and
 * RawImage build their quad afresh on each call, while Text draws a picture of itself and keeps it
 * between calls. Text's caches share one counter, layoutVersion_: a change raises it, and a cache
 * whose stored version differs is filled again on its next read.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "platform/ui/ui_world.h"

namespace Taleweave::Platform::UI {

// ---- Graphic ----

void Graphic::SetColor(Color color) {
    if (color_ == color) return;
    color_ = color;
    // Runs before Changed(): Text overrides it to raise its layout version, because its colour is
    // part of its picture.
    OnColorChanged();
    Changed();
}

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    Changed();
}

// Two checks, the cheaper first. An unchanged tree version returns the cached pointer at once;
// otherwise the version of the object's component list and the destroyed flag decide whether the
// pointer still holds or is looked up again.
RectTransform& Graphic::Rect() const {
    const uint64_t tree = GetWorld().TreeVersion();
    if (rect_.rect != nullptr && rect_.tree == tree) return *rect_.rect;  // the same components
    const Object& object = GetObject();
    if (rect_.rect == nullptr || rect_.version != object.ComponentsVersion() || rect_.rect->IsDestroyed()) {
        rect_.rect = &RectTransform::Of(GetObject());
        rect_.version = object.ComponentsVersion();
    }
    // Stamped even when the old pointer was kept, so further calls at this tree version take the
    // short path.
    rect_.tree = tree;
    return *rect_.rect;
}

bool Graphic::Raycast(Vector2 canvasPoint) const { return RectContains(Rect().CanvasRect(), canvasPoint); }

// ---- Image ----

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    Changed();
}

void Image::SetPreserveAspect(bool preserve) {
    if (preserveAspect_ == preserve) return;
    preserveAspect_ = preserve;
    Changed();
}

const std::shared_ptr<Texture>& Graphic::NoTexture() {
    // MainTexture() hands out a reference, so the empty pointer needs an object that outlives the
    // call.
    static const std::shared_ptr<Texture> kNone;
    return kNone;
}

const std::shared_ptr<Texture>& Image::MainTexture() const { return sprite_ ? sprite_->GetTexture() : NoTexture(); }

float Image::PreferredWidth() const { return sprite_ ? sprite_->TextureRect().width : 0.0f; }
float Image::PreferredHeight() const { return sprite_ ? sprite_->TextureRect().height : 0.0f; }

void Image::PopulateQuads(std::vector<UIQuad>& out, float /*pixelsPerUnit*/) {
    UIQuad q;
    q.rect = Rect().CanvasRect();
    q.color = GetColor();
    if (sprite_ && sprite_->GetTexture()) {
        const Platform::Rect tr = sprite_->TextureRect();
        const auto w = static_cast<float>(sprite_->GetTexture()->Width());
        const auto h = static_cast<float>(sprite_->GetTexture()->Height());
        // Pixels to fractions of the texture: a 64x32 region at (64, 0) of a 256x128 texture gives
        // {0.25, 0, 0.25, 0.25}.
        q.uv = {tr.x / w, tr.y / h, tr.width / w, tr.height / h};
        // Shrinks the quad on one axis and leaves the UVs alone, so the whole sprite stays
        // visible. The size checks also keep zero out of the two divisions below.
        if (preserveAspect_ && tr.width > 0.0f && tr.height > 0.0f && q.rect.width > 0.0f && q.rect.height > 0.0f) {
            const float spriteAspect = tr.width / tr.height;
            const float rectAspect = q.rect.width / q.rect.height;
            const Vector2 pivot = Rect().Pivot();
            if (spriteAspect > rectAspect) {
                const float newHeight = q.rect.width / spriteAspect;
                // The pivot shares out the freed space: a 200x100 sprite in a 100x100 rectangle
                // becomes 50 high, and with pivot.y 0.5 it moves up by 25.
                q.rect.y += (q.rect.height - newHeight) * pivot.y;
                q.rect.height = newHeight;
            } else {
                const float newWidth = q.rect.height * spriteAspect;
                q.rect.x += (q.rect.width - newWidth) * pivot.x;
                q.rect.width = newWidth;
            }
        }
    }
    out.push_back(q);
}

// ---- RawImage ----

void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
    texture_ = std::move(texture);
    Changed();
}

void RawImage::SetUvRect(Platform::Rect uv) {
    uv_ = uv;
    Changed();
}

void RawImage::PopulateQuads(std::vector<UIQuad>& out, float /*pixelsPerUnit*/) {
    UIQuad q;
    q.rect = Rect().CanvasRect();
    q.uv = uv_;
    q.color = GetColor();
    out.push_back(q);
}

// ---- Text ----

void Text::OnAttached() { settings_.font = UiWorld::Of(GetWorld()).DefaultFont(); }

// The caches start at the largest uint64_t while layoutVersion_ starts at 0, so a first read
// misses even if nothing was set before.
void Text::Dirty() {
    ++layoutVersion_;
    Changed();
}

void Text::SetText(std::string_view text) {
    if (text_ == text) return;
    text_ = std::string(text);
    // Both encodings change together: layout reads text16_, GetText() returns text_.
    text16_ = ToUtf16(text_);
    Dirty();
}

void Text::SetText16(std::u16string text) {
    // An equal text keeps its layout and picture; an input field relies on this when it refreshes
    // its label without a change.
    if (text16_ == text) return;
    text16_ = std::move(text);
    text_ = ToUtf8(text16_);
    Dirty();
}

#define TW_TEXT_SETTER(Name, field, Type) \
    void Text::Name(Type value) {         \
        if (field == value) return;       \
        field = value;                    \
        Dirty();                          \
    }
TW_TEXT_SETTER(SetFontStyle, settings_.fontStyle, unsigned)
TW_TEXT_SETTER(SetAlignment, settings_.alignment, TextAnchor)
TW_TEXT_SETTER(SetSupportRichText, settings_.richText, bool)
TW_TEXT_SETTER(SetHorizontalOverflow, settings_.horizontalOverflow, HorizontalWrapMode)
TW_TEXT_SETTER(SetVerticalOverflow, settings_.verticalOverflow, VerticalWrapMode)
TW_TEXT_SETTER(SetResizeTextForBestFit, settings_.resizeTextForBestFit, bool)
TW_TEXT_SETTER(SetResizeTextMinSize, settings_.resizeTextMinSize, int)
TW_TEXT_SETTER(SetResizeTextMaxSize, settings_.resizeTextMaxSize, int)
#undef TW_TEXT_SETTER

void Text::SetFont(std::shared_ptr<const IFontMetric> font) {
    if (settings_.font == font) return;
    settings_.font = std::move(font);
    Dirty();
}

void Text::SetFontSize(int size) {
    // Clamped before the comparison, so an out-of-range size that ends at the current one causes
    // no new layout.
    size = Font::ClampPixelSize(size);
    if (settings_.fontSize == size) return;
    settings_.fontSize = size;
    Dirty();
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
    TextGenerationSettings s = settings_;
    // Colour and extents are not kept in settings_; they are filled in here for one layout.
    s.color = GetColor();
    s.generationExtents = extents;
    return s;
}

const TextGenerator& Text::CachedTextGenerator() {
    const Platform::Rect r = Rect().GetRect();
    const Vector2 extents{r.width, r.height};
    // The extents are compared as well, since the rectangle can change size without Dirty() being
    // called.
    if (generatedVersion_ != layoutVersion_ || !(generatedExtents_ == extents)) {
        generator_.Populate(text16_, GetGenerationSettings(extents));
        generatedVersion_ = layoutVersion_;
        generatedExtents_ = extents;
    }
    return generator_;
}

float Text::PreferredWidth() const {
    if (preferredWidthVersion_ != layoutVersion_) {
        // Uses measure_ rather than generator_, so asking for a preferred size leaves the cached
        // layout as it was.
        preferredWidth_ = measure_.GetPreferredWidth(text16_, GetGenerationSettings({0.0f, 0.0f}));
        preferredWidthVersion_ = layoutVersion_;
    }
    return preferredWidth_;
}

float Text::PreferredHeight() const {
    const float width = Rect().GetRect().width;
    // Wrapping makes the height depend on the width, so the width is part of the key: a resize
    // from 200 to 100 units measures again.
    if (preferredHeightVersion_ != layoutVersion_ || preferredHeightFor_ != width) {
        preferredHeight_ = measure_.GetPreferredHeight(text16_, GetGenerationSettings({width, 0.0f}));
        preferredHeightVersion_ = layoutVersion_;
        preferredHeightFor_ = width;
    }
    return preferredHeight_;
}

void Text::PopulateQuads(std::vector<UIQuad>& out, float pixelsPerUnit) {
    const Platform::Rect local = Rect().GetRect();
    const Platform::Rect canvasRect = Rect().CanvasRect();
    const Vector2 extents{local.width, local.height};
    // A density that is zero, negative or not finite falls back to one pixel per unit, as it is a
    // divisor further down.
    const float scale = std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0f;
    // The colour lives in the picture (runs may have their own), so a new colour redraws it.
    if (pictureVersion_ != layoutVersion_ || !(pictureExtents_ == extents) || pictureScale_ != scale) {
        // The key is stored before the picture is made, so a text without visible characters is
        // not laid out again on each call.
        pictureVersion_ = layoutVersion_;
        pictureExtents_ = extents;
        pictureScale_ = scale;
        texture_.reset();
        // Laid out again in screen pixels: sizes and the box scaled, so glyphs are not stretched,
        // and never showing less than the layout in units, which every other reader goes by.
        TextGenerator pixels;
        pixels.PopulateScaled(text16_, GetGenerationSettings(extents), scale, CachedTextGenerator());
        // Rounded up so that the last partial pixel has room: 33.3 units at scale 1.5 are 49.95
        // pixels and give a picture 50 wide.
        const int w = static_cast<int>(std::ceil(extents.x * scale));
        const int h = static_cast<int>(std::ceil(extents.y * scale));
        if (settings_.font && RenderDevice::Current() != nullptr && pixels.CharacterCountVisible() > 0) {
            PixelImage picture = pixels.Render(*settings_.font, w, h);
            if (!picture.Empty()) {
                Texture2D::Created made = Texture2D::FromImage(picture);
                texture_ = made.texture;
                if (texture_) {
                    // Sampling at the border must not bring in pixels from the opposite edge.
                    texture_->SetWrapMode(TextureWrapMode::Clamp);
                    pictureSize_ = {static_cast<float>(texture_->Width()), static_cast<float>(texture_->Height())};
                }
            }
        }
    }
    if (!texture_) return;
    UIQuad q;
    // The picture is whole pixels: its quad may reach a fraction of a pixel past the rectangle.
    const float unitsPerPixel =
        canvasRect.width > 0.0f && extents.x > 0.0f ? canvasRect.width / (extents.x * scale) : 1.0f / scale;
    // From picture pixels to canvas units. A text 100 units wide, shown 200 wide on the canvas at
    // scale 3, has a 300-pixel picture; 200 / 300 per pixel brings it back to 200. The height uses
    // the same ratio.
    const float width = pictureSize_.x * unitsPerPixel;
    const float height = pictureSize_.y * unitsPerPixel;
    // Lined up with the left and top edges of the rectangle, so what rounding up added sticks out
    // on the right and at the bottom.
    q.rect = {canvasRect.x, canvasRect.y + canvasRect.height - height, width, height};
    // White, because the colours are already in the picture and a tint here would apply them
    // twice.
    q.color = Color::White();
    out.push_back(q);
}

// ---- helpers ----

std::shared_ptr<Sprite> CreateSprite(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    // Measured first: the next statement moves the pointer away.
    const Platform::Rect full{0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    return Sprite::Create(std::move(texture), full, {0.5f, 0.5f}, 1.0f);
}

std::shared_ptr<Texture2D> WhiteTexture() {
    RenderDevice* device = RenderDevice::Current();
    return device != nullptr ? device->WhiteTexture() : nullptr;
}

std::shared_ptr<Texture2D> BlackTexture() {
    RenderDevice* device = RenderDevice::Current();
    return device != nullptr ? device->BlackTexture() : nullptr;
}

}  // namespace Taleweave::Platform::UI
