#pragma once
// TextLayout: UTF-8 text shaped with one font at one pixel size and set in lines (split at
// '\n'), in a box whose width is that of the widest line and whose height is one line height
// per line; the first baseline lies the ascender below the top. RenderTextImage draws a layout
// as white pixels whose alpha is the glyph coverage, for a renderer to tint.
// Coordinates are pixels from the box's top-left corner, y downwards.

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/host/pixel_image.h"  // header only
#include "platform/text/font.h"

namespace Taleweave::Platform {

// Longer text is cut (at a character boundary) before shaping.
inline constexpr std::size_t kMaxLayoutTextBytes = 64u * 1024u;
// A layout whose picture would be wider or higher than this draws as an empty picture.
inline constexpr int kMaxTextImageSide = 4096;

enum class TextLineAlignment { Left, Center, Right };

struct TextLine {
    std::vector<ShapedGlyph> glyphs;
    float width = 0.0f;     // the sum of the advances
    float x = 0.0f;         // start of the line in the box (by the alignment)
    float baseline = 0.0f;  // from the top of the box
};

struct TextLayout {
    int pixelSize = 0;
    FontMetrics metrics;
    std::vector<TextLine> lines;  // at least one, also for empty text
    float width = 0.0f;
    float height = 0.0f;

    static TextLayout Make(const Font& font, std::string_view utf8, int pixelSize,
                           TextLineAlignment alignment = TextLineAlignment::Left);
};

struct TextImage {
    PixelImage image;  // empty when there is nothing to draw or it would be too large
    // Where the box's top-left corner lies in the picture (ink may reach past the box).
    int boxX = 0;
    int boxY = 0;
};

TextImage RenderTextImage(const Font& font, const TextLayout& layout);

}  // namespace Taleweave::Platform
