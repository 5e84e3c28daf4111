/*
 * Answers how many bytes texture data takes in a given pixel format. Each format is described by a
 * block size in pixels and a byte count per block, with uncompressed formats treated as 1x1
 * blocks. LevelSize combines these into the size of one level, and ChainSize adds up levels that
 * halve each time. The functions keep no state.
 */
#include "platform/render/pixel_format.h"

#include <algorithm>

namespace Taleweave::Platform {

std::string_view PixelFormatName(PixelFormat format) {
    switch (format) {
        case PixelFormat::Alpha8: return "Alpha8";
        case PixelFormat::Argb4444: return "Argb4444";
        case PixelFormat::Rgb24: return "Rgb24";
        case PixelFormat::Rgba32: return "Rgba32";
        case PixelFormat::Argb32: return "Argb32";
        case PixelFormat::Rgb565: return "Rgb565";
        case PixelFormat::Dxt1: return "Dxt1";
        case PixelFormat::Dxt5: return "Dxt5";
        case PixelFormat::Rgba4444: return "Rgba4444";
        case PixelFormat::Bgra32: return "Bgra32";
        case PixelFormat::PvrtcRgb2: return "PvrtcRgb2";
        case PixelFormat::PvrtcRgba2: return "PvrtcRgba2";
        case PixelFormat::PvrtcRgb4: return "PvrtcRgb4";
        case PixelFormat::PvrtcRgba4: return "PvrtcRgba4";
        case PixelFormat::Etc1Rgb: return "Etc1Rgb";
        case PixelFormat::Etc2Rgb: return "Etc2Rgb";
        case PixelFormat::Etc2Rgba1: return "Etc2Rgba1";
        case PixelFormat::Etc2Rgba8: return "Etc2Rgba8";
        case PixelFormat::Astc4x4: return "Astc4x4";
        case PixelFormat::Astc6x6: return "Astc6x6";
        case PixelFormat::Astc8x8: return "Astc8x8";
    }
    // Reached only by a value outside the enumeration, such as a cast integer. Leaving out a
    // default case lets compilers warn when a new format has no name.
    return "unknown";
}

std::string_view RenderTextureFormatName(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::Default: return "Default";
        case RenderTextureFormat::Argb4444: return "Argb4444";
        case RenderTextureFormat::Rgb565: return "Rgb565";
        case RenderTextureFormat::Half: return "Half";
    }
    return "unknown";
}

// Relies on BlockWidth returning more than 1 for each block format. One missing from that switch
// would count as uncompressed here.
bool IsCompressed(PixelFormat format) { return BlockWidth(format) > 1; }

int BlockWidth(PixelFormat format) {
    switch (format) {
        case PixelFormat::Dxt1:
        case PixelFormat::Dxt5:
        case PixelFormat::Etc1Rgb:
        case PixelFormat::Etc2Rgb:
        case PixelFormat::Etc2Rgba1:
        case PixelFormat::Etc2Rgba8:
        case PixelFormat::Astc4x4:
        case PixelFormat::PvrtcRgb4:
        case PixelFormat::PvrtcRgba4: return 4;
        case PixelFormat::PvrtcRgb2:
        case PixelFormat::PvrtcRgba2: return 8;
        case PixelFormat::Astc6x6: return 6;
        case PixelFormat::Astc8x8: return 8;
        default: return 1;
    }
}

int BlockHeight(PixelFormat format) {
    switch (format) {
        case PixelFormat::PvrtcRgb2:
        case PixelFormat::PvrtcRgba2: return 4;
        // The other formats have square blocks, so only the 8x4 ones need a case of their own.
        default: return BlockWidth(format);
    }
}

// Covers pixels and blocks alike, so the result has to be read together with the block size:
// Rgba32 gives 4 bytes for one pixel, Dxt1 gives 8 for sixteen.
int BytesPerBlock(PixelFormat format) {
    switch (format) {
        case PixelFormat::Alpha8: return 1;
        case PixelFormat::Argb4444:
        case PixelFormat::Rgb565:
        case PixelFormat::Rgba4444: return 2;
        case PixelFormat::Rgb24: return 3;
        case PixelFormat::Rgba32:
        case PixelFormat::Argb32:
        case PixelFormat::Bgra32: return 4;
        case PixelFormat::Dxt1:
        case PixelFormat::Etc1Rgb:
        case PixelFormat::Etc2Rgb:
        case PixelFormat::Etc2Rgba1:
        case PixelFormat::PvrtcRgb2:
        case PixelFormat::PvrtcRgba2:
        case PixelFormat::PvrtcRgb4:
        case PixelFormat::PvrtcRgba4: return 8;
        case PixelFormat::Dxt5:
        case PixelFormat::Etc2Rgba8:
        case PixelFormat::Astc4x4:
        case PixelFormat::Astc6x6:
        case PixelFormat::Astc8x8: return 16;
    }
    return 4;
}

size_t LevelSize(PixelFormat format, int width, int height) {
    if (width < 1 || height < 1) return 0;
    const int bw = BlockWidth(format);
    const int bh = BlockHeight(format);
    // Rounds up, since a partly covered block is stored whole. For 5x5 in Dxt1, (5 + 3) / 4 = 2
    // blocks each way, so 2 * 2 * 8 = 32 bytes.
    size_t blocksX = static_cast<size_t>((width + bw - 1) / bw);
    size_t blocksY = static_cast<size_t>((height + bh - 1) / bh);
    // The range test depends on the four PVRTC formats standing together in the enumeration; a
    // format inserted between them would get the minimum too.
    if (format >= PixelFormat::PvrtcRgb2 && format <= PixelFormat::PvrtcRgba4) {
        // PVRTC levels are at least 2x2 blocks.
        blocksX = std::max<size_t>(blocksX, 2);
        blocksY = std::max<size_t>(blocksY, 2);
    }
    return blocksX * blocksY * static_cast<size_t>(BytesPerBlock(format));
}

// Follows the longer side down to 1, rounding down at each step: 8, 4, 2, 1 gives 4. Sizes of 1 or
// less give one level.
int FullMipCount(int width, int height) {
    int levels = 1;
    int side = std::max(width, height);
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

size_t ChainSize(PixelFormat format, int width, int height, int levels) {
    size_t total = 0;
    for (int level = 0; level < levels; ++level) {
        // The shorter side reaches 1 first and stays there while the longer one goes on halving.
        // For 20x5, level 3 is 2x1, because 5 >> 3 is 0 and is raised to 1. Small levels still
        // take a whole block, so a Dxt1 chain ends with several levels of 8 bytes.
        total += LevelSize(format, std::max(1, width >> level), std::max(1, height >> level));
    }
    return total;
}

}  // namespace Taleweave::Platform
