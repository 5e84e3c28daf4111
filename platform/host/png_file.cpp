/*
 * Converts between PixelImage and PNG through libpng's simplified API, always with 8-bit RGBA on
 * the memory side. ReadPng loads the file under a size limit and passes the bytes to DecodePng,
 * which checks signature, header and dimensions in that order before it allocates pixels. Failures
 * come back as text, and libpng's message is copied into it while the guard still holds the image
 * state.
 */
#include "platform/host/png_file.h"

#include <png.h>

#include <cstring>
#include <utility>

#include "platform/core/file_io.h"

namespace Taleweave::Platform {

namespace {

// Frees the simplified-API state on every path out.
struct PngImageGuard {
    png_image image;
    PngImageGuard() {
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
    }
    // png_image_free does nothing when libpng has already released its state, so it may run after
    // success and failure alike.
    ~PngImageGuard() { png_image_free(&image); }
    // A copy would share libpng's internal pointer, and both destructors would free it.
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

}  // namespace

std::string WritePng(const std::string& path, const PixelImage& image) {
    if (image.Empty()) {
        return "cannot write " + path + ": the image is empty";
    }
    // Widened before multiplying, since 40000 x 40000 x 4 does not fit in an int.
    const size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    // libpng gets a pointer and a stride but no length, so a short buffer would be read past its
    // end.
    if (image.rgba.size() != expected) {
        return "cannot write " + path + ": the pixel buffer does not match the image size";
    }
    PngImageGuard guard;
    guard.image.width = static_cast<png_uint_32>(image.width);
    guard.image.height = static_cast<png_uint_32>(image.height);
    guard.image.format = PNG_FORMAT_RGBA;
    const png_int_32 stride = image.width * 4;
    if (png_image_write_to_file(&guard.image, path.c_str(), 0, image.rgba.data(), stride, nullptr) == 0) {
        return "cannot write " + path + ": " + guard.image.message;
    }
    return {};
}

Result<PixelImage> ReadPng(const std::string& path) {
    // A PNG within the pixel limit is far smaller than this; larger files are refused unread.
    constexpr std::uint64_t kMaxFileBytes = kMaxPngPixels * 4 + (1 << 20);
    const auto bytes = ReadWholeFile(path, kMaxFileBytes);
    if (!bytes) return Fail("cannot read " + path + ": " + bytes.error());
    Result<PixelImage> image = DecodePng(*bytes);
    // Puts the path in front of the decoder's reason, as in "cannot read PATH: the data is not a
    // PNG image".
    if (!image) return Fail("cannot read " + path + ": " + image.error());
    return image;
}

bool IsPng(std::span<const std::uint8_t> data) {
    return data.size() >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

Result<PixelImage> DecodePng(std::span<const std::uint8_t> data) {
    if (!IsPng(data)) return Fail("the data is not a PNG image");
    PngImageGuard guard;
    // Reads the header only. The pixels are read from the same memory later, so data must stay
    // valid until png_image_finish_read returns.
    if (png_image_begin_read_from_memory(&guard.image, data.data(), data.size()) == 0) {
        return Fail(std::string("the PNG image cannot be read: ") + guard.image.message);
    }
    const long long width = guard.image.width;
    const long long height = guard.image.height;
    // Both limits are needed: 16384 x 16384 passes the side limit but has four times the pixels
    // allowed, while 8192 x 8192 is exactly at the pixel limit and passes.
    if (width <= 0 || height <= 0 || width > kMaxPngSide || height > kMaxPngSide || width * height > kMaxPngPixels) {
        return Fail("the PNG image size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
    }
    // Replaces the file's own format, which the header read filled in. It must come before
    // PNG_IMAGE_SIZE, which computes the buffer size from it.
    guard.image.format = PNG_FORMAT_RGBA;
    PixelImage out;
    // Not cleared first: the decoder writes every byte, or the read fails and the buffer goes.
    out.rgba.resize(PNG_IMAGE_SIZE(guard.image));
    if (png_image_finish_read(&guard.image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
        return Fail(std::string("the PNG image cannot be decoded: ") + guard.image.message);
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return out;
}

}  // namespace Taleweave::Platform
