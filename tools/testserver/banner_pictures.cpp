/*
 * Paints two small landscapes in memory and encodes them as PNG files without an image library. A
 * picture is built in float RGB on the 0 to 255 scale, back to front: sky gradient, disc, hills,
 * then any extra lights. The encoder turns it into bytes only at the end, so blending loses
 * nothing to rounding between layers. Nothing is cached, so each request for a known name draws
 * and compresses again.
 */
#include "tools/testserver/banner_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/compression.h"

namespace Taleweave::Tools {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 240;

using Rgb = std::array<float, 3>;

struct Picture {
    std::vector<Rgb> pixels = std::vector<Rgb>(static_cast<size_t>(kWidth * kHeight));
    Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y * kWidth + x)]; }

    // Sets every pixel, so it must run before the other layers. Dividing by kHeight - 1 makes row
    // 0 exactly `top` and row 239 exactly `bottom`.
    void Gradient(Rgb top, Rgb bottom) {
        for (int y = 0; y < kHeight; ++y) {
            const float t = static_cast<float>(y) / (kHeight - 1);
            for (int x = 0; x < kWidth; ++x) {
                for (int c = 0; c < 3; ++c) At(x, y)[c] = top[c] + (bottom[c] - top[c]) * t;
            }
        }
    }
    // A disc with a soft edge and a glow of `glow` pixels around it.
    void Disc(float cx, float cy, float r, Rgb colour, float glow) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Signed distance to the rim, negative inside. Coverage is full at d = -0.5, half
                // at 0 and none at 0.5, which smooths the edge over one pixel.
                const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) - r;
                float a = std::clamp(0.5f - d, 0.0f, 1.0f);
                // The glow starts at 35% and fades linearly: with glow 16, a pixel 8 outside the
                // rim gets 0.175. The glow > 0 test also keeps the division from meeting zero.
                if (glow > 0 && d > 0) a = std::max(a, 0.35f * std::clamp(1.0f - d / glow, 0.0f, 1.0f));
                for (int c = 0; c < 3; ++c) At(x, y)[c] += (colour[c] - At(x, y)[c]) * a;
            }
        }
    }
    // Everything below a wave of the given height.
    void Hills(float base, float amplitude, float wavelength, Rgb colour) {
        for (int x = 0; x < kWidth; ++x) {
            // y grows downwards, so subtracting the sine raises a crest: base 196 and amplitude 14
            // put the edge between rows 182 and 210.
            const float top = base - amplitude * std::sin(static_cast<float>(x) / wavelength);
            for (int y = std::max(0, static_cast<int>(top)); y < kHeight; ++y) At(x, y) = colour;
        }
    }
};

// Most significant byte first, as PNG wants: 480 becomes 00 00 01 E0.
void Append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data; hence the
// joined `body`.
void Chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    Append32(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Append32(png, Common::Crc32(body));
}

std::vector<std::uint8_t> Png(const Picture& picture) {
    std::vector<std::uint8_t> rows;
    // One filter byte plus 1440 colour bytes per row, 345,840 in all.
    rows.reserve(static_cast<size_t>((kWidth * 3 + 1) * kHeight));
    for (int y = 0; y < kHeight; ++y) {
        rows.push_back(0);  // no filter
        for (int x = 0; x < kWidth; ++x) {
            for (float c : picture.pixels[static_cast<size_t>(y * kWidth + x)]) {
                rows.push_back(static_cast<std::uint8_t>(std::clamp(c, 0.0f, 255.0f) + 0.5f));
            }
        }
    }
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Append32(header, kWidth);
    Append32(header, kHeight);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", Common::Compress(rows, Common::DeflateFormat::Zlib).value_or(std::vector<std::uint8_t>{}));
    Chunk(png, "IEND", {});
    return png;
}

// A sky from `top` to `bottom` with a sun or moon over hills.
struct Landscape {
    // The callers fill these by position, so reordering the fields would silently change the
    // pictures.
    Rgb top, bottom;
    float discX, discY, discRadius;
    Rgb disc;
    float glow;
    float hillBase, hillHeight, hillWave;
    Rgb hills;
};

Picture Draw(const Landscape& l) {
    Picture p;
    p.Gradient(l.top, l.bottom);
    p.Disc(l.discX, l.discY, l.discRadius, l.disc, l.glow);
    p.Hills(l.hillBase, l.hillHeight, l.hillWave, l.hills);
    return p;
}

Picture Moonlit() {
    Picture p = Draw({{14, 18, 52}, {70, 44, 96}, 372, 70, 34, {246, 240, 214}, 28, 196, 14, 46, {24, 20, 40}});
    for (int i = 0; i < 7; ++i) {
        const float x = 40.0f + 58.0f * static_cast<float>(i);
        p.Disc(x, 150.0f - 10.0f * std::sin(static_cast<float>(i)), 9, {252, 176, 64}, 16);
    }
    return p;
}

Picture Sunrise() {
    // The sun spans rows 128 to 252, and the hills drawn after it hide its lower part.
    return Draw({{255, 214, 150}, {236, 112, 96}, 240, 190, 62, {255, 240, 170}, 40, 206, 8, 70, {86, 58, 84}});
}

}  // namespace

std::optional<std::vector<std::uint8_t>> BannerPicture(std::string_view name) {
    if (name == "moonlit.png") return Png(Moonlit());
    if (name == "sunrise.png") return Png(Sunrise());
    return std::nullopt;
}

}  // namespace Taleweave::Tools
