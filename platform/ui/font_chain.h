#pragma once
// What text layout needs of fonts: whether a character can be drawn, its advance in whole
// pixels, the vertical metrics at a size, and the ink of a glyph. Two kinds:
//   FontChain        real faces in a fallback order (the first face that has a character draws
//                    it): by default DejaVu Sans for Latin and Cyrillic, then Noto Sans CJK for
//                    Japanese.
//   FakeFontMetric   a deterministic metric for tests: a narrow character is half the size wide,
//                    a wide (CJK, full-width) one the whole size; ink is a solid box.
// All sizes are whole pixels, clamped to the font layer's range.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"
#include "platform/text/font.h"

namespace Taleweave::Platform::UI {

// Styles a character can be drawn in.
enum FontStyleBits : unsigned { KStyleNormal = 0, KStyleBold = 1, KStyleItalic = 2 };

// What the backlog's measuring asks of a character (advance in whole pixels).
struct CharacterInfo {
    int advance = 0;
    int size = 0;
    unsigned style = KStyleNormal;
};

class IFontMetric {
public:
    virtual ~IFontMetric() = default;
    // A readable name, for logs.
    virtual std::string Name() const = 0;
    virtual bool HasCharacter(char32_t c) const = 0;
    // Whole-pixel advance of `c` at `size` in `style` (bold adds a pixel).
    virtual int Advance(char32_t c, int size, unsigned style) const = 0;
    virtual FontMetrics Vertical(int size) const = 0;
    // The ink of `c` (rows from the top; `left`/`top` from the pen position on the baseline).
    virtual GlyphBitmap Ink(char32_t c, int size, unsigned style) const = 0;

    // The engine-style pair: make sure characters are available, then read their info.
    bool RequestCharactersInTexture(const std::u16string& /*text*/, int /*size*/, unsigned /*style*/) const {
        return true;
    }
    bool GetCharacterInfo(char32_t c, CharacterInfo& info, int size, unsigned style = KStyleNormal) const;
};

class FontChain final : public IFontMetric {
public:
    explicit FontChain(std::vector<std::shared_ptr<Font>> faces);
    // A chain of the app's default faces from the font library: "DejaVuSans.ttf",
    // "DejaVuSans-Bold.ttf" for bold, then "NotoSansCJK-Regular.ttc"; faces that are not found
    // are skipped (said in `log`, or the process log when none is given). Empty when none is
    // found. Each call makes a chain of its own over the library's shared faces: a world keeps
    // the one its texts start with (UiWorld::DefaultFont).
    static std::shared_ptr<FontChain> Default(Logger* log = nullptr);

    std::string Name() const override;
    bool HasCharacter(char32_t c) const override;
    int Advance(char32_t c, int size, unsigned style) const override;
    FontMetrics Vertical(int size) const override;
    GlyphBitmap Ink(char32_t c, int size, unsigned style) const override;

    // An optional bold face used in place of the first face (synthetic bold otherwise).
    void SetBoldFace(std::shared_ptr<Font> bold) { bold_ = std::move(bold); }
    const std::vector<std::shared_ptr<Font>>& Faces() const { return faces_; }

private:
    struct Pick {
        const Font* font = nullptr;
        std::uint32_t glyph = 0;
        bool realBold = false;
    };
    Pick Find(char32_t c, unsigned style) const;

    std::vector<std::shared_ptr<Font>> faces_;
    std::shared_ptr<Font> bold_;
    mutable std::unordered_map<std::uint64_t, int> advances_;
    mutable std::unordered_map<std::uint64_t, GlyphBitmap> inks_;
};

class FakeFontMetric final : public IFontMetric {
public:
    std::string Name() const override { return "fake"; }
    bool HasCharacter(char32_t) const override { return true; }
    int Advance(char32_t c, int size, unsigned style) const override;
    // Ascender 0.8 x size, descender -0.2 x size, line height = size (rounded).
    FontMetrics Vertical(int size) const override;
    GlyphBitmap Ink(char32_t c, int size, unsigned style) const override;

    static std::shared_ptr<FakeFontMetric> Instance();
};

// East Asian wide characters: kana, CJK ideographs and punctuation, full-width forms, Hangul.
bool IsWideCharacter(char32_t c);

}  // namespace Taleweave::Platform::UI
