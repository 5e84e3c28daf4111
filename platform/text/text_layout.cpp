/*
 * Turns text into positioned lines of glyphs, and such a layout into a picture. Make cuts the text
 * to the byte limit, shapes it line by line, and then, once the widest line is known, places the
 * lines in the box. RenderTextImage first places all glyph bitmaps to find how far the ink
 * reaches, and only then allocates and fills the pixels. It must be given the font the layout was
 * made with, because the layout stores glyph numbers and a size but no font.
 */
#include "platform/text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Taleweave::Platform {

namespace {

// `text` cut to at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view CutText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // Looks at the first byte that would be dropped; while that is a continuation byte (10xxxxxx),
    // the cut would split a character and moves back. With C3 A9 across the limit, A9 steps back
    // once and C3 stops, so both bytes go. The index is valid because the text is longer than the
    // limit.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
    return text.substr(0, end);
}

}  // namespace

TextLayout TextLayout::Make(const Font& font, std::string_view utf8, int pixelSize, TextLineAlignment alignment) {
    TextLayout layout;
    layout.pixelSize = Font::ClampPixelSize(pixelSize);
    layout.metrics = font.Metrics(layout.pixelSize);
    const std::string_view text = CutText(utf8, kMaxLayoutTextBytes);

    std::size_t start = 0;
    // Runs once more after the last '\n', so "a\n" gives two lines, the second empty, and empty
    // text gives one.
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        TextLine shaped;
        shaped.glyphs = font.Shape(line, layout.pixelSize);
        // Shape sees just this line and counts from its start; adding the line's offset makes
        // clusters point into the whole text.
        for (ShapedGlyph& g : shaped.glyphs) g.cluster += static_cast<std::uint32_t>(start);
        for (const ShapedGlyph& g : shaped.glyphs) shaped.width += g.advance;
        layout.lines.push_back(std::move(shaped));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }

    // Centre and right alignment need the widest line, so positions wait for a second pass.
    for (const TextLine& line : layout.lines) layout.width = std::max(layout.width, line.width);
    const float lineHeight = layout.metrics.lineHeight;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& line = layout.lines[i];
        line.baseline = layout.metrics.ascender + lineHeight * static_cast<float>(i);
        switch (alignment) {
            case TextLineAlignment::Left: line.x = 0.0f; break;
            case TextLineAlignment::Center: line.x = (layout.width - line.width) * 0.5f; break;
            case TextLineAlignment::Right: line.x = layout.width - line.width; break;
        }
    }
    // One line is ascender to descender high; every further line adds a line height.
    layout.height =
        (layout.metrics.ascender - layout.metrics.descender) + lineHeight * static_cast<float>(layout.lines.size() - 1);
    return layout;
}

TextImage RenderTextImage(const Font& font, const TextLayout& layout) {
    TextImage out;
    struct Placed {
        const GlyphBitmap* bitmap;
        int x;  // top-left corner in box pixels
        int y;
    };
    // Each distinct glyph is rendered once. The placed entries point into this map, which is sound
    // because std::map never moves its elements on insertion; a vector here would leave dangling
    // pointers.
    std::map<std::uint32_t, GlyphBitmap> bitmaps;
    std::vector<Placed> placed;
    // The box, widened by any ink outside it.
    int minX = 0;
    int minY = 0;
    int maxX = static_cast<int>(std::ceil(layout.width));
    int maxY = static_cast<int>(std::ceil(layout.height));
    for (const TextLine& line : layout.lines) {
        for (const ShapedGlyph& g : line.glyphs) {
            auto found = bitmaps.find(g.glyph);
            if (found == bitmaps.end()) found = bitmaps.emplace(g.glyph, font.Render(g.glyph, layout.pixelSize)).first;
            const GlyphBitmap& bitmap = found->second;
            // Glyphs without ink, such as a space, need no drawing; their advance is already in
            // the positions of the glyphs after them.
            if (bitmap.coverage.empty()) continue;
            const int x = static_cast<int>(std::lround(line.x + g.x)) + bitmap.left;
            // The bitmap's top counts upwards from the baseline while y runs downwards, so it is
            // subtracted.
            const int y = static_cast<int>(std::lround(line.baseline - g.y)) - bitmap.top;
            placed.push_back({&bitmap, x, y});
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x + bitmap.width);
            maxY = std::max(maxY, y + bitmap.height);
        }
    }
    const long long width = static_cast<long long>(maxX) - minX;
    const long long height = static_cast<long long>(maxY) - minY;
    // Ink starting 2 pixels left of the box gives minX -2 and boxX 2. Both offsets are set before
    // the size check, so a refused picture carries them too.
    out.boxX = -minX;
    out.boxY = -minY;
    if (width <= 0 || height <= 0 || width > kMaxTextImageSide || height > kMaxTextImageSide) return out;

    out.image.width = static_cast<int>(width);
    out.image.height = static_cast<int>(height);
    out.image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    // Colour is white even where alpha stays 0, so smooth scaling mixes in no dark fringe.
    for (std::size_t i = 0; i < out.image.rgba.size(); i += 4) {
        out.image.rgba[i] = 255;
        out.image.rgba[i + 1] = 255;
        out.image.rgba[i + 2] = 255;
    }
    for (const Placed& p : placed) {
        for (int row = 0; row < p.bitmap->height; ++row) {
            const int y = p.y + row - minY;
            for (int column = 0; column < p.bitmap->width; ++column) {
                const int x = p.x + column - minX;
                const std::uint8_t c =
                    p.bitmap->coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(p.bitmap->width) +
                                       static_cast<std::size_t>(column)];
                std::uint8_t& alpha = out.image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                                      static_cast<std::size_t>(x)) *
                                                         4 +
                                                     3];
                // Where glyph boxes overlap, the stronger coverage wins: overwriting would let a
                // blank corner erase its neighbour, and adding could overflow the byte.
                alpha = std::max(alpha, c);
            }
        }
    }
    return out;
}

}  // namespace Taleweave::Platform
