#include "assets/webp_reader.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

// The library's declarations only: it is not linked but opened when the first picture needs it.
#include <webp/decode.h>

#include "assets/byte_reader.h"
#include "platform/core/log.h"
#include "platform/core/shared_library.h"

namespace Taleweave::App::WebPReader {

namespace {

// The library's own types; its functions are looked up at run time.
using DecodeRgbaInto = decltype(&WebPDecodeRGBAInto);
using GetFeatures = decltype(&WebPGetFeaturesInternal);

struct Functions {
    GetFeatures getFeatures = nullptr;
    DecodeRgbaInto decode = nullptr;
};

struct Library {
    std::mutex mutex;
    std::string soname = "libwebp.so.7";
    Platform::SharedLibrary library;
    Functions functions;
};

Library& Lib() {
    static Library library;
    return library;
}

// The header and decoding functions, looked up on first use; none (logged) while either
// cannot be found.
Functions Find() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (lib.functions.decode != nullptr) return lib.functions;
    std::string error;
    if (!lib.library.IsOpen() && !lib.library.Open(lib.soname, &error)) {
        Platform::ProcessLog().Error("WebP Library not found: " + error);
        return {};
    }
    void* features = lib.library.Find("WebPGetFeaturesInternal", &error);
    void* decode = features != nullptr ? lib.library.Find("WebPDecodeRGBAInto", &error) : nullptr;
    if (decode == nullptr) {
        Platform::ProcessLog().Error("LoadWebP function not found in WebP library: " + error);
        return {};
    }
    lib.functions.getFeatures = reinterpret_cast<GetFeatures>(features);
    lib.functions.decode = reinterpret_cast<DecodeRgbaInto>(decode);
    return lib.functions;
}

bool CodeAt(std::span<const std::uint8_t> data, std::uint64_t at, const char* code) {
    if (at + 4 > data.size()) return false;
    return std::memcmp(data.data() + at, code, 4) == 0;
}

}  // namespace

bool IsWebP(std::span<const std::uint8_t> data) {
    return data.size() >= 16 && CodeAt(data, 0, "RIFF") && CodeAt(data, 8, "WEBP");
}

bool GetWebPSize(std::span<const std::uint8_t> data, int& width, int& height) {
    width = 0;
    height = 0;
    const std::uint64_t length = data.size();
    auto byte = [&](std::uint64_t at) -> std::uint32_t { return data[static_cast<std::size_t>(at)]; };
    // The canvas of an extended file, which its still image must fill exactly; 0 without one.
    std::int64_t canvasWidth = 0;
    std::int64_t canvasHeight = 0;
    const auto found = [&](int w, int h) {
        if (canvasWidth != 0 && (w != canvasWidth || h != canvasHeight)) return false;
        width = w;
        height = h;
        return true;
    };
    std::uint64_t pos = 12;
    while (length > 8 && pos < length - 8) {
        const std::uint64_t size = ByteReader::PeekLE(data, pos + 4, 4);
        if (CodeAt(data, pos, "VP8X") && length > 17 && pos < length - 17 && canvasWidth == 0) {
            canvasWidth = static_cast<std::int64_t>(ByteReader::PeekLE(data, pos + 12, 3)) + 1;
            canvasHeight = static_cast<std::int64_t>(ByteReader::PeekLE(data, pos + 15, 3)) + 1;
        } else if (CodeAt(data, pos, "VP8L") && length > 12 && pos < length - 12) {
            const int w = static_cast<int>((byte(pos + 9) | ((byte(pos + 10) & 0x3F) << 8)) + 1);
            const int h =
                static_cast<int>(((byte(pos + 10) >> 6) | (byte(pos + 11) << 2) | ((byte(pos + 12) & 0x0F) << 10)) + 1);
            return found(w, h);
        } else if (CodeAt(data, pos, "VP8 ") && length > 17 && pos < length - 17) {
            // A key frame (bit 0 of the frame tag clear) and its start code, then the sizes.
            if ((byte(pos + 8) & 1) != 0 || byte(pos + 11) != 0x9D || byte(pos + 12) != 0x01 ||
                byte(pos + 13) != 0x2A) {
                return false;
            }
            const int w = static_cast<int>(byte(pos + 14) | ((byte(pos + 15) & 0x3F) << 8));
            const int h = static_cast<int>(byte(pos + 16) | ((byte(pos + 17) & 0x3F) << 8));
            return w > 0 && h > 0 && found(w, h);
        }
        pos += size + (size & 1) + 8;  // 64-bit: a huge size ends the scan instead of wrapping
    }
    return false;
}

