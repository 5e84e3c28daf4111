/*
 * Writes and reads the binary object image: a header, then a payload that may be compressed.
 * PayloadWriter and PayloadReader mirror each other field by field, so a change to one side's
 * order or width must be made on the other. PackImage wraps a finished payload, and UnpackImage
 * yields the payload for a reader to walk. Unsupported formats are reported to the error sink and
 * give no value, while damaged data throws DeserializationError. BuildBudget separately limits how
 * much may be built from an image of a given size.
 */
#include "common/object_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/compression.h"
#include "common/utf8.h"

namespace Taleweave::Common::ObjectImage {
namespace {

void Report(const ErrorSink& onError, std::string_view message) {
    if (onError) onError(message);
}

}  // namespace

// The returned sink holds references, so both reason and next must outlive it. A new message
// replaces the kept one; trailing newlines are dropped from the kept copy only, and next receives
// the message unchanged.
ErrorSink KeepingReason(std::string& reason, const ErrorSink& next) {
    return [&reason, &next](std::string_view message) {
        reason = message;
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        Report(next, message);
    };
}

namespace {

// Least significant byte first whatever the host's byte order: 0x01020304 is written as 04 03 02
// 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 24));
}

}  // namespace

void PayloadWriter::Int32(std::int32_t v) { PutU32(bytes_, static_cast<std::uint32_t>(v)); }

void PayloadWriter::Float32(float v) { PutU32(bytes_, std::bit_cast<std::uint32_t>(v)); }

// The length counts bytes, not characters, and is written seven bits at a time, lowest first, with
// the high bit set while more follow. A length of 300 becomes AC 02.
void PayloadWriter::String(std::string_view s) {
    std::uint32_t n = static_cast<std::uint32_t>(s.size());
    while (n >= 0x80) {
        bytes_.push_back(static_cast<std::uint8_t>(n | 0x80));
        n >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(n));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

// The width follows from the pool's size and is not stored, so the reader must be given the same
// poolCount to stay in step.
void PayloadWriter::PoolIndex(std::uint32_t index, std::size_t poolCount) {
    switch (PoolIndexWidth(poolCount)) {
        case 1: bytes_.push_back(static_cast<std::uint8_t>(index)); break;
        case 2:
            bytes_.push_back(static_cast<std::uint8_t>(index));
            bytes_.push_back(static_cast<std::uint8_t>(index >> 8));
            break;
        default: PutU32(bytes_, index);
    }
}

// Type codes are not written: the reader numbers the records by position, so their order here
// decides their codes.
void PayloadWriter::TypeTable(std::span<const TypeRecord> types) {
    Int32(static_cast<std::int32_t>(types.size()));
    for (const TypeRecord& record : types) {
        String(record.typeName);
        Byte(static_cast<std::uint8_t>(record.memberNames.size()));
        for (const std::string& member : record.memberNames) String(member);
    }
}

void PayloadWriter::StringPool(std::span<const std::string> pool) {
    Int32(static_cast<std::int32_t>(pool.size()));
    for (const std::string& text : pool) String(text);
}

void PayloadReader::CutShort() { throw DeserializationError("BinarySerializer: data ends before a value is complete"); }

std::uint8_t PayloadReader::Byte() {
    Need(1);
    return data_[at_++];
}

std::int32_t PayloadReader::Int32() {
    // One check covers the four unchecked accesses below, and at_ moves only once it has passed.
    Need(4);
    const std::uint32_t v = static_cast<std::uint32_t>(data_[at_]) | (static_cast<std::uint32_t>(data_[at_ + 1]) << 8) |
                            (static_cast<std::uint32_t>(data_[at_ + 2]) << 16) |
                            (static_cast<std::uint32_t>(data_[at_ + 3]) << 24);
    at_ += 4;
    return static_cast<std::int32_t>(v);
}

float PayloadReader::Float32() { return std::bit_cast<float>(static_cast<std::uint32_t>(Int32())); }

// Reads the length that PayloadWriter::String wrote, AC 02 giving 0x2C + (2 << 7) = 300. At most
// five length bytes are taken, at shifts 0 to 28; a sixth is refused.
std::string PayloadReader::String() {
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        if (shift > 28) throw DeserializationError("BinarySerializer: bad string length");
        const std::uint8_t b = Byte();
        length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) break;
    }
    if (length > 0x7FFFFFFFu) throw DeserializationError("BinarySerializer: bad string length");
    // Checked before any text is copied, so a false length fails without a large allocation.
    Need(length);
    const std::string_view raw(reinterpret_cast<const char*>(data_.data() + at_), length);
    at_ += length;
    // Malformed UTF-8 is repaired rather than refused. The position has already moved by the
    // stored length, so a repair that changes the size does not shift later reads.
    if (IsValidUtf8(raw)) return std::string(raw);
    return SanitizeUtf8(raw);
}

