/*
 * Reads atlas text in one pass over its lines and then works out the texture coordinates of each
 * region. A line without a colon opens a page or a region, and a line with one sets a value on the
 * open region or, when none is open, on the latest page. The helpers report bad values by throwing
 * SpineError, which Parse turns into a failed result. Coordinates depend on the page's size, so
 * they are computed after the last line and again when SetPageSize supplies a size the text left
 * out.
 */
#include "player/skeletal/spine/atlas.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "player/skeletal/spine/spine_error.h"

namespace Taleweave::Player::Spine {

namespace {

// The result is a view into the same text. Dropping '\r' matters because Read splits at '\n'
// alone, so CRLF text leaves a '\r' at the end of each line.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, so bytes above 127 must go
        // through unsigned char first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The result holds at least one entry, even for empty text, so Read can use values[0] without a
// size check. "1, 2" gives "1" and "2"; "1," gives "1" and an empty string.
std::vector<std::string_view> SplitValues(std::string_view values) {
    std::vector<std::string_view> out;
    while (true) {
        const size_t comma = values.find(',');
        out.push_back(Trim(values.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        values.remove_prefix(comma + 1);
    }
    return out;
}

// No picture is wider or taller than this: a page size, or a region's place or size, past it
// is refused (an atlas claiming 2147483647 pixels cannot be drawn from any picture).
constexpr int kMaxPixels = 1 << 16;

// What the messages call the atlas: its file, or "atlas".
std::string Where(std::string_view name) { return name.empty() ? std::string("atlas") : std::string(name); }

// Being noreturn, it also serves as a guard: code after a failed check runs only with a good
// value, as where Read dereferences pma.
[[noreturn]] void Fail(std::string_view name, int line, const std::string& what) {
    throw SpineError(Where(name) + " line " + std::to_string(line) + ": " + what);
}

int ToInt(std::string_view text, std::string_view name, int line) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Both tests are needed. ec catches empty text, letters and numbers too large for int, while
    // ptr != end catches text with a valid start, such as "12px". A minus sign is accepted, a plus
    // sign is not.
    if (ec != std::errc() || ptr != end) Fail(name, line, "not a whole number: \"" + std::string(text) + "\"");
    return value;
}

std::vector<int> Ints(const std::vector<std::string_view>& values, size_t count, std::string_view name, int line) {
    // The count must match exactly, so callers can index the result up to count - 1 without
    // checking again.
    if (values.size() != count) {
        Fail(name, line, "expected " + std::to_string(count) + " values, found " + std::to_string(values.size()));
    }
    std::vector<int> out;
    out.reserve(count);
    for (std::string_view v : values) out.push_back(ToInt(v, name, line));
    return out;
}

// Pixel places and sizes: whole numbers within the largest picture.
std::vector<int> Pixels(const std::vector<std::string_view>& values, size_t count, std::string_view name, int line) {
    std::vector<int> out = Ints(values, count, name, line);
    for (const int v : out) {
        // Negative values pass because places and offsets may be below zero; Read refuses negative
        // region sizes later. Both limits are inclusive: 65536 passes and 65537 fails.
        if (v > kMaxPixels || v < -kMaxPixels) {
            Fail(name, line,
                 std::to_string(v) + " pixels is past the largest picture (" + std::to_string(kMaxPixels) + ")");
        }
    }
    return out;
}

// An empty optional means "neither word" and leaves the decision to the caller: "pma" refuses it,
// while "rotate" goes on to read a number.
std::optional<bool> ToBool(std::string_view text) {
    if (EqualsIgnoreCase(text, "true")) return true;
    if (EqualsIgnoreCase(text, "false")) return false;
    return std::nullopt;
}

}  // namespace

std::string AtlasPage::TextureName() const {
    std::string_view file = name;
    if (const size_t slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    // The length test comes first because size() - 4 would wrap around for shorter names.
    // "chars/Hero.PNG" becomes "Hero.PNG" and then "Hero".
    if (file.size() >= 4 && EqualsIgnoreCase(file.substr(file.size() - 4), ".png")) file.remove_suffix(4);
    return std::string(file);
}

Common::Result<Atlas> Atlas::Parse(std::string_view text, std::string_view name) {
    try {
        // Only SpineError becomes a failed result; other exceptions, such as std::bad_alloc, pass
        // through to the caller.
        return Read(text, name);
    } catch (const SpineError& e) {
        return Common::Fail(e.what());
    }
}

Atlas Atlas::Read(std::string_view text, std::string_view name) {
    Atlas atlas;
    atlas.name = std::string(name);
    bool expectPage = true;
    // Points into atlas.regions, where push_back may move the elements. It is therefore cleared
    // before a region is added and taken again from back() afterwards.
    AtlasRegion* region = nullptr;
    int lineNumber = 0;
    // Which sizes a region's text gave, for the defaults filled in when it ends.
    bool hasOriginal = false;

    // The default for the original size waits until the region ends because its keys may come in
    // any order. With "bounds: 1, 2, 3, 4" and no original size, the original becomes 3 x 4. With
    // no region open this does nothing, so calling it repeatedly is fine.
    auto finishRegion = [&]() {
        if (region == nullptr) return;
        if (!hasOriginal) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        region = nullptr;
    };

    size_t pos = 0;
    // pos becomes size() + 1 after the last line, which ends the loop. Text that ends in '\n'
    // gives one more empty line, and that merely closes the open region.
    while (pos <= text.size()) {
        const size_t end = text.find('\n', pos);
        const std::string_view raw =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNumber;
        const std::string_view line = Trim(raw);
        if (line.empty()) {
            finishRegion();
            expectPage = true;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            finishRegion();
            if (expectPage) {
                AtlasPage page;
                page.name = std::string(line);
                atlas.pages.push_back(std::move(page));
                expectPage = false;
            } else {
                if (atlas.pages.empty()) Fail(name, lineNumber, "region before any page");
                AtlasRegion next;
                next.name = std::string(line);
                next.page = static_cast<int>(atlas.pages.size()) - 1;
                atlas.regions.push_back(std::move(next));
                region = &atlas.regions.back();
                hasOriginal = false;
            }
            continue;
        }
        if (atlas.pages.empty()) Fail(name, lineNumber, "value before any page");
        // A value line after a blank line belongs to the latest page, so the next name is a region
        // again. In "p.png", blank, "size: 8, 8", "r", the last line is a region of p.png.
        expectPage = false;
        const std::string_view key = Trim(line.substr(0, colon));
        const std::vector<std::string_view> values = SplitValues(line.substr(colon + 1));
        if (region == nullptr) {
            AtlasPage& page = atlas.pages.back();
            if (key == "size") {
                const std::vector<int> v = Pixels(values, 2, name, lineNumber);
                page.width = v[0];
                page.height = v[1];
            } else if (key == "filter") {
                if (values.size() != 2) Fail(name, lineNumber, "filter takes two values");
                // The second value is the one for magnification. Only "Nearest" turns linear
                // filtering off, so mipmap filter names leave it on.
                page.linearFilter = !EqualsIgnoreCase(values[1], "Nearest");
            } else if (key == "repeat") {
                page.repeat = !EqualsIgnoreCase(values[0], "none");
            } else if (key == "pma") {
                const std::optional<bool> pma = ToBool(values[0]);
                if (!pma) Fail(name, lineNumber, "pma takes true or false");
                page.pma = *pma;
            }
            // "format" and unknown page keys change nothing here.
        } else if (key == "rotate") {
            // The words are tried before the number: "true" gives 90, "false" gives 0, and "270"
            // is stored as 270, which Rotated() does not count as rotated.
            if (const std::optional<bool> rotated = ToBool(values[0])) {
                region->degrees = *rotated ? 90 : 0;
            } else {
                region->degrees = ToInt(values[0], name, lineNumber);
            }
        } else if (key == "xy") {
            const std::vector<int> v = Pixels(values, 2, name, lineNumber);
            region->x = v[0];
            region->y = v[1];
        } else if (key == "size") {
            const std::vector<int> v = Pixels(values, 2, name, lineNumber);
            region->width = v[0];
            region->height = v[1];
        } else if (key == "bounds") {
            const std::vector<int> v = Pixels(values, 4, name, lineNumber);
            region->x = v[0];
            region->y = v[1];
            region->width = v[2];
            region->height = v[3];
        } else if (key == "orig") {
            const std::vector<int> v = Pixels(values, 2, name, lineNumber);
            region->originalWidth = v[0];
            region->originalHeight = v[1];
            hasOriginal = true;
        } else if (key == "offset") {
            const std::vector<int> v = Pixels(values, 2, name, lineNumber);
            region->offsetX = v[0];
            region->offsetY = v[1];
        } else if (key == "offsets") {
            const std::vector<int> v = Pixels(values, 4, name, lineNumber);
            region->offsetX = v[0];
            region->offsetY = v[1];
            region->originalWidth = v[2];
            region->originalHeight = v[3];
            hasOriginal = true;
        } else if (key == "index") {
            region->index = ToInt(values[0], name, lineNumber);
        } else if (key == "split") {
            // Ints rather than Pixels: the picture limit is not applied to "split" and "pad".
            region->splits = Ints(values, 4, name, lineNumber);
        } else if (key == "pad") {
            region->pads = Ints(values, 4, name, lineNumber);
        }
    }
    // Text that ends without a line break leaves its last region open, and that region would miss
    // its default original size.
    finishRegion();
    // This runs after all lines because a page's "size" may still follow its regions, and because
    // original sizes are complete only now. A negative page size is not refused here;
    // ResolveCoordinates treats it like an unknown one.
    for (AtlasRegion& r : atlas.regions) {
        if (r.width < 0 || r.height < 0 || r.originalWidth < 0 || r.originalHeight < 0) {
            throw SpineError(Where(name) + ": region \"" + r.name + "\" has a negative size");
        }
        atlas.ResolveCoordinates(r);
    }
    return atlas;
}

// Searches in file order. The pointer refers to an element of regions, so it is valid only until
// that vector is changed.
const AtlasRegion* Atlas::FindRegion(std::string_view name, int index) const {
    for (const AtlasRegion& r : regions) {
        if (r.name == name && (index < 0 || r.index == index)) return &r;
    }
    return nullptr;
}

void Atlas::SetPageSize(int page, int width, int height) {
    if (page < 0 || page >= static_cast<int>(pages.size())) return;
    AtlasPage& p = pages[static_cast<size_t>(page)];
    // A size that is already known wins, whether it came from the text or from an earlier call. If
    // either side is missing, both are replaced.
    if (p.width > 0 && p.height > 0) return;
    p.width = width;
    p.height = height;
    for (AtlasRegion& r : regions) {
        if (r.page == page) ResolveCoordinates(r);
    }
}

// Reads the page through region.page without a range check, so the index must be valid. Changing a
// page's size or a region's place calls for running this again.
void Atlas::ResolveCoordinates(AtlasRegion& region) const {
    const AtlasPage& page = pages[static_cast<size_t>(region.page)];
    if (page.width <= 0 || page.height <= 0) {
        region.u = region.v = region.u2 = region.v2 = 0.0f;
        return;
    }
    const float pw = static_cast<float>(page.width);
    const float ph = static_cast<float>(page.height);
    // A 30 x 20 region rotated by 90 at (5, 6) covers 20 x 30 pixels. On a 100 x 50 page that
    // gives u 0.05, v 0.12, u2 0.25 and v2 0.72.
    const int footprintW = region.Rotated() ? region.height : region.width;
    const int footprintH = region.Rotated() ? region.width : region.height;
    region.u = static_cast<float>(region.x) / pw;
    region.v = static_cast<float>(region.y) / ph;
    region.u2 = (static_cast<float>(region.x) + static_cast<float>(footprintW)) / pw;
    region.v2 = (static_cast<float>(region.y) + static_cast<float>(footprintH)) / ph;
}

}  // namespace Taleweave::Player::Spine
