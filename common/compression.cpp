/*
 * Computes CRC-32 values and packs and unpacks DEFLATE data by running zlib in a streaming
 * fashion. Input goes in as pieces that fit zlib's counters, and output passes through a
 * 65535-byte buffer on the stack before it is appended to a growing vector. Each pack or unpack
 * call sets up its own z_stream and ends it before returning, so calls share no changing state.
 */
#include "common/compression.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace Taleweave::Common {
namespace {

constexpr std::size_t kChunk = 65535;

// zlib counts in uInt; feed large buffers in pieces.
constexpr std::size_t kMaxPiece = std::numeric_limits<uInt>::max() / 2;

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> data) { return Crc32WithZeroTail(data, 0); }

std::uint32_t Crc32WithZeroTail(std::span<const std::uint8_t> data, std::size_t zeros) {
    // With a null buffer crc32 gives its starting value, 0, which is also the result for empty
    // data without zeros.
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t n = std::min(kMaxPiece, data.size() - at);
        crc = crc32(crc, data.data() + at, static_cast<uInt>(n));
        at += n;
    }
    static const std::array<Bytef, 4096> kZeros{};
    // 10000 zeros go through as blocks of 4096, 4096 and 1808.
    while (zeros > 0) {
        const std::size_t n = std::min(zeros, kZeros.size());
        crc = crc32(crc, kZeros.data(), static_cast<uInt>(n));
        zeros -= n;
    }
    return static_cast<std::uint32_t>(crc);
}

std::optional<std::vector<std::uint8_t>> Compress(std::span<const std::uint8_t> data, DeflateFormat format) {
    z_stream zs{};
    // Negative window bits make zlib leave out the header and trailer. Inflate must be given the
    // same format to read the result.
    const int windowBits = format == DeflateFormat::Raw ? -15 : 15;
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    // Only a first guess: 300000 bytes reserve 150064. The cap of 16 MiB limits the reservation,
    // not the output.
    out.reserve(std::min<std::size_t>(data.size() / 2 + 64, std::size_t{1} << 24));
    std::array<std::uint8_t, kChunk> buffer{};
    std::size_t at = 0;
    int rc = Z_OK;
    // The body runs once even for empty data, because an empty stream still needs its end written.
    do {
        const std::size_t n = std::min(kMaxPiece, data.size() - at);
        // zlib's input pointer is not const-qualified; it never writes through it.
        zs.next_in = const_cast<Bytef*>(data.data() + at);
        zs.avail_in = static_cast<uInt>(n);
        at += n;
        const int flush = at >= data.size() ? Z_FINISH : Z_NO_FLUSH;
        // A full buffer may mean deflate has more to write. Once room is left over, the current
        // piece is used up and next_in may move on.
        do {
            zs.next_out = buffer.data();
            zs.avail_out = static_cast<uInt>(buffer.size());
            rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&zs);
                return std::nullopt;
            }
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    } while (rc != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

InflateResult Inflate(std::span<const std::uint8_t> input, DeflateFormat format, std::size_t maxOutput) {
    InflateResult result;
    z_stream zs{};
    const int windowBits = format == DeflateFormat::Raw ? -15 : 15;
    // The status starts as Corrupt, so a failed setup is reported that way too.
    if (inflateInit2(&zs, windowBits) != Z_OK) return result;
    std::array<std::uint8_t, kChunk> buffer{};
    std::size_t at = 0;
    bool done = false;
    while (!done) {
        // Refilling earlier would drop the part of the piece that zlib has not read yet.
        if (zs.avail_in == 0 && at < input.size()) {
            const std::size_t n = std::min(kMaxPiece, input.size() - at);
            zs.next_in = const_cast<Bytef*>(input.data() + at);
            zs.avail_in = static_cast<uInt>(n);
            at += n;
        }
        zs.next_out = buffer.data();
        zs.avail_out = static_cast<uInt>(buffer.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = buffer.size() - zs.avail_out;
        // The stored size never exceeds maxOutput, so the subtraction cannot wrap. The test comes
        // before the append, which keeps that true.
        if (produced > maxOutput - result.bytes.size()) {
            result.status = InflateResult::Status::TooLarge;
            inflateEnd(&zs);
            result.bytes.clear();
            return result;
        }
        result.bytes.insert(result.bytes.end(), buffer.data(), buffer.data() + produced);
        switch (rc) {
            // Input after the end marker is ignored.
            case Z_STREAM_END:
                result.complete = true;
                done = true;
                break;
            case Z_OK: break;
            case Z_BUF_ERROR:
                // No progress possible: the input ended before the stream did.
                if (zs.avail_in == 0 && at >= input.size()) {
                    done = true;
                } else if (produced == 0) {
                    inflateEnd(&zs);
                    result.bytes.clear();
                    return result;
                }
                break;
            default:  // Z_DATA_ERROR, Z_MEM_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
                inflateEnd(&zs);
                result.bytes.clear();
                return result;
        }
        // If the buffer was filled exactly, another round is needed, since zlib may still hold
        // output.
        if (!done && zs.avail_in == 0 && at >= input.size() && produced < buffer.size()) {
            // All input consumed and the output buffer was not filled: nothing more to come.
            done = true;
        }
    }
    inflateEnd(&zs);
    result.status = InflateResult::Status::Ok;
    return result;
}

}  // namespace Taleweave::Common
