#pragma once
// PixelImage: an RGBA8 picture in memory, rows from the top, four bytes a pixel.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/pixel_buffer.h"

namespace Taleweave::Platform {

struct PixelImage {
    int width = 0;
    int height = 0;
    PixelBytes rgba;  // width * height * 4 bytes, row 0 is the top row (not cleared by resize)

    bool Empty() const { return width <= 0 || height <= 0; }

    // The pixel at column x of row y counted from the top; the caller keeps both in range.
    std::array<uint8_t, 4> At(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
    }
};

}  // namespace Taleweave::Platform
