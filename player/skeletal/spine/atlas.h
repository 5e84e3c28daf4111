#pragma once
// The text atlas of a skeleton: pages (one picture each) and the regions packed on them.
// Both export syntaxes are read:
//   older:  region keys "rotate: true|false|<degrees>", "xy", "size", "orig", "offset",
//           "index", "split", "pad"
//   newer:  region keys "bounds: x, y, width, height", "offsets: left, bottom, originalWidth,
//           originalHeight", "rotate", "index", "split", "pad", and any other key (ignored)
// Pages are introduced by a name line at the start of the text or after a blank line, and
// take the keys "size", "format", "filter", "repeat" and "pma". A region's width and height
// are its packed size in its own (unrotated) orientation; a region rotated by 90 degrees
// occupies height x width pixels of the page, its picture turned a quarter counter-clockwise.
// Page sizes and region places and sizes past 65536 pixels are refused: no picture is larger.

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace Taleweave::Player::Spine {

struct AtlasPage {
    std::string name;  // the page line as written ("hero.png")
    int width = 0;     // from "size"; 0 when the atlas does not say
    int height = 0;
    bool pma = false;          // the picture's colours are premultiplied by its alpha
    bool linearFilter = true;  // "filter" names Linear (or a mipmap filter) for magnification
    bool repeat = false;       // "repeat" other than "none"

    // The file name without its directory and a ".png" ending: "chars/Hero.png" -> "Hero".
    std::string TextureName() const;
};

struct AtlasRegion {
    std::string name;
    int page = 0;  // index into Atlas::pages
    int x = 0;     // top-left corner on the page, pixels from the page's top-left
    int y = 0;
    int width = 0;  // packed size, unrotated
    int height = 0;
    int offsetX = 0;  // whitespace stripped at the left and bottom of the original picture
    int offsetY = 0;
    int originalWidth = 0;
    int originalHeight = 0;
    int degrees = 0;  // 0 or 90 (other values are kept but drawn unrotated)
    int index = -1;
    std::vector<int> splits;
    std::vector<int> pads;
    // Texture coordinates of the packed footprint (v from the page's top).
    float u = 0.0f;
    float v = 0.0f;
    float u2 = 0.0f;
    float v2 = 0.0f;

    bool Rotated() const { return degrees == 90; }
};

class Atlas {
public:
    // Reads atlas text; fails with the reason, naming the line, for malformed text. Text
    // without a page gives an atlas without pages. `name` (the file the text was read from)
    // names the atlas in the reasons, here and in the skeleton reader's.
    static Common::Result<Atlas> Parse(std::string_view text, std::string_view name = {});

    // The first region of that name (exact) and index; with index -1 any index.
    const AtlasRegion* FindRegion(std::string_view name, int index = -1) const;
    // Sets a page's size where the atlas left it out (from its picture) and works out the
    // texture coordinates of its regions again.
    void SetPageSize(int page, int width, int height);

    std::string name;  // as given to Parse; may be empty
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;

private:
    // Parse's reading; throws SpineError.
    static Atlas Read(std::string_view text, std::string_view name);
    void ResolveCoordinates(AtlasRegion& region) const;
};

}  // namespace Taleweave::Player::Spine
