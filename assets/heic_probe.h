#pragma once
// HeicProbe: recognises HEIC pictures and reads their size from the box structure
// (meta/iprp/ipco/ispe). No texture is made from them on this platform.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/render/texture.h"

namespace Taleweave::App::HeicProbe {

// A window of the file's bytes in which child boxes are searched. A box is a 32-bit big-endian
// size counting its 8-byte head, a 4-character type, then its payload.
struct BoxView {
    explicit BoxView(std::span<const std::uint8_t> bytes)
        : data(bytes), offset(0), length(static_cast<std::int64_t>(bytes.size())) {}
    BoxView(std::span<const std::uint8_t> bytes, std::int64_t at, std::int64_t size)
        : data(bytes), offset(at), length(size) {}

    // The payload of the first child box of the type, or none.
    std::optional<BoxView> Find(std::string_view type) const;
    // The window moved `n` bytes on, or none when it holds no more than `n` bytes.
    std::optional<BoxView> Skip(std::int64_t n) const;
    // A big-endian value at an absolute offset (0 outside the data).
    std::uint32_t Uint32BE(std::int64_t at) const;
    std::uint16_t Uint16BE(std::int64_t at) const;

    std::span<const std::uint8_t> data;
    std::int64_t offset;
    std::int64_t length;
};

// The type's characters equal the bytes at the offset.
bool Matches(std::span<const std::uint8_t> bytes, std::string_view type, std::int64_t offset);
// At least 12 bytes, "typ" at 5 and the brand "heic" or "mif1" at 8.
bool IsHeic(std::span<const std::uint8_t> bytes);
// The picture size from the ispe box; false with both 0 when it cannot be read.
bool TryGetSize(std::span<const std::uint8_t> bytes, int& width, int& height);
// Logs "HEIC is not supported on this platform" when the size could be read; always none.
std::shared_ptr<Platform::Texture2D> Decode(std::span<const std::uint8_t> bytes);

}  // namespace Taleweave::App::HeicProbe
