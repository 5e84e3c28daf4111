/*
 * Turns a string into placed glyphs and, on request, into an RGBA picture; it also converts
 * between UTF-8 and UTF-16. ParseRichText flattens the text and its tags into one styled entry per
 * character, and Layout breaks these into lines and fills characters_, lines_, glyphs_, textSize_
 * and fitted_. Populate picks the font size around those two steps, repeating them for a best fit,
 * and PopulateScaled repeats Populate at smaller sizes when the pixel layout shows less than the
 * unit layout. Every run replaces the previous result, the preferred-size queries included, so
 * Render draws whatever was laid out last.
 */
#include "platform/ui/text_generator.h"

#include <algorithm>
#include <cmath>

namespace Taleweave::Platform::UI {

namespace {

// Longest side, in pixels, that Render accepts; beyond it the picture stays empty.
constexpr int kMaxPicture = 4096;
// Texts longer than this (UTF-16 units) are cut before layout.
constexpr size_t kMaxTextUnits = 64 * 1024;

// Only these two let a line break after them and are left out of a line's width at its end. A
// no-break space is not listed, so it holds its neighbours together.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// A size in units at `scale` pixels a unit: rounded down (a hair of float error aside), so that
// a line is never taller or a glyph wider than the scaled box it was laid out for.
int Scaled(int size, float scale) {
    if (scale == 1.0f) return size;
    // 13 at scale 1.25 is 16.25 and gives 16. The added 0.001 keeps a product such as 20.9999 from
    // dropping to 20 when 21 was meant.
    return Font::ClampPixelSize(static_cast<int>(std::floor(static_cast<float>(size) * scale + 1e-3f)));
}

// The share of the free width that goes to the left of a line: 0 left, 0.5 centre, 1 right.
float AlignX(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter: return 0.5f;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight: return 1.0f;
        default: return 0.0f;
    }
}

// The share of the free height that goes above the text; the layout's y grows downwards.
float AlignY(TextAnchor a) {
    switch (a) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight: return 0.5f;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight: return 1.0f;
        default: return 0.0f;
    }
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

bool StartsWith(std::u16string_view text, size_t at, std::u16string_view part) {
    // substr shortens the piece at the end of the text, so a tag cut off there just compares
    // unequal. `at` must not lie past the end.
    return text.substr(at, part.size()) == part;
}

enum class TagKind { Bold, Italic, Size, Color };

// One recognised tag. `size` and `color` carry meaning only for an opening tag of that kind;
// `length` counts UTF-16 units, brackets included.
struct Tag {
    TagKind kind;
    bool closing = false;
    int size = 0;
    Color color;
    size_t length = 0;
};

// The tag that starts at `at` (a '<'), if it is one the UI knows.
bool ReadTag(std::u16string_view text, size_t at, Tag& tag) {
    const auto simple = [&](std::u16string_view s, TagKind kind, bool closing) {
        if (!StartsWith(text, at, s)) return false;
        tag = {kind, closing, 0, {}, s.size()};
        return true;
    };
    if (simple(u"<b>", TagKind::Bold, false) || simple(u"</b>", TagKind::Bold, true) ||
        simple(u"<i>", TagKind::Italic, false) || simple(u"</i>", TagKind::Italic, true) ||
        simple(u"</size>", TagKind::Size, true) || simple(u"</color>", TagKind::Color, true)) {
        return true;
    }
    if (StartsWith(text, at, u"<size=")) {
        size_t i = at + 6;
        long value = 0;
        size_t digits = 0;
        // Six digits at most keep the value within an int. A seventh digit then stands where '>'
        // is required, and the tag is refused.
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 6) {
            value = value * 10 + (text[i] - u'0');
            ++i;
            ++digits;
        }
        if (digits == 0 || i >= text.size() || text[i] != u'>') return false;
        // For "<size=20>" i stops at offset 8, the '>', so the length is 9.
        tag = {TagKind::Size, false, Font::ClampPixelSize(static_cast<int>(value)), {}, i + 1 - at};
        return true;
    }
    if (StartsWith(text, at, u"<color=#")) {
        size_t i = at + 8;
        int nibbles[8];
        size_t n = 0;
        while (i < text.size() && n < 8 && HexDigit(text[i]) >= 0) nibbles[n++] = HexDigit(text[i++]);
        // Six digits are red, green and blue; eight add alpha. Any other count leaves the tag as
        // text.
        if ((n != 6 && n != 8) || i >= text.size() || text[i] != u'>') return false;
        // Joins two hex digits into a fraction: "80" is 128 / 255, about 0.5.
        const auto byte = [&](size_t k) { return static_cast<float>(nibbles[k] * 16 + nibbles[k + 1]) / 255.0f; };
        tag = {TagKind::Color, false, 0, {byte(0), byte(2), byte(4), n == 8 ? byte(6) : 1.0f}, i + 1 - at};
        return true;
    }
    return false;
}

