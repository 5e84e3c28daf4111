/*
 * Computes MD5 and SHA-256 through OpenSSL's EVP calls and turns bytes into hexadecimal or Base64
 * text. The text overloads of MD5 and Base64 view the string's bytes and pass them on without a
 * copy. Data at hand is hashed in one call and a failure throws; a file goes through Md5Stream
 * piece by piece and a failure gives none instead.
 */
#include "common/digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Taleweave::Common {

namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Md5Digest Md5(std::span<const std::uint8_t> data) {
    Md5Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != digest.size()) {
        throw std::runtime_error("MD5 is not available");
    }
    return digest;
}

Md5Digest Md5(std::string_view text) { return Md5(Bytes(text)); }

std::string ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

std::string Md5Hex(std::span<const std::uint8_t> data) { return ToHex(Md5(data)); }
std::string Md5Hex(std::string_view text) { return ToHex(Md5(text)); }

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    return ToHex(std::span<const std::uint8_t>(digest, length));
}

std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Md5Stream md5;
    bool ok = true;
    std::vector<char> buffer(1 << 16);
    while (ok && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read comes up short and sets the fail state, yet its bytes count: a file of
        // 70000 bytes gives pieces of 65536 and 4464.
        if (in.gcount() > 0) ok = md5.Update(Bytes(std::string_view(buffer.data(), static_cast<size_t>(in.gcount()))));
    }
    // Reaching the end sets eof and fail but not bad, so an empty file still gives the MD5 of no
    // bytes.
    if (!ok || in.bad()) return std::nullopt;
    return md5.FinishHex();
}

struct Md5Stream::Context {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Md5Stream::Md5Stream() : context_(std::make_unique<Context>()) {
    // When no context could be allocated, ok_ stays false, and the short-circuits in Update and
    // FinishHex keep the null pointer away from OpenSSL.
    ok_ = context_->ctx && EVP_DigestInit_ex(context_->ctx.get(), EVP_md5(), nullptr) == 1;
}

// Must stand after Context is defined: unique_ptr needs the complete type to delete it.
Md5Stream::~Md5Stream() = default;

bool Md5Stream::Update(std::span<const std::uint8_t> bytes) {
    ok_ = ok_ && EVP_DigestUpdate(context_->ctx.get(), bytes.data(), bytes.size()) == 1;
    return ok_;
}

std::optional<std::string> Md5Stream::FinishHex() {
    Md5Digest digest{};
    unsigned int length = 0;
    ok_ = ok_ && EVP_DigestFinal_ex(context_->ctx.get(), digest.data(), &length) == 1;
    if (!ok_) return std::nullopt;
    ok_ = false;  // finished
    return ToHex(digest);
}

std::string Base64(std::span<const std::uint8_t> data) {
    // Four characters for each started group of three: 4 bytes give 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also ends each slice with a NUL, which the next slice overwrites or which
    // lands on the string's own terminator.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    // EVP_EncodeBlock takes an int length; encode in slices that are whole groups of 3 bytes.
    constexpr std::size_t kSlice = 3u * (1u << 20);
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < data.size(); offset += kSlice) {
        const std::size_t count = std::min(kSlice, data.size() - offset);
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                            data.data() + offset, static_cast<int>(count)));
    }
    out.resize(written);
    return out;
}

std::string Base64(std::string_view text) { return Base64(Bytes(text)); }

}  // namespace Taleweave::Common
