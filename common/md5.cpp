/*
 * Computes MD5 through OpenSSL's EVP interface and writes digests as hexadecimal text. The text
 * overloads hash the string's bytes as they stand, so equal bytes give equal digests through
 * either overload.
 */
#include "common/md5.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace Taleweave::Common {

Md5Digest Md5(std::span<const std::uint8_t> data) {
    Md5Digest digest{};
    // The owning pointer frees the context on the throwing path too.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned int length = 0;
    // Short-circuiting keeps a null context from reaching OpenSSL; the final length must be 16.
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size()) {
        throw std::runtime_error("MD5 is not available");
    }
    return digest;
}

Md5Digest Md5(std::string_view text) {
    return Md5(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High half first, with leading zeros kept: 0x0A becomes "0a".
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

std::string Md5Hex(std::span<const std::uint8_t> data) { return ToHex(Md5(data)); }
std::string Md5Hex(std::string_view text) { return ToHex(Md5(text)); }

}  // namespace Taleweave::Common
