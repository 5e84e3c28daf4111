/*
 * Checks atlas reading from small texts written in place and from two fixture files. The
 * parameterised test runs both export syntaxes through one set of expectations, so a new variant
 * needs only another RegionCase. The remaining tests compare the two fixtures with each other,
 * cover page names and sizes supplied later, and check that malformed text is refused with a
 * useful reason.
 */
#include "player/skeletal/spine/atlas.h"

#include <gtest/gtest.h>

#include "player/skeletal/spine/spine_error.h"
#include "player/skeletal/spine/testing/fixtures.h"

namespace Taleweave::Player::Spine {
namespace {

// The cases fill this by position, so the order of the fields must match the order of the values
// in each initializer.
struct RegionCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores, as GoogleTest requires.
    const char* label;
    const char* text;  // one page of 100 x 50 and one region "r"
    int x, y, width, height;
    int offsetX, offsetY, originalWidth, originalHeight;
    int degrees;
    int index;
    std::vector<int> pads;
};

class AtlasRegionTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(AtlasRegionTest, ReadsRegionValues) {
    const RegionCase& c = GetParam();
    const Atlas atlas = Atlas::Parse(c.text).value();
    // ASSERT rather than EXPECT, because regions[0] is read next and would be out of range on an
    // empty list.
    ASSERT_EQ(atlas.pages.size(), 1u);
    ASSERT_EQ(atlas.regions.size(), 1u);
    const AtlasRegion& r = atlas.regions[0];
    EXPECT_EQ(r.name, "r");
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_EQ(r.offsetX, c.offsetX);
    EXPECT_EQ(r.offsetY, c.offsetY);
    EXPECT_EQ(r.originalWidth, c.originalWidth);
    EXPECT_EQ(r.originalHeight, c.originalHeight);
    EXPECT_EQ(r.degrees, c.degrees);
    EXPECT_EQ(r.index, c.index);
    EXPECT_EQ(r.pads, c.pads);
    // The footprint on the page: width and height swap for a quarter turn.
    const int fw = r.Rotated() ? r.height : r.width;
    // For "new_rotated", a 20 x 10 region at (2, 3), the footprint is 10 x 20, so u2 is (2 + 10) /
    // 100 = 0.12 and v2 is (3 + 20) / 50 = 0.46.
    const int fh = r.Rotated() ? r.width : r.height;
    EXPECT_FLOAT_EQ(r.u, static_cast<float>(c.x) / 100.0f);
    EXPECT_FLOAT_EQ(r.v, static_cast<float>(c.y) / 50.0f);
    EXPECT_FLOAT_EQ(r.u2, static_cast<float>(c.x + fw) / 100.0f);
    EXPECT_FLOAT_EQ(r.v2, static_cast<float>(c.y + fh) / 50.0f);
}

// The cases differ in more than syntax. "new_rotate_true" puts the rotation before the bounds, so
// key order must not matter. "new_offsets_index_pad" includes an unknown key, which has to be
// ignored. The "old" texts begin with a blank line, after which a page name must still be
// accepted. "crlf_and_tabs" depends on trimming. Cases without "orig" or "offsets" expect the
// original size to equal the packed one.
INSTANTIATE_TEST_SUITE_P(
    BothSyntaxes, AtlasRegionTest,
    ::testing::Values(
        RegionCase{
            "new_plain", "p.png\nsize: 100, 50\nr\nbounds: 2, 3, 20, 10\n", 2, 3, 20, 10, 0, 0, 20, 10, 0, -1, {}},
        RegionCase{"new_rotated",
                   "p.png\nsize: 100,50\nr\nbounds: 2, 3, 20, 10\nrotate: 90\n",
                   2,
                   3,
                   20,
                   10,
                   0,
                   0,
                   20,
                   10,
                   90,
                   -1,
                   {}},
        RegionCase{"new_rotate_true",
                   "p.png\nsize: 100,50\nr\nrotate: true\nbounds: 0, 0, 4, 8\n",
                   0,
                   0,
                   4,
                   8,
                   0,
                   0,
                   4,
                   8,
                   90,
                   -1,
                   {}},
        RegionCase{"new_offsets_index_pad",
                   "p.png\nsize: 100, 50\npma: true\nr\nindex: 3\nbounds: 1, 1, 8, 6\noffsets: 1, 2, 12, 10\n"
                   "split: 1, 1, 1, 1\npad: 2, 3, 4, 5\ncustom: 7\n",
                   1,
                   1,
                   8,
                   6,
                   1,
                   2,
                   12,
                   10,
                   0,
                   3,
                   {2, 3, 4, 5}},
        RegionCase{"old_plain",
                   "\np.png\nsize: 100,50\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nr\n  rotate: false\n"
                   "  xy: 5, 6\n  size: 30, 20\n  orig: 30, 20\n  offset: 0, 0\n  index: -1\n",
                   5,
                   6,
                   30,
                   20,
                   0,
                   0,
                   30,
                   20,
                   0,
                   -1,
                   {}},
        RegionCase{"old_rotated_stripped",
                   "\np.png\nsize: 100,50\nr\n  rotate: true\n  xy: 5, 6\n  size: 30, 20\n  orig: 34, 25\n"
                   "  offset: 1, 2\n  index: 7\n  pad: -1, -1, 28, 10\n",
                   5,
                   6,
                   30,
                   20,
                   1,
                   2,
                   34,
                   25,
                   90,
                   7,
                   {-1, -1, 28, 10}},
        RegionCase{"crlf_and_tabs",
                   "p.png\r\nsize: 100, 50\r\nr\r\n\tbounds: 1, 2, 3, 4\r\n",
                   1,
                   2,
                   3,
                   4,
                   0,
                   0,
                   3,
                   4,
                   0,
                   -1,
                   {}}),
    [](const ::testing::TestParamInfo<RegionCase>& p) { return p.param.label; });

// The same atlas in both syntaxes must give equal regions in equal order, since the loop pairs
// them by index.
TEST(AtlasTest, FixturesOfBothSyntaxesGiveTheSamePagesAndRegions) {
    const Atlas newer = Atlas::Parse(Testing::ReadFixture("arm-4.atlas")).value();
    const Atlas older = Atlas::Parse(Testing::ReadFixture("arm-3.atlas")).value();
    ASSERT_EQ(newer.pages.size(), 2u);
    ASSERT_EQ(older.pages.size(), 2u);
    EXPECT_EQ(newer.pages[0].name, "arm.png");
    EXPECT_EQ(newer.pages[1].name, "arm2.png");
    EXPECT_EQ(newer.pages[1].TextureName(), "arm2");
    // The premultiplied flag is set in one fixture and not in the other, so it is checked for each
    // and not compared between them.
    EXPECT_TRUE(newer.pages[1].pma);
    EXPECT_FALSE(newer.pages[1].linearFilter);
    EXPECT_FALSE(older.pages[1].pma);
    // Stops the test on a mismatch, because the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ(newer.regions.size(), older.regions.size());
    for (size_t i = 0; i < newer.regions.size(); ++i) {
        const AtlasRegion& a = newer.regions[i];
        const AtlasRegion& b = older.regions[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.page, b.page) << a.name;
        EXPECT_EQ(a.x, b.x) << a.name;
        EXPECT_EQ(a.width, b.width) << a.name;
        EXPECT_EQ(a.degrees, b.degrees) << a.name;
        // The far corners depend on the page size, the place and the rotated footprint together,
        // so they also cover y and height, which are not compared directly.
        EXPECT_FLOAT_EQ(a.u2, b.u2) << a.name;
        EXPECT_FLOAT_EQ(a.v2, b.v2) << a.name;
    }
    // Region names are matched with their case, unlike filter names and flags in the text.
    EXPECT_NE(newer.FindRegion("lower"), nullptr);
    EXPECT_EQ(newer.FindRegion("Lower"), nullptr);
}

TEST(AtlasTest, PageNamesAndSizes) {
    // The first page has no "size". The blank line ends region "r" and makes "second.png" a page
    // instead of another region.
    const Atlas atlas = Atlas::Parse("chars/Hero.PNG\nr\nbounds: 0, 0, 10, 10\n\nsecond.png\nsize: 8, 8\n").value();
    ASSERT_EQ(atlas.pages.size(), 2u);
    EXPECT_EQ(atlas.pages[0].TextureName(), "Hero");
    // Without a size the coordinates wait for the picture.
    EXPECT_FLOAT_EQ(atlas.regions[0].u2, 0.0f);
    Atlas copy = atlas;
    copy.SetPageSize(0, 20, 40);
    // The region is 10 x 10 and the page now 20 x 40, so the far corner is 10 / 20 = 0.5 across
    // and 10 / 40 = 0.25 down.
    EXPECT_FLOAT_EQ(copy.regions[0].u2, 0.5f);
    EXPECT_FLOAT_EQ(copy.regions[0].v2, 0.25f);
    // Text with no names or values is valid and gives an empty atlas, not an error.
    EXPECT_TRUE(Atlas::Parse("").value().pages.empty());
    EXPECT_TRUE(Atlas::Parse("\n\n").value().pages.empty());
}

TEST(AtlasTest, MalformedTextIsRefusedWithItsLine) {
    // Each text breaks one rule. The negative size is within the pixel limit, so it is refused
    // only by the check after the last line. 65537 and -65537 lie one past the limit on either
    // side.
    const char* cases[] = {
        "size: 1, 2\n",                     // a value before any page
        "p.png\nr\nbounds: 1, 2, 3\n",      // too few values
        "p.png\nr\nxy: a, 2\n",             // not a number
        "p.png\npma: maybe\n",              // not a flag
        "p.png\nr\nbounds: 0, 0, -1, 4\n",  // negative size
        // past the largest picture
        "p.png\nsize: 2147483647, 2147483647\n",
        "p.png\nsize: 64, 64\nr\nbounds: 0, 0, 65537, 4\n",
        "p.png\nr\nxy: -65537, 0\n",
        "p.png\nr\nbounds: 0, 0, 4, 4\norig: 4, 2147483647\n",
        "p.png\nr\nbounds: 0, 0, 4, 4\noffsets: 0, 0, 4, 70000\n",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(Atlas::Parse(text)) << text;
    }
    const Common::Result<Atlas> refused = Atlas::Parse("p.png\nr\nbounds: 1, 2, 3\n");
    // The reason is read next, which makes sense only for a failed result.
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("line 3"), std::string::npos) << refused.error();
    // A named atlas is named in the reason.
    const Common::Result<Atlas> named = Atlas::Parse("p.png\nsize: 2147483647, 8\n", "chars/a.atlas");
    ASSERT_FALSE(named);
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the atlas name, the line and the refused value.
    EXPECT_EQ(named.error().rfind("chars/a.atlas line 2: 2147483647 pixels", 0), 0u) << named.error();
    // The largest picture itself reads.
    EXPECT_TRUE(Atlas::Parse("p.png\nsize: 65536, 65536\nr\nbounds: 0, 0, 65536, 65536\n"));
}

}  // namespace
}  // namespace Taleweave::Player::Spine
