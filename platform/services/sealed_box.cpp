/*
 * Seals a byte record into one self-contained buffer with OpenSSL's EVP interface and opens it
 * again. Seal lays out magic, nonce, ciphertext and tag in a single allocation and encrypts
 * straight into it; Open finds the same parts by offset, so both must agree on sizes and order.
 * Neither keeps state between calls, and a failed step gives an empty optional rather than partial
 * output.
 */
#include "platform/services/sealed_box.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>

namespace Taleweave::Platform {
namespace {

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

constexpr std::size_t kKeyBytes = 32;

const unsigned char* Ptr(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

bool SealedBox::LooksSealed(std::span<const std::uint8_t> bytes) {
    // The size test comes first so that memcmp never reads past a span shorter than the magic.
    return bytes.size() >= kMagic.size() && std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) == 0;
}

std::optional<std::vector<std::uint8_t>> SealedBox::Seal(std::span<const std::uint8_t> key,
                                                         std::span<const std::uint8_t> plain,
                                                         std::string_view context) {
    // The 1 GiB limit keeps the later cast of the plain size to int lossless.
    if (key.size() != kKeyBytes || plain.size() > (1u << 30)) return std::nullopt;
    // 32 plain bytes give 4 + 12 + 32 + 16 = 64; an empty record still takes 32.
    std::vector<std::uint8_t> out(kMagic.size() + kNonceBytes + plain.size() + kTagBytes);
    std::memcpy(out.data(), kMagic.data(), kMagic.size());
    std::uint8_t* nonce = out.data() + kMagic.size();
    std::uint8_t* body = nonce + kNonceBytes;
    if (RAND_bytes(nonce, static_cast<int>(kNonceBytes)) != 1) return std::nullopt;

    CtxPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The order is fixed by GCM: key and nonce, then the context, then the data, and the tag can
    // be read only after the final call. A null output pointer marks the context as authenticated
    // data that yields no ciphertext.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, Ptr(context), static_cast<int>(context.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), body, &len, plain.data(), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), body + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), body + plain.size()) != 1) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> SealedBox::Open(std::span<const std::uint8_t> key,
                                                         std::span<const std::uint8_t> sealed,
                                                         std::string_view context) {
    if (key.size() != kKeyBytes || !LooksSealed(sealed) || sealed.size() < kMagic.size() + kNonceBytes + kTagBytes) {
        return std::nullopt;
    }
    const std::uint8_t* nonce = sealed.data() + kMagic.size();
    const std::uint8_t* body = nonce + kNonceBytes;
    // Cannot wrap below zero, since the check above requires at least 32 bytes; 64 sealed bytes
    // leave 32 of ciphertext.
    const std::size_t bodyBytes = sealed.size() - kMagic.size() - kNonceBytes - kTagBytes;
    // Copied because the ctrl call takes a non-const pointer, while the sealed bytes are
    // read-only.
    std::vector<std::uint8_t> tag(body + bodyBytes, body + bodyBytes + kTagBytes);
    std::vector<std::uint8_t> plain(bodyBytes);

    CtxPtr ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int finalLen = 0;
    // The tag is compared only in the final call, so it must be set before that. Until then
    // `plain` holds unverified bytes, which is why a mismatch returns none instead of the buffer.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, Ptr(context), static_cast<int>(context.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), plain.data(), &len, body, static_cast<int>(bodyBytes)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), plain.data() + len, &finalLen) != 1) {
        return std::nullopt;
    }
    return plain;
}

}  // namespace Taleweave::Platform
