// Fonts, shaping, layout and rasterising on the system's DejaVu Sans, and how fonts are found.

#include "platform/text/font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text/font_library.h"
#include "platform/text/text_layout.h"

namespace Taleweave::Platform {
namespace {

// The whole suite rests on this system file; where it is absent, SetUp fails every FontTest case.
const std::filesystem::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads the font on the first call and keeps it in a static, so the cases share one Font that
// outlives the Reset in each TearDown. A failed read is remembered too: the reason is reported
// just once, and later calls give null.
std::shared_ptr<Font> DejaVu() {
    static std::shared_ptr<Font> font = [] {
        Font::Created created = Font::FromFile(kDejaVu);
        EXPECT_TRUE(created.font) << created.error;
        return created.font;
    }();
    return font;
}

// Rows and columns of the picture that hold any ink.
struct Ink {
    // Starting values lie outside the pictures tested, so the first inked pixel sets all four
    // bounds. Without ink, right stays below left. Right and bottom are inclusive.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Ink InkOf(const PixelImage& image) {
    Ink ink;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Pixels under half coverage are skipped, so the faint edge of a smoothed glyph does
            // not push the bounds outwards.
            if (image.At(x, y)[3] < 128) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

class FontTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, which is why the bodies dereference
    // DejaVu() without a check.
    void SetUp() override { ASSERT_TRUE(DejaVu()); }
    // The library's settings a test sets are gone with it.
    void TearDown() override { FontLibrary::Reset(); }
};

TEST_F(FontTest, MetricsAndAdvancesScaleWithThePixelSize) {
    const Font& font = *DejaVu();
    EXPECT_EQ(font.Name(), "DejaVu Sans Book");
    const FontMetrics small = font.Metrics(20);
    const FontMetrics large = font.Metrics(40);
    EXPECT_GT(small.ascender, 0.0f);
    EXPECT_LT(small.descender, 0.0f);
    EXPECT_NEAR(large.ascender / small.ascender, 2.0f, 0.1f);
    EXPECT_NEAR(large.lineHeight / small.lineHeight, 2.0f, 0.1f);

    const auto glyphs = font.Shape("Hello", 32);
    ASSERT_EQ(glyphs.size(), 5u);
    // The advances of the same word are summed at 32 and 64 pixels; doubling the size must double
    // the width within one percent.
    float width32 = 0;
    for (const ShapedGlyph& g : glyphs) width32 += g.advance;
    float width64 = 0;
    for (const ShapedGlyph& g : font.Shape("Hello", 64)) width64 += g.advance;
    EXPECT_NEAR(width64 / width32, 2.0f, 0.02f);
    // Clusters are byte offsets, pens advance.
    EXPECT_EQ(glyphs[4].cluster, 4u);
    EXPECT_GT(glyphs[4].x, glyphs[3].x);
}

TEST_F(FontTest, BadTextAndSizesAreHandled) {
    const Font& font = *DejaVu();
    EXPECT_TRUE(font.Shape("", 20).empty());
    // Invalid UTF-8 becomes replacement glyphs, not a failure.
    const auto broken = font.Shape(std::string("a\xff\xfe"
                                               "b",
                                               4),
                                   20);
    // The input is the four bytes 'a', FF, FE, 'b'. Both letters must survive, and the two bad
    // bytes may give one replacement glyph or two, hence a lower bound and not an exact count.
    EXPECT_GE(broken.size(), 3u);
    EXPECT_EQ(Font::ClampPixelSize(0), kMinFontPixelSize);
    EXPECT_EQ(Font::ClampPixelSize(1 << 20), kMaxFontPixelSize);
    // Metrics has to cope with a negative size by itself, since the caller here does not clamp
    // first.
    EXPECT_GT(font.Metrics(-5).lineHeight, 0.0f);

    EXPECT_FALSE(Font::FromMemory({}, "empty").font);
    // 256 bytes of the same value are no font. The error has to contain the name passed in, so
    // that a log line tells which font was bad.
    const Font::Created garbage = Font::FromMemory(std::vector<std::uint8_t>(256, 7), "garbage");
    EXPECT_FALSE(garbage.font);
    EXPECT_NE(garbage.error.find("garbage"), std::string::npos);
    EXPECT_FALSE(Font::FromFile("/nonexistent/font.ttf").font);
}

TEST_F(FontTest, TheLayoutSetsLinesInABox) {
    const Font& font = *DejaVu();
    const TextLayout one = TextLayout::Make(font, "Wide line", 30);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_FLOAT_EQ(one.width, one.lines[0].width);
    // The descender is negative, so subtracting it adds the part below the baseline. A single line
    // does not take the font's full line height.
    EXPECT_FLOAT_EQ(one.height, one.metrics.ascender - one.metrics.descender);
    EXPECT_FLOAT_EQ(one.lines[0].baseline, one.metrics.ascender);

    const TextLayout three = TextLayout::Make(font, "Wide line\nab\r\nx", 30, TextLineAlignment::Center);
    ASSERT_EQ(three.lines.size(), 3u);
    EXPECT_FLOAT_EQ(three.width, one.width);
    // Only the second and third lines add a line height; the first is already covered by the
    // one-line height.
    EXPECT_FLOAT_EQ(three.height, one.height + 2 * three.metrics.lineHeight);
    EXPECT_FLOAT_EQ(three.lines[1].x, (three.width - three.lines[1].width) / 2);
    EXPECT_FLOAT_EQ(three.lines[2].baseline, three.metrics.ascender + 2 * three.metrics.lineHeight);
    EXPECT_EQ(three.lines[1].glyphs.size(), 2u);  // the '\r' is dropped
    // Clusters count from the start of the whole text, not of the line: "Wide line" fills bytes 0
    // to 8 and the '\n' is byte 9, so 'a' is byte 10.
    EXPECT_EQ(three.lines[1].glyphs[0].cluster, 10u);

    const TextLayout right = TextLayout::Make(font, "Wide line\nab", 30, TextLineAlignment::Right);
    // A right-aligned line ends exactly at the box's right edge, whatever its own width.
    EXPECT_FLOAT_EQ(right.lines[1].x + right.lines[1].width, right.width);

    const TextLayout empty = TextLayout::Make(font, "", 30);
    // Empty text keeps one line, so callers may use lines[0] without a check. Its zero width is
    // what makes the picture empty.
    EXPECT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_TRUE(RenderTextImage(font, empty).image.Empty());
}

TEST_F(FontTest, TheRenderedPictureHoldsTheGlyphsOnTheBaseline) {
    const Font& font = *DejaVu();
    const TextLayout layout = TextLayout::Make(font, "HH", 40);
    const TextImage picture = RenderTextImage(font, layout);
    ASSERT_FALSE(picture.image.Empty());
    // Ink can widen the picture past the box but never shrink it, so the box is the lower limit.
    // The cast drops the fraction of a pixel.
    EXPECT_GE(picture.image.width, static_cast<int>(layout.width));
    EXPECT_GE(picture.image.height, static_cast<int>(layout.height));
    // White everywhere, coverage in alpha.
    EXPECT_EQ(picture.image.At(0, 0)[0], 255);
    const Ink ink = InkOf(picture.image);
    // A capital H stands on the baseline and is about 0.73 em high in this face.
    const float baseline = static_cast<float>(picture.boxY) + layout.lines[0].baseline;
    // The last inked row is inclusive, so one is added to reach the edge beneath it. The baseline
    // was moved from box to picture coordinates by boxY before comparing.
    EXPECT_NEAR(static_cast<float>(ink.bottom + 1), baseline, 1.0f);
    // At 40 pixels, 0.73 em is 29.2 rows; the tolerance of 2 covers smoothing and rounding.
    EXPECT_NEAR(static_cast<float>(ink.bottom + 1 - ink.top), 0.73f * 40.0f, 2.0f);
    // The strict comparisons ask for blank space on both sides of the word: an H has side
    // bearings, so its ink touches neither edge of the box.
    EXPECT_LT(ink.right, picture.boxX + static_cast<int>(std::ceil(layout.width)));
    EXPECT_GT(ink.left, picture.boxX);
}

TEST_F(FontTest, OversizedPicturesAreRefusedAndLongTextIsCut) {
    const Font& font = *DejaVu();
    // With 400 letters, an average advance above 10.24 pixels already passes the limit of 4096,
    // and an M at size 200 is far wider. The layout itself is still made; just its picture is
    // refused.
    const std::string wide(400, 'M');
    const TextLayout huge = TextLayout::Make(font, wide, 200);
    EXPECT_GT(huge.width, static_cast<float>(kMaxTextImageSide));
    EXPECT_TRUE(RenderTextImage(font, huge).image.Empty());

    // 65535 letters and a two-byte character make 65537 bytes. The limit of 65536 falls between
    // those two bytes, so the cut moves back to 65535 and one glyph per 'a' remains.
    std::string longText(kMaxLayoutTextBytes - 1, 'a');
    longText += "\xc3\xa9";  // an e-acute across the limit is dropped whole
    const TextLayout cut = TextLayout::Make(font, longText, 4);
    EXPECT_EQ(cut.lines[0].glyphs.size(), kMaxLayoutTextBytes - 1);
}

// The lines of this process's memory map that name `file`.
int MappingsOf(const std::filesystem::path& file) {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) {
        // The path is the last field of a maps line and begins at its first slash; lines without a
        // slash have no file. The rest of the line must match exactly, so a file whose name merely
        // starts alike is not counted. A deleted file would not match either, as the kernel
        // appends a mark to its path.
        const std::size_t at = line.find('/');
        count += at != std::string::npos && line.substr(at) == file.string() ? 1 : 0;
    }
    return count;
}

// A font file is mapped read-only while its font lives, not read into memory (the pages its
// glyphs touch are all that load); text in it shapes and renders from the mapping, a Japanese
// line from the CJK collection too. What cannot be mapped is refused with a reason.
TEST_F(FontTest, AFontFileIsMappedWhileItsFontLivesAndItsTextRenders) {
    const auto root = std::filesystem::temp_directory_path() / ("tw_font_map_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    struct Case {
        std::filesystem::path source;
        const char* text;
    };
    // Each text has two characters, the second one as two three-byte UTF-8 sequences, so the glyph
    // count below is 2 for both.
    const Case cases[] = {{kDejaVu, "HH"},
                          {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "\xE6\xB0\xB8\xE3\x81\x82"}};
    for (const Case& c : cases) {
        const std::filesystem::path file = root / c.source.filename();
        // The font is copied because DejaVu() may hold the original open for the whole process;
        // only a private copy can drop to zero mappings.
        std::filesystem::copy_file(c.source, file);
        {
            // The inner block ends the life of the font, and with it the mapping, before the count
            // after the block is taken.
            const Font::Created created = Font::FromFile(file);
            ASSERT_TRUE(created.font) << created.error;
            EXPECT_EQ(MappingsOf(file), 1) << file;
            const TextLayout layout = TextLayout::Make(*created.font, c.text, 40);
            ASSERT_EQ(layout.lines[0].glyphs.size(), 2u) << file;
            for (const ShapedGlyph& g : layout.lines[0].glyphs) EXPECT_NE(g.glyph, 0u) << file << " has no such glyph";
            const Ink ink = InkOf(RenderTextImage(*created.font, layout).image);
            // More than 40 pixels is wider than one em at this size, so both glyphs must have left
            // ink.
            EXPECT_GT(ink.right - ink.left, 40) << file;
            EXPECT_GT(ink.bottom - ink.top, 20) << file;
        }
        EXPECT_EQ(MappingsOf(file), 0) << file << " stays mapped after its font";
    }

    const std::filesystem::path empty = root / "empty.ttf";
    std::ofstream(empty).close();
    const std::filesystem::path large = root / "large.ttf";
    std::ofstream(large).close();
    // The file is grown to one byte over the limit by its size alone, without writing that much
    // data.
    std::filesystem::resize_file(large, kMaxFontFileBytes + 1);
    const std::filesystem::path fifo = root / "fifo.ttf";
    // Opening a pipe for reading normally waits for a writer, and there is none here: a loader
    // that did not refuse it first could hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Whatever is not a regular file gets the same message as a missing one. The texts are
    // compared whole, so changing the wording in the loader breaks this table.
    const std::pair<std::filesystem::path, std::string> refused[] = {
        {root / "missing.ttf", "no font file at " + (root / "missing.ttf").string()},
        {root, "no font file at " + root.string()},
        {fifo, "no font file at " + fifo.string()},
        {empty, "the font empty.ttf is empty"},
        {large, "the font file " + large.string() + " is too large"},
    };
    for (const auto& [path, error] : refused) {
        const Font::Created created = Font::FromFile(path);
        EXPECT_FALSE(created.font) << path;
        EXPECT_EQ(created.error, error);
        EXPECT_EQ(MappingsOf(path), 0) << path;
    }
    std::filesystem::remove_all(root);
}

TEST_F(FontTest, FontsAreFoundOnTheSearchPathAndTheDefaultFallsBack) {
    // A folder of this process's own: other checkouts may run the same test at the same time.
    const auto root = std::filesystem::temp_directory_path() / ("tw_font_library_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "a" / "deep");
    std::filesystem::create_directories(root / "empty");
    std::filesystem::copy_file(kDejaVu, root / "a" / "deep" / "Other.ttf");

    // The empty folder comes first, so the search must go on to the second one and then down into
    // its subfolder.
    FontLibrary::SetSearchPath({root / "empty", root / "a"});
    EXPECT_EQ(FontLibrary::Locate("Other.ttf"), root / "a" / "deep" / "Other.ttf");
    // Joined to a search folder, this name and the next would both reach the existing file. They
    // are refused because they contain folders, not because nothing is there.
    EXPECT_FALSE(FontLibrary::Locate("deep/Other.ttf"));
    EXPECT_FALSE(FontLibrary::Locate("../a/deep/Other.ttf"));
    EXPECT_FALSE(FontLibrary::Locate(""));
    // DejaVuSans.ttf is not on this path: the default is the first font file there is.
    auto sink = std::make_shared<CaptureSink>();
    Logger log(sink);
    const auto fallback = FontLibrary::Default(&log);
    ASSERT_TRUE(fallback);
    // Pointers are compared, not names: repeated calls, and Load with the file's own name, must
    // give the very same Font object.
    EXPECT_EQ(fallback, FontLibrary::Default(&log));
    EXPECT_EQ(fallback, FontLibrary::Load("Other.ttf"));

    // A new search path must also drop the default found before, or the old fallback would still
    // be returned here.
    FontLibrary::SetSearchPath({root / "empty"});
    EXPECT_FALSE(FontLibrary::Default(&log));
    EXPECT_FALSE(FontLibrary::Default(&log));
    // Two failed calls give one warning, so the failure is remembered like a success.
    EXPECT_EQ(sink->Count(LogLevel::Warning, "no font found"), 1u);

    // Reset also has to forget that no default was found; otherwise the next call would return
    // none without searching.
    FontLibrary::Reset();  // the default path finds the system's DejaVu Sans
    const auto system = FontLibrary::Default(&log);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->Name(), "DejaVu Sans Book");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace Taleweave::Platform
