#pragma once
// CacheCipher: the cipher of enciphered local copies: Rijndael in CBC mode with zero padding,
// key and block both 128 or both 256 bits wide (256-bit Rijndael blocks are not AES, so no
// library of the system provides them). The IV text is the user's (the web resource provider
// is given its own); CacheIv is the one every existing enciphered copy was written with.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::App {

enum class CipherWidth { Bits128 = 0, Bits256 = 1 };

class CacheCipher {
public:
    static constexpr std::string_view kDefaultCacheIv = "QW4RPLM8-ZD3KVBN6-HC7YTXG2-UA5EF";

    // Output rounded up to whole blocks, the tail filled with zero bytes. None when the key or
    // IV text does not give exactly one block's worth of UTF-8 bytes.
    static std::optional<std::vector<std::uint8_t>> Encrypt(std::span<const std::uint8_t> bytes,
                                                            std::string_view ivText, std::string_view keyText,
                                                            CipherWidth width);
    // As long as the input (the padding's zero bytes stay); none for a bad key, IV or an input
    // that is not whole blocks.
    static std::optional<std::vector<std::uint8_t>> Decrypt(std::span<const std::uint8_t> bytes,
                                                            std::string_view ivText, std::string_view keyText,
                                                            CipherWidth width);

    // The IV text of the cached copies: kDefaultCacheIv.
    static std::string CacheIv() { return std::string(kDefaultCacheIv); }
};

}  // namespace Taleweave::App