// The code point at `i` and how many units it takes.
char32_t DecodeAt(std::u16string_view text, size_t i, size_t& units) {
    const char16_t c = text[i];
    units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        units = 2;
        // Each half of the pair gives ten bits: D83D DE00 is 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
    }
    // Half a pair on its own cannot be a character, so the replacement character stands in and one
    // unit is consumed.
    if (c >= 0xD800 && c <= 0xDFFF) return 0xFFFD;
    return c;
}

}  // namespace

// Walks the text once, keeping the open tags as state and stamping it on each character. Bold and
// italic are counters, size and colour are stacks, so nested tags return to the outer setting when
// closed. The kinds are tracked apart, so tags of different kinds may overlap. `baseSize` is used
// as given; only sizes from tags are multiplied by `tagScale`.
std::vector<StyledChar> ParseRichText(std::u16string_view text, bool rich, int baseSize, unsigned baseStyle,
                                      Color baseColor, float tagScale) {
    if (text.size() > kMaxTextUnits) text = text.substr(0, kMaxTextUnits);
    std::vector<StyledChar> out;
    out.reserve(text.size());
    int bold = 0;
    int italic = 0;
    std::vector<int> sizes;
    std::vector<Color> colors;
    size_t i = 0;
    while (i < text.size()) {
        Tag tag{};
        if (rich && text[i] == u'<' && ReadTag(text, i, tag)) {
            bool applied = true;
            switch (tag.kind) {
                case TagKind::Bold:
                    // The comma expression lowers the count and yields true. With nothing open,
                    // `applied` becomes false and the closing tag is shown as text.
                    if (tag.closing) applied = bold > 0 && (--bold, true);
                    else ++bold;
                    break;
                case TagKind::Italic:
                    if (tag.closing) applied = italic > 0 && (--italic, true);
                    else ++italic;
                    break;
                case TagKind::Size:
                    if (tag.closing) applied = !sizes.empty() && (sizes.pop_back(), true);
                    else sizes.push_back(Scaled(tag.size, tagScale));
                    break;
                case TagKind::Color:
                    if (tag.closing) applied = !colors.empty() && (colors.pop_back(), true);
                    else colors.push_back(tag.color);
                    break;
            }
            if (applied) {
                i += tag.length;
                continue;
            }
        }
        size_t units = 1;
        StyledChar sc;
        sc.character = DecodeAt(text, i, units);
        // Index into the original text with its tags, so a laid-out character can be traced back
        // to its source.
        sc.sourceIndex = static_cast<int>(i);
        sc.size = sizes.empty() ? baseSize : sizes.back();
        // Flags are only added: closing a tag does not remove a style that comes from `baseStyle`.
        sc.style = baseStyle | (bold > 0 ? KStyleBold : 0u) | (italic > 0 ? KStyleItalic : 0u);
        sc.color = colors.empty() ? baseColor : colors.back();
        out.push_back(sc);
        i += units;
    }
    return out;
}

std::u16string StripRichTextTags(std::u16string_view text) {
    std::u16string out;
    // Size, style and colour are placeholders here; only the source indices are used. The parser's
    // length limit applies to the result too.
    std::vector<StyledChar> chars = ParseRichText(text, true, 1, 0, {});
    for (const StyledChar& c : chars) {
        size_t units = 1;
        DecodeAt(text, static_cast<size_t>(c.sourceIndex), units);
        // Copies the original units rather than re-encoding the decoded character, so an unpaired
        // surrogate comes through unchanged.
        out.append(text.substr(static_cast<size_t>(c.sourceIndex), units));
    }
    return out;
}

