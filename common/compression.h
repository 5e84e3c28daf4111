#pragma once
// zlib and raw DEFLATE packing, bounded inflating and the CRC-32 of zip and gzip.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Taleweave::Common {

enum class DeflateFormat {
    Raw,   // RFC 1951 data with no header or trailer
    Zlib,  // RFC 1950 stream: two-byte header, DEFLATE data, Adler-32 trailer
};

// CRC-32 (reflected polynomial 0xEDB88320, initial value and final XOR all ones).
std::uint32_t Crc32(std::span<const std::uint8_t> data);
// CRC-32 of `data` followed by `zeros` zero bytes, without allocating them.
std::uint32_t Crc32WithZeroTail(std::span<const std::uint8_t> data, std::size_t zeros);

// Packs `data`; none only when zlib itself fails (out of memory).
std::optional<std::vector<std::uint8_t>> Compress(std::span<const std::uint8_t> data, DeflateFormat format);

struct InflateResult {
    enum class Status {
        Ok,        // the stream ended, or the input ran out (see `complete`)
        Corrupt,   // zlib rejected the data
        TooLarge,  // more than `maxOutput` bytes would come out
    };
    Status status = Status::Corrupt;
    bool complete = false;  // the stream's end marker was reached
    std::vector<std::uint8_t> bytes;
};

// Inflates `input`, producing at most `maxOutput` bytes; memory grows with the output
// actually produced, never with sizes claimed by the data.
InflateResult Inflate(std::span<const std::uint8_t> input, DeflateFormat format, std::size_t maxOutput);

}  // namespace Taleweave::Common
