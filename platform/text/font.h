#pragma once
// Font: one font face read from a TrueType or OpenType file, shaped with HarfBuzz and
// rasterised with FreeType at whole pixel sizes (the em square is `pixelSize` pixels high).
// Glyph positions are in pixels with y upwards from the baseline. A Font belongs to one
// thread at a time (the main thread in the app).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {

// Sizes outside this range are clamped by every operation that takes a pixel size.
inline constexpr int kMinFontPixelSize = 1;
inline constexpr int kMaxFontPixelSize = 1024;
// Font files larger than this are refused.
inline constexpr std::uintmax_t kMaxFontFileBytes = 64u * 1024u * 1024u;

// Vertical metrics of a face at a pixel size, in pixels: the ascender above the baseline
// (positive), the descender below it (negative) and the distance between two baselines.
struct FontMetrics {
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;
};

// One glyph of a shaped run: the glyph index in the face, the byte offset of the UTF-8 text
// it came from, and its pen position (x from the start of the run, y from the baseline) with
// its advance.
struct ShapedGlyph {
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0;
    float x = 0.0f;
    float y = 0.0f;
    float advance = 0.0f;
};

// The coverage of one glyph: `width` x `height` bytes, rows from the top; its top-left corner
// lies `left` pixels right of and `top` pixels above the pen position.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<std::uint8_t> coverage;
};

class Font {
public:
    struct Created {
        std::shared_ptr<Font> font;  // empty when refused
        std::string error;           // one line when refused
    };
    // The file is mapped read-only for the font's life (its pages load as glyphs are read).
    // Refused for a missing, unreadable, empty or oversized file, or data FreeType cannot read.
    static Created FromFile(const std::filesystem::path& path);
    static Created FromMemory(std::vector<std::uint8_t> bytes, std::string name);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // "Family Style" as the face names itself (the file name when it names nothing).
    const std::string& Name() const;
    FontMetrics Metrics(int pixelSize) const;
    // Shapes one line of UTF-8 text (invalid bytes become replacement glyphs); the
    // direction and script are guessed from the text.
    std::vector<ShapedGlyph> Shape(std::string_view utf8, int pixelSize) const;
    // An empty bitmap for a glyph without ink (a space) or one the face cannot render.
    GlyphBitmap Render(std::uint32_t glyph, int pixelSize) const;
    // The face's glyph for a code point; 0 when the face has none (the missing glyph).
    std::uint32_t GlyphIndex(char32_t codePoint) const;
    // The hinted advance of one glyph at a pixel size, in pixels (0 for an unknown glyph).
    float GlyphAdvance(std::uint32_t glyph, int pixelSize) const;

    static int ClampPixelSize(int pixelSize);

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    // The face of the data `impl` points at.
    static Created Open(std::unique_ptr<Impl> impl, std::string name);
    std::unique_ptr<Impl> impl_;
};

}  // namespace Taleweave::Platform
