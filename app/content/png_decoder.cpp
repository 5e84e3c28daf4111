/*
 * Decodes a PNG held in memory through libpng's simplified read API. DecodePng checks the
 * signature, lets libpng parse the header, tests the size against the limits and only then
 * allocates the pixel buffer and decodes into it. The guard owns the libpng state throughout, so
 * each early return releases it.
 */
#include "app/content/png_decoder.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/host/png_file.h"

namespace Taleweave::App {

namespace {

// Frees the simplified-API state on every path out.
struct PngImageGuard {
    png_image image;
    PngImageGuard() {
        // Zeroing leaves the state pointer null, which png_image_free accepts, so the guard may be
        // destroyed before a read has begun.
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImageGuard() { png_image_free(&image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

}  // namespace

bool IsPng(std::span<const std::uint8_t> data) {
    return data.size() >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

std::string DecodePng(std::span<const std::uint8_t> data, Platform::PixelImage& out) {
    if (!IsPng(data)) return "the data is not a PNG image";
    PngImageGuard guard;
    if (png_image_begin_read_from_memory(&guard.image, data.data(), data.size()) == 0) {
        return std::string("the PNG image cannot be read: ") + guard.image.message;
    }
    const long long width = guard.image.width;
    const long long height = guard.image.height;
    if (width <= 0 || height <= 0 || width > Platform::kMaxPngSide || height > Platform::kMaxPngSide ||
        width * height > Platform::kMaxPngPixels) {
        return "the PNG image size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
    }
    // The format is set first because PNG_IMAGE_SIZE computes from it: RGBA takes 4 bytes a pixel,
    // so 2x3 pixels need 24 bytes.
    guard.image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(guard.image));
    if (png_image_finish_read(&guard.image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return std::string("the PNG image cannot be decoded: ") + guard.image.message;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba = std::move(pixels);
    return {};
}

}  // namespace Taleweave::App
