/*
 * Recognises HEIC data and finds the picture size by walking nested boxes, without decoding any
 * picture. A BoxView is a window onto the bytes; Find narrows it to the payload of a child box and
 * Skip drops leading bytes. TryGetSize chains these steps, and the first one that fails ends the
 * walk.
 */
#include "assets/heic_probe.h"

#include "assets/byte_reader.h"
#include "assets/raw_texture.h"
#include "platform/core/log.h"

namespace Taleweave::App::HeicProbe {

bool Matches(std::span<const std::uint8_t> bytes, std::string_view type, std::int64_t offset) {
    // A negative offset must be refused before the cast, which would turn it into a huge unsigned
    // value.
    if (offset < 0 || static_cast<std::uint64_t>(offset) + type.size() > bytes.size()) return false;
    for (std::size_t i = 0; i < type.size(); ++i) {
        if (bytes[static_cast<std::size_t>(offset) + i] != static_cast<std::uint8_t>(type[i])) return false;
    }
    return true;
}

std::uint32_t BoxView::Uint32BE(std::int64_t at) const {
    return at < 0 ? 0 : ByteReader::PeekBE(data, static_cast<std::uint64_t>(at), 4);
}

std::uint16_t BoxView::Uint16BE(std::int64_t at) const {
    return at < 0 ? 0 : static_cast<std::uint16_t>(ByteReader::PeekBE(data, static_cast<std::uint64_t>(at), 2));
}

std::optional<BoxView> BoxView::Find(std::string_view type) const {
    const std::int64_t end = offset + length - 8;
    for (std::int64_t p = offset; p < end;) {
        // The signed cast makes sizes from 0x80000000 up negative. Sizes below 1 end the search,
        // so p moves forward on every pass.
        const std::int64_t size = static_cast<std::int32_t>(Uint32BE(p));
        if (size < 1 || size > offset + length - p) return std::nullopt;
        // The header is a four-byte size and a four-byte type: a box at 0 with size 24 has its
        // payload at 8, 16 bytes long, and the next box starts at 24.
        if (Matches(data, type, p + 4)) return BoxView(data, p + 8, size - 8);
        p += size;
    }
    return std::nullopt;
}

std::optional<BoxView> BoxView::Skip(std::int64_t n) const {
    if (n >= length) return std::nullopt;
    return BoxView(data, offset + n, length - n);
}

bool IsHeic(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 12 && Matches(bytes, "typ", 5) && (Matches(bytes, "heic", 8) || Matches(bytes, "mif1", 8));
}

bool TryGetSize(std::span<const std::uint8_t> bytes, int& width, int& height) {
    width = 0;
    height = 0;
    std::optional<BoxView> box = BoxView(bytes).Find("meta");
    // meta and ispe begin with four bytes of version and flags, which precede their content.
    if (box) box = box->Skip(4);
    if (box) box = box->Find("iprp");
    if (box) box = box->Find("ipco");
    if (box) box = box->Find("ispe");
    if (box) box = box->Skip(4);
    if (!box) return false;
    // Width and height are four-byte big-endian fields, of which the low two bytes are read: 00 00
    // 0F C0 gives 4032.
    const int w = box->Uint16BE(box->offset + 2);
    const int h = box->Uint16BE(box->offset + 6);
    if (h == 0 || w <= 0) return false;
    width = w;
    height = h;
    return true;
}

std::shared_ptr<Platform::Texture2D> Decode(std::span<const std::uint8_t> bytes) {
    int width = 0;
    int height = 0;
    // The error is logged only when a size can be read; the result is null either way.
    if (!bytes.empty() && TryGetSize(bytes, width, height)) {
        Platform::ProcessLog().Error("HEIC is not supported on this platform");
    }
    return nullptr;
}

}  // namespace Taleweave::App::HeicProbe
