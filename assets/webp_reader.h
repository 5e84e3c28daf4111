#pragma once
// WebPReader: textures from WebP files. The container and the size of the first lossy or
// lossless image chunk are read here; the headers are checked and the pixels decoded by
// libwebp, which is loaded at run time when the first WebP picture needs it (a failed load is
// tried again next time).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "assets/raw_texture.h"
#include "common/result.h"

namespace Taleweave::App::WebPReader {

// At least 16 bytes, "RIFF" at 0 and "WEBP" at 8.
bool IsWebP(std::span<const std::uint8_t> data);
// The size of the first lossy or lossless image chunk; false with both 0 when there is none,
// when a lossy one is not a key frame with its start code, or when it does not fill the canvas
// of the file's extended header.
bool GetWebPSize(std::span<const std::uint8_t> data, int& width, int& height);
// Reverses the order of `rows` rows of `rowBytes` bytes in place.
void FlipRows(std::span<std::uint8_t> buffer, std::size_t rowBytes, std::size_t rows);
// Decodes into RGBA rows from the bottom (as the GPU takes them); fails when the library is
// missing, or refuses the headers (the pixel buffer is made only for a still picture whose
// headers it accepts, of the size it reads) or the data.
Common::Result<RawTexture> DecodeRgba(std::span<const std::uint8_t> data);
// A texture of the file, or why there is none.
Common::Result<std::shared_ptr<Platform::Texture2D>> ReadWebP(std::span<const std::uint8_t> data);

// The shared library to load ("libwebp.so.7" unless set); setting it forgets a loaded one.
void SetLibraryName(std::string soname);

}  // namespace Taleweave::App::WebPReader