std::uint32_t PayloadReader::PoolIndex(std::size_t poolCount) {
    std::uint32_t index = 0;
    switch (PoolIndexWidth(poolCount)) {
        case 1: index = Byte(); break;
        case 2: {
            Need(2);
            index = static_cast<std::uint32_t>(data_[at_]) | (static_cast<std::uint32_t>(data_[at_ + 1]) << 8);
            at_ += 2;
            break;
        }
        default: index = static_cast<std::uint32_t>(Int32());
    }
    // A negative four-byte index has become a large unsigned one and is caught here too; with an
    // empty pool no index passes.
    if (index >= poolCount) {
        throw DeserializationError("BinarySerializer: pool index " + std::to_string(index) + " outside the pool of " +
                                   std::to_string(poolCount));
    }
    return index;
}

// Rejects a count the remaining bytes cannot hold, so that callers may reserve by it: 1000 items
// of 4 bytes need 4000 bytes left. The product is taken in 64 bits. Negative counts are returned
// as they are, for the caller to judge.
std::int32_t PayloadReader::Count(std::size_t bytesPerItem) {
    const std::int32_t n = Int32();
    if (n > 0 && static_cast<std::uint64_t>(n) * bytesPerItem > Remaining()) CutShort();
    return n;
}

// A negative maxTypes turns the limit off. Exceeding it is reported and gives no table, whereas a
// negative or impossible count throws.
std::optional<std::vector<TypeRecord>> PayloadReader::TypeTable(std::int32_t maxTypes, const ErrorSink& onError) {
    const std::int32_t count = Int32();
    if (maxTypes >= 0 && count > maxTypes) {
        Report(onError, "unimplemented extended types " + std::to_string(count) + " > 127\n");
        return std::nullopt;
    }
    if (count < 0) throw DeserializationError("BinarySerializer: negative type count");
    // A record takes at least two bytes: an empty name and a member count.
    if (static_cast<std::uint64_t>(count) * 2 > Remaining()) CutShort();
    std::vector<TypeRecord> types(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        TypeRecord& record = types[static_cast<std::size_t>(i)];
        // The code is the record's position, so the third record gets 2.
        record.typeCode = static_cast<std::uint8_t>(i);
        record.typeName = String();
        const std::uint8_t members = Byte();
        Need(members);  // each name takes at least its length byte
        record.memberNames.reserve(members);
        for (std::uint8_t m = 0; m < members; ++m) record.memberNames.push_back(String());
    }
    return types;
}

std::vector<std::string> PayloadReader::StringPool() {
    // Even an empty string takes one length byte, so a pool of 10 strings needs at least 10 bytes.
    const std::int32_t count = Count(1);
    if (count < 0) throw DeserializationError("BinarySerializer: negative string pool count");
    std::vector<std::string> pool;
    pool.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) pool.push_back(String());
    return pool;
}

// Four bytes beyond the magic are required as well, which lets UnpackImage read the version byte
// without a size check of its own.
bool HasMagic(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kMagic.size() + 4 && std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) == 0;
}

