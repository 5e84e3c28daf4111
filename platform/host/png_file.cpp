#include "platform/host/png_file.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

namespace Taleweave::Platform {

namespace {

// Frees the simplified-API state on every path out.
struct PngImageGuard {
    png_image image;
    PngImageGuard() {
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImageGuard() { png_image_free(&image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

}  // namespace

std::string WritePng(const std::string& path, const PixelImage& image) {
    if (image.Empty()) {
        return "cannot write " + path + ": the image is empty";
    }
    const size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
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

std::string ReadPng(const std::string& path, PixelImage& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot read " + path + ": the file cannot be opened";
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // A PNG within the pixel limit is far smaller than this; larger files are refused unread.
    constexpr std::streamoff kMaxFileBytes = kMaxPngPixels * 4 + (1 << 20);
    if (size < 0 || size > kMaxFileBytes) return "cannot read " + path + ": the file is too large";
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return "cannot read " + path;
    Result<PixelImage> image = DecodePng(bytes);
    if (!image) return "cannot read " + path + ": " + image.error();
    out = std::move(*image);
    return {};
}

bool IsPng(std::span<const std::uint8_t> data) {
    return data.size() >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

Result<PixelImage> DecodePng(std::span<const std::uint8_t> data) {
    if (!IsPng(data)) return Fail("the data is not a PNG image");
    PngImageGuard guard;
    if (png_image_begin_read_from_memory(&guard.image, data.data(), data.size()) == 0) {
        return Fail(std::string("the PNG image cannot be read: ") + guard.image.message);
    }
    const long long width = guard.image.width;
    const long long height = guard.image.height;
    if (width <= 0 || height <= 0 || width > kMaxPngSide || height > kMaxPngSide || width * height > kMaxPngPixels) {
        return Fail("the PNG image size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
    }
    guard.image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(guard.image));
    if (png_image_finish_read(&guard.image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return Fail(std::string("the PNG image cannot be decoded: ") + guard.image.message);
    }
    PixelImage out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba = std::move(pixels);
    return out;
}

}  // namespace Taleweave::Platform
