#pragma once
// TextLabel: the scene's text drawing component. It sets one text (lines split at '\n') in a
// font at a font size and draws it, in its colour, as one sprite on its object, placed so
// that its anchor point (a corner, an edge middle or the centre of the text's box) lies at the
// object's origin. The em square is font size x kUnitsPerFontSize local units high; the
// glyphs are rasterised at the font size in pixels. Without a font (none found) it draws
// nothing and its box is empty.
//
// Add it with TextLabel::AddTo, which also binds its renderer to the object's transform.

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/render/vector_math.h"
#include "platform/text/text_layout.h"

namespace Taleweave::Platform {
class Font;
class Material;
class SpriteRenderer;
class Texture2D;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {

class SceneTransform;

class TextLabel final : public Platform::Component {
public:
    enum class Anchor {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };

    static constexpr float kUnitsPerFontSize = 0.1f;
    static constexpr int kDefaultFontSize = 13;

    TextLabel();
    ~TextLabel() override;

    // A label on `object` (which has a SceneTransform), drawn through a RenderBinding.
    static TextLabel& AddTo(SceneTransform& object);

    const std::string& Text() const { return look_.text; }
    void SetText(std::string text);
    int FontSize() const { return look_.fontSize; }
    // Below 1 counts as 1.
    void SetFontSize(int size);
    Platform::Color GetColor() const { return look_.color; }
    void SetColor(Platform::Color color);
    Anchor GetAnchor() const { return look_.anchor; }
    void SetAnchor(Anchor anchor);
    // The font of the text: the font library's default (none: draw nothing).
    const std::shared_ptr<Platform::Font>& GetFont() const { return look_.font; }

    // The text's box in local units, the anchor point at the origin (zero for empty text).
    Platform::Bounds LocalBounds() const { return localBounds_; }
    // That box carried into the world by the object's transform.
    Platform::Bounds WorldBounds() const;
    const std::shared_ptr<Platform::SpriteRenderer>& Renderer() const { return renderer_; }
    // The picture the text was last drawn into (none without a render device, a font or text).
    const std::shared_ptr<Platform::Texture2D>& Texture() const { return texture_; }

protected:
    std::unique_ptr<Platform::Component> Clone() const override;

private:
    void Rebuild();

    // What is drawn, and how: what a copy takes over.
    struct Look {
        std::string text;
        int fontSize = kDefaultFontSize;
        Platform::Color color = Platform::Color::White();
        Anchor anchor = Anchor::UpperLeft;
        std::shared_ptr<Platform::Font> font;
    };
    Look look_;
    std::shared_ptr<Platform::SpriteRenderer> renderer_;
    std::shared_ptr<Platform::Material> material_;
    std::shared_ptr<Platform::Texture2D> texture_;
    Platform::Bounds localBounds_;
};

}  // namespace Taleweave::Player
