#pragma once
// Text layout for the UI: rich-text parsing, line breaking, alignment, best fit, preferred
// sizes, per-character information and the picture of a laid-out text.
//
// Positions and lengths count UTF-16 units, as the UI's texts do (a character outside the
// basic plane is two units and one character). Rich text knows <b>, <i>, <size=N> and
// <color=#RRGGBB> / <color=#RRGGBBAA> with their closing tags; any other tag, and a closing
// tag without its opening one, is shown literally.
//
// Lines break at a line feed, after a space (U+0020) or tab, before and after a wide (CJK)
// character, and inside a word only when the word alone is wider than the line. A no-break
// space (U+00A0) never breaks. Spaces at the end of a line hang: they take no width there.
//
// Coordinates of the results are pixels from the top-left corner of the generation extents,
// y downwards.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/pixel_image.h"
#include "platform/render/vector_math.h"
#include "platform/ui/font_chain.h"

namespace Taleweave::Platform::UI {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextGenerationSettings {
    std::shared_ptr<const IFontMetric> font;  // none: nothing is laid out
    int fontSize = 14;
    unsigned fontStyle = KStyleNormal;
    Color color = Color::White();
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    Vector2 generationExtents;  // width and height of the box
    // Every size (the font size, size tags, best-fit bounds) is multiplied by this and rounded
    // down to a whole pixel: the same text laid out in device pixels rather than canvas units.
    float sizeScale = 1.0f;
};

// One character of the visible text (tags removed).
struct UICharInfo {
    Vector2 cursorPos;    // pen position at the top of its line
    float charWidth = 0;  // advance
    int sourceIndex = 0;  // UTF-16 index in the text given, tags counted
    char32_t character = 0;
};

struct UILineInfo {
    int startCharIdx = 0;  // index into characters
    float height = 0;
    float topY = 0;
    float width = 0;  // without hanging spaces
};

// A character placed for drawing, with its own size, style and colour.
struct PlacedGlyph {
    char32_t character = 0;
    int size = 0;
    unsigned style = KStyleNormal;
    Color color;
    float x = 0;         // pen position
    float baseline = 0;  // from the top of the extents
};

// One character of parsed rich text.
struct StyledChar {
    char32_t character = 0;
    int sourceIndex = 0;  // UTF-16 index in the source
    int size = 0;
    unsigned style = KStyleNormal;
    Color color;
};

// Parses rich text (or, with `rich` false, takes every character literally); the sizes of
// size tags are multiplied by `tagScale` (and rounded down).
std::vector<StyledChar> ParseRichText(std::u16string_view text, bool rich, int baseSize, unsigned baseStyle,
                                      Color baseColor, float tagScale = 1.0f);
// The visible text of rich text, tags removed.
std::u16string StripRichTextTags(std::u16string_view text);

class TextGenerator {
public:
    // Lays out `text`; false when there is no font.
    bool Populate(std::u16string_view text, const TextGenerationSettings& settings);
    // Lays out `text` as `settings` would, in a box `scale` times as large with every size
    // scaled: the text drawn at `scale` pixels a unit. Whole-pixel sizes do not grow in step
    // with the box, so where this layout shows less than `units` (the same text laid out in
    // units) does, fewer characters or lines past the box, it is laid out a pixel smaller at a
    // time until it shows as much.
    bool PopulateScaled(std::u16string_view text, const TextGenerationSettings& settings, float scale,
                        const TextGenerator& units);

    // Width of the text with no wrapping, and height with wrapping at the extents' width.
    float GetPreferredWidth(std::u16string_view text, const TextGenerationSettings& settings);
    float GetPreferredHeight(std::u16string_view text, const TextGenerationSettings& settings);

    int FontSizeUsedForBestFit() const { return fontSizeUsed_; }
    const std::vector<UICharInfo>& Characters() const { return characters_; }
    const std::vector<UILineInfo>& Lines() const { return lines_; }
    int CharacterCountVisible() const { return static_cast<int>(glyphs_.size()); }
    // Width of the widest line and height of all lines (before truncation).
    Vector2 TextSize() const { return textSize_; }
    // True when every line fitted the extents (nothing was truncated or overflowed, and no
    // word had to be cut because it was wider than a line).
    bool Fitted() const { return fitted_; }

    // The laid-out text as a width x height picture: each glyph's coverage as alpha, in the
    // colour of its run; blank elsewhere. Empty for a size below 1 or beyond 4096.
    PixelImage Render(const IFontMetric& font, int width, int height) const;

private:
    void Layout(const std::vector<StyledChar>& chars, const TextGenerationSettings& s, bool wrap, float width);

    int fontSizeUsed_ = 0;
    std::vector<UICharInfo> characters_;
    std::vector<UILineInfo> lines_;
    std::vector<PlacedGlyph> glyphs_;
    Vector2 textSize_;
    bool fitted_ = true;
    const IFontMetric* font_ = nullptr;
};

// UTF-8 <-> UTF-16; invalid sequences become U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
// Whether ToUtf16 takes the text as it is (no U+FFFD put in for ill-formed bytes), so that
// converting back gives the same bytes.
bool IsWellFormedUtf8(std::string_view utf8);

}  // namespace Taleweave::Platform::UI