void FlipRows(std::span<std::uint8_t> buffer, std::size_t rowBytes, std::size_t rows) {
    if (rowBytes == 0 || rows > buffer.size() / rowBytes) return;
    for (std::size_t i = 0; i < rows / 2; ++i) {
        std::swap_ranges(buffer.begin() + static_cast<std::ptrdiff_t>(i * rowBytes),
                         buffer.begin() + static_cast<std::ptrdiff_t>((i + 1) * rowBytes),
                         buffer.begin() + static_cast<std::ptrdiff_t>((rows - 1 - i) * rowBytes));
    }
}

Common::Result<RawTexture> DecodeRgba(std::span<const std::uint8_t> data) {
    int width = 0;
    int height = 0;
    if (data.empty() || !GetWebPSize(data, width, height)) return Common::Fail("the WebP file has no image chunk");
    const auto outOfRange = [&] {
        return Common::Fail("the WebP picture size " + std::to_string(width) + "x" + std::to_string(height) +
                            " is out of range");
    };
    if (!TextureSizeAllowed(width, height)) return outOfRange();
    const Functions library = Find();
    if (library.decode == nullptr) return Common::Fail("the WebP library cannot be loaded");
    // The library reads the headers first; only a picture it accepts gets its pixel buffer.
    WebPBitstreamFeatures features{};
    const VP8StatusCode status = library.getFeatures(data.data(), data.size(), &features, WEBP_DECODER_ABI_VERSION);
    if (status != VP8_STATUS_OK) {
        return Common::Fail("the WebP decoder refuses the header (status " + std::to_string(static_cast<int>(status)) +
                            ")");
    }
    if (features.has_animation != 0) return Common::Fail("the WebP file is an animation");
    width = features.width;
    height = features.height;
    if (!TextureSizeAllowed(width, height)) return outOfRange();
    RawTexture out;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t rows = static_cast<std::size_t>(height);
    // The decoder writes every byte, so the buffer is not cleared first. With a negative
    // stride from the last row it lays the rows down bottom first, as the GPU takes them.
    out.data.resize(stride * rows);
    std::uint8_t* const lastRow = out.data.data() + stride * (rows - 1);
    const int bottomUp = -static_cast<int>(stride);
    if (library.decode(data.data(), data.size(), lastRow, out.data.size(), bottomUp) == nullptr) {
        // A library that insists on a positive stride: top rows first, then flipped.
        if (library.decode(data.data(), data.size(), out.data.data(), out.data.size(), static_cast<int>(stride)) ==
            nullptr) {
            return Common::Fail("the WebP decoder refuses the data");
        }
        FlipRows(out.data, stride, rows);
    }
    out.width = width;
    out.height = height;
    out.format = Platform::PixelFormat::Rgba32;
    out.mipChain = false;
    return out;
}

Common::Result<std::shared_ptr<Platform::Texture2D>> ReadWebP(std::span<const std::uint8_t> data) {
    const Common::Result<RawTexture> raw = DecodeRgba(data);
    if (!raw) return Common::Fail(raw.error());
    return UploadRawTexture(*raw);
}

void SetLibraryName(std::string soname) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.library.Close();
    lib.functions = {};
    lib.soname = std::move(soname);
}

}  // namespace Taleweave::App::WebPReader