// Works in three passes: advances, line ranges, then measuring and placing. `s.font` must not be
// null. `width` is the limit for wrapping, while the extents in `s` govern alignment and
// truncation. fitted_ starts true and drops to false when a word is cut, a line is too wide or
// lines are left out.
void TextGenerator::Layout(const std::vector<StyledChar>& chars, const TextGenerationSettings& s, bool wrap,
                           float width) {
    characters_.clear();
    lines_.clear();
    glyphs_.clear();
    fitted_ = true;
    const IFontMetric& font = *s.font;
    const size_t n = chars.size();
    std::vector<float> adv(n);
    // A tab is four spaces of the base size and style, whatever size tag surrounds it.
    const float spaceAdvance = static_cast<float>(font.Advance(U' ', s.fontSize, s.fontStyle));
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i].character;
        if (c == U'\n') adv[i] = 0.0f;
        else if (c == U'\t') adv[i] = spaceAdvance * 4.0f;
        else adv[i] = static_cast<float>(font.Advance(c, chars[i].size, chars[i].style));
    }

    // ---- line breaking: [start, end) ranges of chars ----
    struct Range {
        size_t start, end;
    };
    std::vector<Range> ranges;
    // Tolerance for summed float advances, so text that fills the box exactly is not wrapped or
    // dropped.
    constexpr float kSlack = 0.001f;
    size_t start = 0;
    float x = 0.0f;
    size_t lastBreak = 0;  // a break may come before this index; 0 = none on this line
    // After a break, the characters already passed move to the new line; this recomputes its width
    // and its last break opportunity up to, but not including, the current character.
    const auto rescan = [&](size_t from, size_t to) {
        x = 0.0f;
        lastBreak = 0;
        for (size_t k = from; k < to; ++k) {
            if (IsWideCharacter(chars[k].character) && k > from) lastBreak = k;
            x += adv[k];
            if (IsSpace(chars[k].character) || IsWideCharacter(chars[k].character)) lastBreak = k + 1;
        }
    };
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i].character;
        if (c == U'\n') {
            // The newline belongs to neither range, so it gets no entry in characters_. Text
            // ending in one still yields an empty last line.
            ranges.push_back({start, i});
            start = i + 1;
            x = 0.0f;
            lastBreak = 0;
            continue;
        }
        const bool wide = IsWideCharacter(c);
        // Wide characters need no space around them: a line may break before one and, further
        // down, after one.
        if (wide && i > start) lastBreak = i;
        // A space never starts a wrap but hangs over the edge, and i > start keeps at least one
        // character on each line. With width 50 and advances of 10, "abc defg" overflows at 'e':
        // the break falls before 'd', giving "abc " and "defg".
        if (wrap && !IsSpace(c) && i > start && x + adv[i] > width + kSlack) {
            const bool cut = lastBreak <= start;  // no break opportunity: the word is cut
            const size_t at = cut ? i : lastBreak;
            // A cut word counts as not fitting, which makes the best fit try a smaller size.
            if (cut) fitted_ = false;
            ranges.push_back({start, at});
            start = at;
            rescan(start, i);
            // The rescan stopped before i and reset the opportunity in front of this wide
            // character, so it is set again.
            if (wide && i > start) lastBreak = i;
        }
        x += adv[i];
        if (IsSpace(c) || wide) lastBreak = i + 1;
    }
    // Always added, so an empty text still has one line with a height.
    ranges.push_back({start, n});

    // ---- vertical metrics and placement ----
    const float boxW = s.generationExtents.x;
    const float boxH = s.generationExtents.y;
    struct Measured {
        Range range;
        float width, height, ascender;
    };
    std::vector<Measured> measured;
    measured.reserve(ranges.size());
    float total = 0.0f;
    float widest = 0.0f;
    for (const Range& r : ranges) {
        int maxSize = 0;
        float w = 0.0f;
        float visible = 0.0f;
        for (size_t k = r.start; k < r.end; ++k) {
            maxSize = std::max(maxSize, chars[k].size);
            w += adv[k];
            // The width up to the last character that is not a space; trailing spaces therefore do
            // not shift centred or right-aligned lines.
            if (!IsSpace(chars[k].character)) visible = w;
        }
        // An empty line has no characters to take a size from and uses the base size.
        if (maxSize == 0) maxSize = s.fontSize;
        const FontMetrics m = font.Vertical(maxSize);
        // The tallest size on the line sets its height. Line spacing scales that height but not
        // the ascender used for the baseline.
        const float h = m.lineHeight * s.lineSpacing;
        measured.push_back({r, visible, h, m.ascender});
        total += h;
        widest = std::max(widest, visible);
    }
    // Covers all lines, including those truncation removes below, so the caller can see what the
    // text would need.
    textSize_ = {widest, total};
    // Without wrapping, a box of width 0 means no limit.
    if (wrap ? widest > boxW + kSlack : widest > boxW + kSlack && boxW > 0.0f) fitted_ = false;

    size_t shown = measured.size();
    float shownHeight = total;
    if (s.verticalOverflow == VerticalWrapMode::Truncate && total > boxH + kSlack) {
        fitted_ = false;
        shown = 0;
        shownHeight = 0.0f;
        // Only whole lines are kept, from the top: three lines of 20 in a box of 50 leave two,
        // with a shown height of 40.
        while (shown < measured.size() && shownHeight + measured[shown].height <= boxH + kSlack) {
            shownHeight += measured[shown].height;
            ++shown;
        }
    }
    // Negative when overflowing text is taller than the box: 60 in 50, centred, starts at -5 and
    // sticks out equally on both sides.
    float y = (boxH - shownHeight) * AlignY(s.alignment);
    for (size_t l = 0; l < shown; ++l) {
        const Measured& m = measured[l];
        UILineInfo line;
        // Counts laid-out characters, not positions in the source text.
        line.startCharIdx = static_cast<int>(characters_.size());
        line.height = m.height;
        line.topY = y;
        line.width = m.width;
        lines_.push_back(line);
        float pen = (boxW - m.width) * AlignX(s.alignment);
        for (size_t k = m.range.start; k < m.range.end; ++k) {
            UICharInfo info;
            info.cursorPos = {pen, y};
            info.charWidth = adv[k];
            info.sourceIndex = chars[k].sourceIndex;
            info.character = chars[k].character;
            // characters_ and glyphs_ grow together, spaces included, so the same index means the
            // same character in both.
            characters_.push_back(info);
            PlacedGlyph g;
            g.character = chars[k].character;
            g.size = chars[k].size;
            g.style = chars[k].style;
            g.color = chars[k].color;
            g.x = pen;
            g.baseline = y + m.ascender;
            glyphs_.push_back(g);
            pen += adv[k];
        }
        y += m.height;
    }
}

