/*
 * MD5 and Base64 for content delivery, both done by OpenSSL's EVP functions. The string_view
 * overloads only view the same bytes as unsigned and pass them on, so text and binary input of
 * equal bytes give equal results.
 */
#include "assets/delivery/digest.h"

#include <openssl/evp.h>

#include <algorithm>

namespace Taleweave::App {

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 16> digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

std::array<std::uint8_t, 16> Md5(std::string_view text) {
    return Md5(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Md5Hex(std::span<const std::uint8_t> data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto digest = Md5(data);
    std::string hex;
    hex.reserve(32);
    // The high half of each byte comes first: 0x4f gives "4f", and 0x0a keeps its leading zero as
    // "0a".
    for (const std::uint8_t byte : digest) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}

std::string Md5Hex(std::string_view text) {
    return Md5Hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Base64(std::span<const std::uint8_t> data) {
    // Four characters for each started group of three bytes: 0 bytes need 0, 1 to 3 need 4, and 4
    // need 8.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    // EVP_EncodeBlock takes an int length; encode in slices that are whole groups of 3 bytes.
    constexpr std::size_t kSlice = 3u * (1u << 20);
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < data.size(); offset += kSlice) {
        // Just the last slice can end in a partial group, so "=" padding cannot land in the middle
        // of the output.
        const std::size_t count = std::min(kSlice, data.size() - offset);
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                            data.data() + offset, static_cast<int>(count)));
    }
    out.resize(written);
    return out;
}

std::string Base64(std::string_view text) {
    return Base64(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace Taleweave::App