std::optional<std::vector<std::uint8_t>> PackImage(std::span<const std::uint8_t> payload, Compression compression) {
    std::optional<std::vector<std::uint8_t>> packed;
    switch (compression) {
        case Compression::NoCompression: packed.emplace(payload.begin(), payload.end()); break;
        case Compression::ZlibCompression: packed = Compress(payload, DeflateFormat::Zlib); break;
        case Compression::DeflateCompression: packed = Compress(payload, DeflateFormat::Raw); break;
        default: return std::nullopt;
    }
    if (!packed || payload.size() > 0x7FFFFFFFu) return std::nullopt;
    std::vector<std::uint8_t> image;
    image.reserve(kHeaderSize + packed->size());
    image.insert(image.end(), kMagic.begin(), kMagic.end());
    image.push_back(kFormatVersion);
    image.push_back(static_cast<std::uint8_t>(compression));
    // Length and CRC-32 both describe the payload before compression, not the packed bytes that
    // follow.
    PutU32(image, static_cast<std::uint32_t>(payload.size()));
    PutU32(image, Crc32(payload));
    image.insert(image.end(), packed->begin(), packed->end());
    return image;
}

// For version 1 and for uncompressed images the result only views the caller's bytes, so the image
// must outlive it; an inflated payload is owned by the result.
std::optional<UnpackedPayload> UnpackImage(std::span<const std::uint8_t> image, const ReadLimits& limits,
                                           const ErrorSink& onError) {
    if (!HasMagic(image)) {
        Report(onError, "unsupported format");
        return std::nullopt;
    }
    const std::uint8_t version = image[4];
    if (version == 0 || version > kFormatVersion) {
        Report(onError, "unsupported version " + std::to_string(version));
        return std::nullopt;
    }
    UnpackedPayload result;
    // Version 1 has no compression, length or CRC fields: its payload starts right after the
    // version byte.
    if (version == 1) {
        result.view_ = image.subspan(5);
        return result;
    }
    if (image.size() < kHeaderSize) {
        // The compression, length or CRC field is cut short.
        throw DeserializationError("BinarySerializer: data ends before a value is complete");
    }
    // The length and CRC-32 fields are not checked: damage shows when the payload is read.
    const std::uint8_t compression = image[5];
    const auto packed = image.subspan(kHeaderSize);
    DeflateFormat format = DeflateFormat::Raw;
    switch (compression) {
        case 0: result.view_ = packed; return result;
        case 1: format = DeflateFormat::Zlib; break;
        case 2: format = DeflateFormat::Raw; break;
        default: Report(onError, "unsupported compression " + std::to_string(compression)); return std::nullopt;
    }
    auto inflated = Inflate(packed, format, limits.maxPayloadBytes);
    // Any status but Ok is refused with the same message, and whatever was inflated is dropped.
    if (inflated.status != InflateResult::Status::Ok) {
        Report(onError, "unable to decompress data");
        return std::nullopt;
    }
    result.owns_ = true;
    result.owned_ = std::move(inflated.bytes);
    return result;
}

// The allowance is builtBase plus builtPerImageByte for each image byte, capped at maxBuiltBytes.
// Dividing instead of multiplying avoids overflow: with cap 1000, base 100 and 10 per byte, 90
// bytes give exactly 1000 and 91 take the cap. A zero rate skips the division and leaves the base
// alone.
BuildBudget::BuildBudget(const ReadLimits& limits, std::size_t imageBytes) {
    const std::size_t cap = limits.maxBuiltBytes;
    const std::size_t base = std::min(cap, limits.builtBase);
    if (limits.builtPerImageByte != 0 && imageBytes > (cap - base) / limits.builtPerImageByte) {
        allowance_ = cap;
    } else {
        allowance_ = base + imageBytes * limits.builtPerImageByte;
    }
}

void BuildBudget::Charge(std::size_t bytes) {
    // Comparing with what is left avoids the overflow that spent_ + bytes could have. With 1000
    // allowed and 900 spent, 100 more passes and 101 throws, leaving spent_ unchanged.
    if (bytes > allowance_ - spent_) {
        throw DeserializationError("BinarySerializer: the image would build more than " + std::to_string(allowance_) +
                                   " bytes of objects");
    }
    spent_ += bytes;
}

}  // namespace Taleweave::Common::ObjectImage
