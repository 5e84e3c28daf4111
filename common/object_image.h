#pragma once
// The stored object image: a self-describing byte form of an object graph ("TBSD" header,
// type table, string pool, one root value). This header holds the byte-level pieces shared
// by the typed serializer (common/binary_serializer.h) and the untyped one
// (common/stored_value.h): constants, header packing and unpacking, and the payload codec.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Taleweave::Common {

// How the payload of an image is packed (the header's compression byte).
enum class Compression : std::uint8_t {
    NoCompression = 0,
    ZlibCompression = 1,
    DeflateCompression = 2,
};

namespace ObjectImage {

inline constexpr std::array<std::uint8_t, 4> kMagic = {0x54, 0x42, 0x53, 0x44};  // "TBSD"
inline constexpr std::uint8_t kFormatVersion = 2;
inline constexpr std::size_t kHeaderSize = 14;   // version 2
inline constexpr std::int32_t kMaxTypes = 127;   // class codes 0 to 126
inline constexpr std::size_t kMaxMembers = 255;  // one-byte member count

inline constexpr std::uint8_t kIntCode = 248;
inline constexpr std::uint8_t kFloatCode = 249;
inline constexpr std::uint8_t kStringCode = 250;
inline constexpr std::uint8_t kPooledStringCode = 251;
inline constexpr std::uint8_t kListCode = 252;
inline constexpr std::uint8_t kDictionaryCode = 253;
inline constexpr std::uint8_t kReservedCode = 254;
inline constexpr std::uint8_t kNullCode = 255;

// One record of the type table: the class code, the stored type name and the member names
// in the order in which each object's values follow.
struct TypeRecord {
    std::uint8_t typeCode = 0;
    std::string typeName;
    std::vector<std::string> memberNames;
};

// Limits a reader keeps to, whatever the image claims.
struct ReadLimits {
    std::size_t maxPayloadBytes = std::size_t{64} << 20;  // unpacked payload
    std::size_t maxDepth = 256;                           // nesting of values
    // Memory a read may build (objects, list and dictionary slots, texts): builtBase plus
    // builtPerImageByte for each byte of the image as stored, never more than maxBuiltBytes.
    // A value takes at least one payload byte, but a packed payload byte can stand for a
    // thousand, and one byte can make an object of a hundred bytes or more; real content
    // builds far less than this per stored byte.
    std::size_t builtBase = std::size_t{32} << 20;
    std::size_t builtPerImageByte = 1024;
    std::size_t maxBuiltBytes = std::size_t{1} << 30;
};

// What a read has left to build; both readers charge what they are about to make.
class BuildBudget {
public:
    BuildBudget(const ReadLimits& limits, std::size_t imageBytes);
    // Throws DeserializationError once the read would build more than its allowance.
    void Charge(std::size_t bytes);

private:
    std::size_t allowance_;
    std::size_t spent_ = 0;
};

using ErrorSink = std::function<void(std::string_view message)>;

// Passes the reader's messages on to `next` (when set) and keeps the last in `reason`, without
// its line end: what an unusable header reports is why the image gives nothing.
ErrorSink KeepingReason(std::string& reason, const ErrorSink& next);

}  // namespace ObjectImage

// A graph that cannot be stored (an unsupported number type, nesting beyond the limit).
class SerializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An image that cannot be read on: data cut short, an enumeration name that matches
// nothing, a pool index outside the pool, a failing type resolver, nesting beyond the limit.
class DeserializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace ObjectImage {

// Width in bytes of a pool index for a pool of `poolCount` texts (1, 2 or 4).
constexpr std::size_t PoolIndexWidth(std::size_t poolCount) {
    return poolCount < 256 ? 1 : (poolCount < 65536 ? 2 : 4);
}

// Appends payload values in the image's encoding.
class PayloadWriter {
public:
    void Byte(std::uint8_t b) { bytes_.push_back(b); }
    void Int32(std::int32_t v);
    void Float32(float v);
    void String(std::string_view s);  // LEB128 length, then the UTF-8 bytes
    void PoolIndex(std::uint32_t index, std::size_t poolCount);

    void TypeTable(std::span<const TypeRecord> types);
    void StringPool(std::span<const std::string> pool);

    std::vector<std::uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads payload values; every read past the end throws DeserializationError.
class PayloadReader {
public:
    explicit PayloadReader(std::span<const std::uint8_t> payload) : data_(payload) {}

    std::size_t Remaining() const { return data_.size() - at_; }
    std::uint8_t Byte();
    std::int32_t Int32();
    float Float32();
    std::string String();  // malformed UTF-8 becomes U+FFFD
    std::uint32_t PoolIndex(std::size_t poolCount);
    // A count of values that follow; throws when more values are claimed than bytes remain
    // (every value takes at least one byte). Negative counts are returned as they are.
    std::int32_t Count(std::size_t bytesPerItem = 1);

    // `maxTypes` < 0: no limit. Returns none after reporting the message for too many types.
    std::optional<std::vector<TypeRecord>> TypeTable(std::int32_t maxTypes, const ErrorSink& onError);
    std::vector<std::string> StringPool();

private:
    [[noreturn]] static void CutShort();
    void Need(std::size_t n) const {
        if (Remaining() < n) CutShort();
    }

    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

// A complete image from a finished payload: header with length and CRC-32, payload packed
// as `compression` says. None for an unknown compression value or a packing that fails.
std::optional<std::vector<std::uint8_t>> PackImage(std::span<const std::uint8_t> payload, Compression compression);

// The unpacked payload of an image (CreateReadStream): checks the magic and version and
// inflates the payload within the limits. Reports "unsupported format", "unsupported version
// {0}", "unsupported compression {0}" or "unable to decompress data" to `onError` and gives
// none. For an uncompressed image the payload is a view of `image`.
class UnpackedPayload {
public:
    std::span<const std::uint8_t> Bytes() const { return owns_ ? std::span<const std::uint8_t>(owned_) : view_; }

private:
    friend std::optional<UnpackedPayload> UnpackImage(std::span<const std::uint8_t>, const ReadLimits&,
                                                      const ErrorSink&);
    bool owns_ = false;
    std::span<const std::uint8_t> view_;
    std::vector<std::uint8_t> owned_;
};

std::optional<UnpackedPayload> UnpackImage(std::span<const std::uint8_t> image, const ReadLimits& limits,
                                           const ErrorSink& onError);

// True when the bytes begin like an image (the magic, at least 8 bytes).
bool HasMagic(std::span<const std::uint8_t> bytes);

}  // namespace ObjectImage
}  // namespace Taleweave::Common