namespace {

// The base size changes from trial to trial, but tag sizes follow only `sizeScale`; a best fit
// therefore does not shrink text inside a size tag.
std::vector<StyledChar> Parse(std::u16string_view text, const TextGenerationSettings& s, int baseSize) {
    return ParseRichText(text, s.richText, baseSize, s.fontStyle, s.color, s.sizeScale);
}

}  // namespace

// Works on a copy of the settings whose sizes are scaled first; the extents are not, so they must
// already be in the scaled units. Returns false, with the results cleared, when there is no font.
bool TextGenerator::Populate(std::u16string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    if (!std::isfinite(s.sizeScale) || s.sizeScale <= 0.0f) s.sizeScale = 1.0f;
    s.fontSize = Scaled(s.fontSize, s.sizeScale);
    s.resizeTextMinSize = Scaled(s.resizeTextMinSize, s.sizeScale);
    s.resizeTextMaxSize = Scaled(s.resizeTextMaxSize, s.sizeScale);
    font_ = s.font.get();
    characters_.clear();
    lines_.clear();
    glyphs_.clear();
    textSize_ = {};
    if (!s.font) return false;
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    if (!s.resizeTextForBestFit) {
        fontSizeUsed_ = Font::ClampPixelSize(s.fontSize);
        Layout(Parse(text, s, fontSizeUsed_), s, wrap, s.generationExtents.x);
        return true;
    }
    // Best fit: the largest size in [min, max] at which the whole text fits the extents.
    int lo = Font::ClampPixelSize(std::min(s.resizeTextMinSize, s.resizeTextMaxSize));
    int hi = Font::ClampPixelSize(std::max(s.resizeTextMinSize, s.resizeTextMaxSize));
    int best = lo;
    TextGenerationSettings trial = s;
    // Layout reports excess height through fitted_ only when truncating, so the trials truncate
    // whatever the caller chose.
    trial.verticalOverflow = VerticalWrapMode::Truncate;
    // Binary search, relying on smaller sizes fitting whenever a larger one does. In [10, 20] with
    // 13 the largest that fits, it tries 15, 12, 13 and 14. If no size fits, `best` stays at the
    // minimum.
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        trial.fontSize = mid;
        Layout(Parse(text, s, mid), trial, wrap, s.generationExtents.x);
        if (fitted_) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    fontSizeUsed_ = best;
    trial = s;
    trial.fontSize = best;
    // The last trial need not be the best one and was truncated, so the layout is made again with
    // the caller's overflow mode.
    Layout(Parse(text, s, best), trial, wrap, s.generationExtents.x);
    return true;
}

