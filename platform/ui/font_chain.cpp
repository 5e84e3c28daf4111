/*
 * Supplies advances, line metrics and glyph bitmaps for text from an ordered list of font faces
 * plus an optional bold face. Find picks the face for a character, and both Advance and Ink build
 * on it, so measured and drawn glyphs come from the same font. Styles without a real face are made
 * by altering the bitmap. Results are cached under a key of character, size and style, with the
 * size clamped first. A metric that needs no font computes everything from the size and also
 * stands in when a chain has no faces.
 */
#include "platform/ui/font_chain.h"

#include <algorithm>
#include <cmath>

#include "platform/text/font_library.h"

namespace Taleweave::Platform::UI {

namespace {

// Style takes the low 4 bits, size the 16 above and the character starts at bit 24. 'A' (0x41) at
// size 16 with style 1 gives 0x41000101. A style value above 15 would run into the size.
std::uint64_t Key(char32_t c, int size, unsigned style) {
    return (static_cast<std::uint64_t>(c) << 24) | (static_cast<std::uint64_t>(size & 0xFFFF) << 4) | style;
}

// Slants and thickens a bitmap for synthetic italic and bold.
GlyphBitmap Styled(GlyphBitmap ink, unsigned style, bool realBold) {
    if (ink.coverage.empty()) return ink;
    // Each pixel is painted into its own column and the next, which needs one more column. A row
    // of 0, 200, 50 becomes 0, 200, 200, 50; taking the maximum keeps a faint pixel from erasing a
    // strong neighbour.
    if ((style & KStyleBold) != 0 && !realBold) {
        GlyphBitmap b = ink;
        b.width += 1;
        b.coverage.assign(static_cast<size_t>(b.width) * static_cast<size_t>(b.height), 0);
        for (int y = 0; y < ink.height; ++y) {
            for (int x = 0; x < ink.width; ++x) {
                const std::uint8_t v = ink.coverage[static_cast<size_t>(y * ink.width + x)];
                for (int dx = 0; dx < 2; ++dx) {
                    std::uint8_t& d = b.coverage[static_cast<size_t>(y * b.width + x + dx)];
                    d = std::max(d, v);
                }
            }
        }
        ink = std::move(b);
    }
    if ((style & KStyleItalic) != 0) {
        // Shear by a fifth of the height about the baseline.
        const int extra = (ink.height + 4) / 5;
        GlyphBitmap b = ink;
        b.width += extra;
        b.coverage.assign(static_cast<size_t>(b.width) * static_cast<size_t>(b.height), 0);
        for (int y = 0; y < ink.height; ++y) {
            const int rowAbove = ink.top - y;  // height of the row above the baseline
            // With height 12 and top 10, extra is 3: the top row moves by 2 + 1 = 3 and the
            // baseline row by 0 + 1 = 1. The clamp keeps x + shift inside the widened row for
            // glyphs that sit far above or below the baseline.
            const int shift = std::clamp(static_cast<int>(std::lround(rowAbove * 0.2f)) + (extra / 2), 0, extra);
            for (int x = 0; x < ink.width; ++x) {
                b.coverage[static_cast<size_t>(y * b.width + x + shift)] =
                    ink.coverage[static_cast<size_t>(y * ink.width + x)];
            }
        }
        // Takes back the constant part of the shift, so the baseline row stays in place and only
        // the rows away from it lean.
        b.left -= extra / 2;
        ink = std::move(b);
    }
    return ink;
}

}  // namespace

// The info is filled in even when the result is false, with the clamped size rather than the
// requested one.
bool IFontMetric::GetCharacterInfo(char32_t c, CharacterInfo& info, int size, unsigned style) const {
    info.size = Font::ClampPixelSize(size);
    info.style = style;
    info.advance = Advance(c, info.size, style);
    return HasCharacter(c);
}

bool IsWideCharacter(char32_t c) {
    // All bounds are inclusive. FakeFontMetric gives these characters a full-size advance and the
    // others about half.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// ---- FontChain ----

FontChain::FontChain(std::vector<std::shared_ptr<Font>> faces) {
    for (auto& f : faces) {
        // Null faces are dropped here, so the loops over faces_ can dereference without a check.
        if (f) faces_.push_back(std::move(f));
    }
}

std::shared_ptr<FontChain> FontChain::Default(Logger* log) {
    std::vector<std::shared_ptr<Font>> faces;
    // The order is the priority: the second face serves characters the first lacks. A face that
    // fails to load is logged and skipped, so the chain may end up empty.
    for (const char* name : {"DejaVuSans.ttf", "NotoSansCJK-Regular.ttc"}) {
        auto face = FontLibrary::Load(name, log);
        if (!face) (log != nullptr ? *log : ProcessLog()).Warning(std::string("UI font not found: ") + name);
        if (face) faces.push_back(std::move(face));
    }
    auto chain = std::make_shared<FontChain>(std::move(faces));
    chain->SetBoldFace(FontLibrary::Load("DejaVuSans-Bold.ttf", log));
    return chain;
}

std::string FontChain::Name() const {
    std::string name;
    for (const auto& f : faces_) name += (name.empty() ? "" : ", ") + f->Name();
    return name;
}

FontChain::Pick FontChain::Find(char32_t c, unsigned style) const {
    if ((style & KStyleBold) != 0 && bold_) {
        // Glyph index 0 means the face lacks the character. A bold request then falls through to
        // the regular faces, and realBold false tells the callers to thicken the result.
        if (const std::uint32_t g = bold_->GlyphIndex(c); g != 0) return {bold_.get(), g, true};
    }
    for (const auto& f : faces_) {
        if (const std::uint32_t g = f->GlyphIndex(c); g != 0) return {f.get(), g, false};
    }
    // With no match, glyph 0 of the first face is used, the font's own missing-glyph shape. The
    // font is null only when there are no faces, which callers check.
    return {faces_.empty() ? nullptr : faces_.front().get(), 0, false};
}

bool FontChain::HasCharacter(char32_t c) const {
    return std::any_of(faces_.begin(), faces_.end(), [c](const auto& f) { return f->GlyphIndex(c) != 0; });
}

int FontChain::Advance(char32_t c, int size, unsigned style) const {
    // Clamping before the key is built lets out-of-range sizes share the entry of the size
    // actually used.
    size = Font::ClampPixelSize(size);
    const std::uint64_t key = Key(c, size, style);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    const Pick pick = Find(c, style);
    int advance = 0;
    if (pick.font != nullptr) {
        advance = static_cast<int>(std::lround(pick.font->GlyphAdvance(pick.glyph, size)));
        // Makes room for the extra column that Styled adds for synthetic bold. Italic leaves the
        // advance alone.
        if ((style & KStyleBold) != 0 && !pick.realBold) advance += 1;
    }
    advances_.emplace(key, advance);
    return advance;
}

FontMetrics FontChain::Vertical(int size) const {
    if (faces_.empty()) return FakeFontMetric().Vertical(size);
    return faces_.front()->Metrics(size);
}

GlyphBitmap FontChain::Ink(char32_t c, int size, unsigned style) const {
    size = Font::ClampPixelSize(size);
    const std::uint64_t key = Key(c, size, style);
    if (auto it = inks_.find(key); it != inks_.end()) return it->second;
    const Pick pick = Find(c, style);
    GlyphBitmap ink;
    if (pick.font != nullptr) ink = Styled(pick.font->Render(pick.glyph, size), style, pick.realBold);
    // A glyph cache without bound would grow with every size a best fit tries.
    if (inks_.size() > 8192) inks_.clear();
    // Past 8192 entries the whole cache is dropped rather than trimmed; the glyph just rendered is
    // a local copy and is stored afterwards.
    inks_.emplace(key, ink);
    return ink;
}

// ---- FakeFontMetric ----

int FakeFontMetric::Advance(char32_t c, int size, unsigned /*style*/) const {
    size = Font::ClampPixelSize(size);
    if (c == U'\n') return 0;
    // Rounds half sizes up: at size 15 a narrow character advances 8 and a wide one 15.
    return IsWideCharacter(c) ? size : (size + 1) / 2;
}

FontMetrics FakeFontMetric::Vertical(int size) const {
    size = Font::ClampPixelSize(size);
    FontMetrics m;
    m.ascender = std::round(static_cast<float>(size) * 0.8f);
    // Derived from the rounded ascender so that the two span exactly the size: 16 gives 13 and -3.
    m.descender = m.ascender - static_cast<float>(size);
    m.lineHeight = static_cast<float>(size);
    return m;
}

GlyphBitmap FakeFontMetric::Ink(char32_t c, int size, unsigned style) const {
    GlyphBitmap ink;
    if (c == U' ' || c == 0xA0 || c == 0x3000 || c == U'\n' || c == U'\t') return ink;
    const FontMetrics m = Vertical(size);
    // One pixel narrower than the advance, leaving a gap between neighbouring boxes. A narrow
    // character at size 16 is a solid box 7 wide and 13 high, standing on the baseline.
    ink.width = std::max(1, Advance(c, size, style) - 1);
    ink.height = std::max(1, static_cast<int>(m.ascender));
    ink.left = 0;
    ink.top = ink.height;
    ink.coverage.assign(static_cast<size_t>(ink.width) * static_cast<size_t>(ink.height), 255);
    return ink;
}

std::shared_ptr<FakeFontMetric> FakeFontMetric::Instance() {
    static auto shared = std::make_shared<FakeFontMetric>();
    return shared;
}

}  // namespace Taleweave::Platform::UI
