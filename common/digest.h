#pragma once
// Digests and Base64 of byte ranges (OpenSSL): MD5 (RFC 1321) for content hashes and cache
// names, never for security; SHA-256; lower-case hexadecimal text of any digest.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Taleweave::Common {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(std::span<const std::uint8_t> data);
Md5Digest Md5(std::string_view text);
// 32 lower-case hexadecimal digits.
std::string Md5Hex(std::span<const std::uint8_t> data);
std::string Md5Hex(std::string_view text);
// The MD5 of a file, read in pieces; none when it cannot be read.
std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path);

// The MD5 of bytes given piece by piece.
class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    // False when the digest cannot go on (and for every piece after that).
    bool Update(std::span<const std::uint8_t> bytes);
    // 32 lower-case hexadecimal digits of all the pieces given; none when the digest failed.
    // Once only.
    std::optional<std::string> FinishHex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
    bool ok_ = false;
};
std::string Sha256Hex(std::string_view text);
// Lower-case hexadecimal text of any bytes.
std::string ToHex(std::span<const std::uint8_t> bytes);
// Standard Base64 (with "+", "/" and "=" padding).
std::string Base64(std::span<const std::uint8_t> data);
std::string Base64(std::string_view text);

}  // namespace Taleweave::Common