// Lays the text out in pixels for a box of `scale` times the extents. `units` must already hold
// the layout of the same text and settings at scale 1, and must be a different object, since this
// one is overwritten. Whole pixel sizes can wrap differently from unit sizes, so the font is
// reduced until no less is shown than in `units`.
bool TextGenerator::PopulateScaled(std::u16string_view text, const TextGenerationSettings& settings, float scale,
                                   const TextGenerator& units) {
    if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
    TextGenerationSettings s = settings;
    s.generationExtents = {settings.generationExtents.x * scale, settings.generationExtents.y * scale};
    s.sizeScale = scale;
    if (!Populate(text, s)) return false;
    if (scale == 1.0f) return true;
    constexpr float kSlack = 0.001f;
    const auto over = [](float needed, float room) { return needed > room + kSlack; };
    const Vector2 box = s.generationExtents;
    const Vector2 unitBox = settings.generationExtents;
    const Vector2 unitSize = units.TextSize();
    // Reads the current result by reference, so each call judges the latest Populate. An overflow
    // counts only if the unit layout does not have it too.
    const auto showsLess = [&] {
        return CharacterCountVisible() < units.CharacterCountVisible() ||
               (over(textSize_.x, box.x) && !over(unitSize.x, unitBox.x)) ||
               (over(textSize_.y, box.y) && !over(unitSize.y, unitBox.y));
    };
    // A best fit falls short only at its smallest size: that one steps down, the others with it.
    const int base =
        std::max(1, settings.resizeTextForBestFit ? std::min(settings.resizeTextMinSize, settings.resizeTextMaxSize)
                                                  : settings.fontSize);
    // Begins one pixel below the size already tried and ends at 1 even if the text still falls
    // short. The box keeps its size; only the font shrinks.
    for (int pixels = Scaled(base, scale) - 1; pixels >= 1 && showsLess(); --pixels) {
        // Half a pixel over, so that rounding down gives `pixels` for the base size.
        s.sizeScale = (static_cast<float>(pixels) + 0.5f) / static_cast<float>(base);
        Populate(text, s);
    }
    return true;
}

// Without wrapping only newlines end a line, so the result is the widest of the text's own lines.
// The measuring layout replaces the one held before.
float TextGenerator::GetPreferredWidth(std::u16string_view text, const TextGenerationSettings& settings) {
    if (!settings.font) return 0.0f;
    TextGenerationSettings s = settings;
    s.resizeTextForBestFit = false;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.generationExtents = {0.0f, 0.0f};
    Populate(text, s);
    return textSize_.x;
}

float TextGenerator::GetPreferredHeight(std::u16string_view text, const TextGenerationSettings& settings) {
    if (!settings.font) return 0.0f;
    TextGenerationSettings s = settings;
    s.resizeTextForBestFit = false;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    // The width is kept because wrapping decides the number of lines; the height can be 0, as
    // overflow mode drops none.
    s.generationExtents.y = 0.0f;
    Populate(text, s);
    return textSize_.y;
}

// Draws the last layout into a fresh picture, clipping glyphs at its edges. `font` should be the
// one used for the layout, since the positions come from its advances.
PixelImage TextGenerator::Render(const IFontMetric& font, int width, int height) const {
    PixelImage image;
    if (width < 1 || height < 1 || width > kMaxPicture || height > kMaxPicture) return image;
    image.width = width;
    image.height = height;
    // Starts fully transparent; the fill below sets colour only and leaves alpha at 0.
    image.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Blank pixels take the first glyph's colour so that filtering does not darken edges.
    if (!glyphs_.empty()) {
        const Color c = glyphs_.front().color;
        const uint8_t blank[3] = {static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f)),
                                  static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f)),
                                  static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f))};
        for (size_t i = 0; i < image.rgba.size(); i += 4) {
            image.rgba[i] = blank[0];
            image.rgba[i + 1] = blank[1];
            image.rgba[i + 2] = blank[2];
        }
    }
    for (const PlacedGlyph& g : glyphs_) {
        // Blank characters have a place in the layout but no ink to fetch.
        if (g.character == U' ' || g.character == U'\t' || g.character == 0xA0) continue;
        const GlyphBitmap ink = font.Ink(g.character, g.size, g.style);
        if (ink.coverage.empty()) continue;
        const int left = static_cast<int>(std::lround(g.x)) + ink.left;
        // ink.top counts upwards from the baseline while rows count downwards: baseline 20 with a
        // top of 15 starts at row 5.
        const int top = static_cast<int>(std::lround(g.baseline)) - ink.top;
        const uint8_t rgb[3] = {static_cast<uint8_t>(std::lround(std::clamp(g.color.r, 0.0f, 1.0f) * 255.0f)),
                                static_cast<uint8_t>(std::lround(std::clamp(g.color.g, 0.0f, 1.0f) * 255.0f)),
                                static_cast<uint8_t>(std::lround(std::clamp(g.color.b, 0.0f, 1.0f) * 255.0f))};
        const float alpha = std::clamp(g.color.a, 0.0f, 1.0f);
        const bool opaque = alpha == 1.0f;
        for (int row = 0; row < ink.height; ++row) {
            const int y = top + row;
            if (y < 0 || y >= height) continue;
            for (int col = 0; col < ink.width; ++col) {
                const int x = left + col;
                if (x < 0 || x >= width) continue;
                const uint8_t cov =
                    ink.coverage[static_cast<size_t>(row) * static_cast<size_t>(ink.width) + static_cast<size_t>(col)];
                // An opaque colour keeps the coverage as it is (what the rounding gives).
                const auto a = opaque ? cov : static_cast<uint8_t>(std::lround(static_cast<float>(cov) * alpha));
                if (a == 0) continue;
                uint8_t* p = image.rgba.data() +
                             (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
                // Overlapping glyphs are not blended; the stronger coverage wins, and on a tie the
                // later glyph. A faint edge thus cannot weaken a neighbour's solid pixel.
                if (a >= p[3]) {
                    p[0] = rgb[0];
                    p[1] = rgb[1];
                    p[2] = rgb[2];
                    p[3] = a;
                }
            }
        }
    }
    return image;
}

