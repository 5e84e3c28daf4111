#pragma once
// Pixel formats of textures and render textures, with the sizes of their level data.
// Multi-byte pixels of the 16-bit formats are little-endian 16-bit words whose channels run
// from the most significant bits down in the order of the name.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Taleweave::Platform {

enum class PixelFormat {
    Alpha8,     // 1 byte per pixel, alpha only
    Argb4444,   // 16 bits: alpha, red, green, blue
    Rgb24,      // 3 bytes: red, green, blue
    Rgba32,     // 4 bytes: red, green, blue, alpha
    Argb32,     // 4 bytes: alpha, red, green, blue
    Rgb565,     // 16 bits: red 5, green 6, blue 5
    Dxt1,       // BC1 blocks of 4x4 pixels, 8 bytes
    Dxt5,       // BC3 blocks of 4x4 pixels, 16 bytes
    Rgba4444,   // 16 bits: red, green, blue, alpha
    Bgra32,     // 4 bytes: blue, green, red, alpha
    PvrtcRgb2,  // PVRTC 2 bits per pixel
    PvrtcRgba2,
    PvrtcRgb4,  // PVRTC 4 bits per pixel
    PvrtcRgba4,
    Etc1Rgb,    // ETC1 blocks, 8 bytes per 4x4
    Etc2Rgb,    // ETC2 RGB8 blocks, 8 bytes
    Etc2Rgba1,  // ETC2 RGB8 with punch-through alpha, 8 bytes
    Etc2Rgba8,  // ETC2 RGBA8 with EAC alpha, 16 bytes
    Astc4x4,    // ASTC LDR blocks of 16 bytes
    Astc6x6,
    Astc8x8,
};

// Colour formats a render texture can have.
enum class RenderTextureFormat {
    Default,   // RGBA, 8 bits per channel
    Argb4444,  // 16-bit with alpha
    Rgb565,    // 16-bit without alpha
    Half,      // RGBA, a 16-bit float per channel: values below 0 and above 1 reach the blend
               // stage unclamped, as the burn and dodge blend modes need
};

std::string_view PixelFormatName(PixelFormat format);
std::string_view RenderTextureFormatName(RenderTextureFormat format);

bool IsCompressed(PixelFormat format);
// Width and height of one block (1 for uncompressed formats).
int BlockWidth(PixelFormat format);
int BlockHeight(PixelFormat format);
// Bytes of one pixel (uncompressed) or one block (compressed).
int BytesPerBlock(PixelFormat format);

// Bytes of one level of the given size, tightly packed; 0 for a size below 1.
size_t LevelSize(PixelFormat format, int width, int height);
// Number of levels of a full mip chain down to 1x1.
int FullMipCount(int width, int height);
// Bytes of `levels` levels starting at the given size, each level halving (at least 1).
size_t ChainSize(PixelFormat format, int width, int height, int levels);

}  // namespace Taleweave::Platform
