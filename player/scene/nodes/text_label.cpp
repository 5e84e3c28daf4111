/*
 * Turns a string into one textured sprite whose pivot is the chosen anchor. Setters that change
 * the shape of the text go through Rebuild, which lays it out, works out the local box, rasterises
 * the glyphs and hands a new sprite to the renderer. Colour bypasses that path and is set on the
 * renderer alone. The renderer is made once in the constructor and shared with the object's
 * RenderBinding, so rebuilding swaps its sprite and never the renderer.
 */
#include "player/scene/nodes/text_label.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/render_device.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/text/font.h"
#include "platform/text/font_library.h"
#include "player/scene/render_binding.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player {

namespace {

// The anchor as fractions of the box, x from the left and y from the top.
Platform::Vector2 AnchorFraction(TextLabel::Anchor anchor) {
    switch (anchor) {
        case TextLabel::Anchor::UpperLeft: return {0.0f, 0.0f};
        case TextLabel::Anchor::UpperCenter: return {0.5f, 0.0f};
        case TextLabel::Anchor::UpperRight: return {1.0f, 0.0f};
        case TextLabel::Anchor::MiddleLeft: return {0.0f, 0.5f};
        case TextLabel::Anchor::MiddleCenter: return {0.5f, 0.5f};
        case TextLabel::Anchor::MiddleRight: return {1.0f, 0.5f};
        case TextLabel::Anchor::LowerLeft: return {0.0f, 1.0f};
        case TextLabel::Anchor::LowerCenter: return {0.5f, 1.0f};
        case TextLabel::Anchor::LowerRight: return {1.0f, 1.0f};
    }
    return {0.0f, 0.0f};
}

}  // namespace

TextLabel::TextLabel() : renderer_(std::make_shared<Platform::SpriteRenderer>()) {
    look_.font = Platform::FontLibrary::Default(&Platform::ProcessLog());
    // If the shader is not found the material stays null, and the renderer is given none.
    if (auto shader = Platform::Shader::Find("Taleweave/Sprite"))
        material_ = std::make_shared<Platform::Material>(shader);
    renderer_->SetSharedMaterial(material_);
    renderer_->SetColor(look_.color);
}

TextLabel::~TextLabel() = default;

TextLabel& TextLabel::AddTo(SceneTransform& object) {
    TextLabel& label = object.GetObject().AddComponent<TextLabel>();
    // The binding takes the label's own renderer, so the label must be added first.
    object.GetObject().AddComponent<RenderBinding>(label.renderer_);
    return label;
}

std::unique_ptr<Platform::Component> TextLabel::Clone() const {
    // A copy draws the same text with a renderer and a picture of its own.
    auto copy = std::make_unique<TextLabel>();
    copy->look_ = look_;
    // Rebuild does not touch the colour, so the copy's renderer has to be given it here.
    copy->renderer_->SetColor(look_.color);
    copy->Rebuild();
    return copy;
}

void TextLabel::SetText(std::string text) {
    // An unchanged text returns early and saves a new layout and texture.
    if (text == look_.text) return;
    look_.text = std::move(text);
    Rebuild();
}

void TextLabel::SetFontSize(int size) {
    size = std::max(size, 1);
    if (size == look_.fontSize) return;
    look_.fontSize = size;
    Rebuild();
}

void TextLabel::SetColor(Platform::Color color) {
    look_.color = color;
    renderer_->SetColor(color);
}

void TextLabel::SetAnchor(Anchor anchor) {
    if (anchor == look_.anchor) return;
    look_.anchor = anchor;
    Rebuild();
}

Platform::Bounds TextLabel::WorldBounds() const {
    const auto* transform = GetComponent<SceneTransform>();
    return transform != nullptr ? localBounds_.Transformed(transform->LocalToWorld()) : localBounds_;
}

void TextLabel::Rebuild() {
    // The old box, texture and sprite are cleared before anything else, so each early return below
    // leaves no stale picture behind.
    localBounds_ = Platform::Bounds{};
    if (texture_) {
        texture_->Destroy();
        texture_.reset();
    }
    renderer_->SetSprite(nullptr);
    if (!look_.font || look_.text.empty()) return;

    const int pixelSize = Platform::Font::ClampPixelSize(look_.fontSize);
    const Platform::TextLayout layout = Platform::TextLayout::Make(*look_.font, look_.text, pixelSize);
    // Pixels per local unit: the em square of pixelSize pixels is fontSize x kUnitsPerFontSize.
    const float ppu = static_cast<float>(pixelSize) / (static_cast<float>(look_.fontSize) * kUnitsPerFontSize);
    const Platform::Vector2 f = AnchorFraction(look_.anchor);
    const float anchorX = layout.width * f.x;
    const float anchorY = layout.height * f.y;  // from the top
    // Layout y runs down and local y up, hence the swapped signs. A 40 x 20 layout at 10 pixels a
    // unit spans (-2, -1) to (2, 1) for MiddleCenter, and (0, -2) to (4, 0) for UpperLeft.
    localBounds_ = Platform::Bounds::FromMinMax({-anchorX / ppu, (anchorY - layout.height) / ppu, 0.0f},
                                                {(layout.width - anchorX) / ppu, anchorY / ppu, 0.0f});

    // The box is already set at this point, so text can be measured without a render device.
    if (Platform::RenderDevice::Current() == nullptr) return;
    const Platform::TextImage picture = Platform::RenderTextImage(*look_.font, layout);
    if (picture.image.Empty()) return;
    Platform::Texture2D::Created created = Platform::Texture2D::FromImage(picture.image);
    if (!created.texture) return;
    texture_ = std::move(created.texture);
    texture_->SetWrapMode(Platform::TextureWrapMode::Clamp);
    const float w = static_cast<float>(picture.image.width);
    const float h = static_cast<float>(picture.image.height);
    // The text's box may start inside the picture, so its offset is added before dividing; y is
    // flipped because the pivot counts from the bottom. In a 50 x 25 picture with the box at (5,
    // 5), UpperLeft gives the pivot (0.1, 0.8).
    const Platform::Vector2 pivot{(static_cast<float>(picture.boxX) + anchorX) / w,
                                  1.0f - (static_cast<float>(picture.boxY) + anchorY) / h};
    renderer_->SetSprite(Platform::Sprite::Create(texture_, {0.0f, 0.0f, w, h}, pivot, ppu));
}

}  // namespace Taleweave::Player