namespace {

// The code point of the well-formed UTF-8 sequence at `i` and its length, or U+FFFD and 1 for
// anything else (a stray byte, a cut sequence, an overlong form, a surrogate, past U+10FFFF).
char32_t DecodeUtf8At(std::string_view s, size_t i, size_t& len) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Stays 1 on every failure, so the caller resumes at the next byte and a broken sequence
    // cannot swallow the valid text after it.
    len = 1;
    if (b < 0x80) return b;
    size_t n = 0;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
    } else {
        return 0xFFFD;
    }
    if (i + n > s.size()) return 0xFFFD;
    // Strips the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for two, three
    // or four bytes. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t v = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) return 0xFFFD;
        v = (v << 6) | (cb & 0x3F);
    }
    // Smallest code point that needs n bytes, indexed by n; a lower value is an overlong form,
    // such as C0 80 for 0.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0xFFFD;
    len = n;
    return v;
}

}  // namespace

std::u16string ToUtf16(std::string_view s) {
    // Never more units than bytes: written in place, then cut to size.
    std::u16string out(s.size(), u'\0');
    char16_t* at = out.data();
    for (size_t i = 0; i < s.size();) {
        size_t len = 1;
        const char32_t cp = DecodeUtf8At(s, i, len);
        i += len;
        // Code points from here up take a surrogate pair. They come from four bytes, so two units
        // still stay within the reserved length.
        if (cp >= 0x10000) {
            *at++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            *at++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *at++ = static_cast<char16_t>(cp);
        }
    }
    out.resize(static_cast<size_t>(at - out.data()));
    return out;
}

bool IsWellFormedUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t len = 1;
        // The decoder returns U+FFFD both for an error and for that character properly encoded;
        // the three bytes tell the second case apart.
        if (DecodeUtf8At(s, i, len) == 0xFFFD && !(len == 3 && s.compare(i, 3, "\xEF\xBF\xBD") == 0)) return false;
        i += len;
    }
    return true;
}

std::string ToUtf8(std::u16string_view s) {
    // At most three bytes a unit (a pair of units makes four): written in place, then cut.
    std::string out(s.size() * 3, '\0');
    char* at = out.data();
    for (size_t i = 0; i < s.size();) {
        size_t units = 1;
        // An unpaired surrogate arrives as U+FFFD and is written as its three bytes, so the output
        // is well-formed for any input.
        const char32_t cp = DecodeAt(s, i, units);
        i += units;
        if (cp < 0x80) {
            *at++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *at++ = static_cast<char>(0xC0 | (cp >> 6));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *at++ = static_cast<char>(0xE0 | (cp >> 12));
            *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *at++ = static_cast<char>(0xF0 | (cp >> 18));
            *at++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Drops the unused tail; for plain ASCII that is two thirds of the buffer.
    out.resize(static_cast<size_t>(at - out.data()));
    return out;
}

}  // namespace Taleweave::Platform::UI
