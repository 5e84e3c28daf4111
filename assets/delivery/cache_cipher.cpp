/*
 * Enciphers and deciphers byte buffers with Rijndael in CBC mode, computing the S-boxes instead of
 * listing them. Encrypt and Decrypt differ only in the flag they pass to Run, which checks the
 * lengths, builds a Rijndael from the key, copies the input into a buffer of whole blocks and
 * works through it in place. A Rijndael object does not change once its constructor has expanded
 * the key; the bytes that link one block to the next live in Run. The S-box tables are shared by
 * all instances and built on first use.
 */
#include "assets/delivery/cache_cipher.h"

#include <algorithm>
#include <array>

namespace Taleweave::App {

namespace {

// Rijndael with Nb = Nk = 4 or 8 (32-bit words), Nr = max(Nb, Nk) + 6.
class Rijndael {
public:
    // The key must hold 4 * words bytes; Run checks this before constructing. 4 words give 10
    // rounds, 8 words give 14.
    Rijndael(std::span<const std::uint8_t> key, int words) : nb_(words), nk_(words), nr_(words + 6) { ExpandKey(key); }

    int BlockBytes() const { return 4 * nb_; }

    void EncryptBlock(std::uint8_t* block) const {
        AddRoundKey(block, 0);
        for (int round = 1; round <= nr_; ++round) {
            for (int i = 0; i < BlockBytes(); ++i) block[i] = Tables().sbox[block[i]];
            ShiftRows(block, false);
            // The last round has no column mixing, and DecryptBlock relies on that.
            if (round != nr_) MixColumns(block, false);
            AddRoundKey(block, round);
        }
    }

    // Undoes EncryptBlock from the last round key back to the first. Each round key comes off
    // before the columns are unmixed, the reverse of the order they went on. Key 0 was added
    // before any mixing, so round 0 has nothing to unmix.
    void DecryptBlock(std::uint8_t* block) const {
        AddRoundKey(block, nr_);
        for (int round = nr_ - 1; round >= 0; --round) {
            ShiftRows(block, true);
            for (int i = 0; i < BlockBytes(); ++i) block[i] = Tables().inverse[block[i]];
            AddRoundKey(block, round);
            if (round != 0) MixColumns(block, true);
        }
    }

private:
    struct SboxTables {
        std::array<std::uint8_t, 256> sbox{};
        std::array<std::uint8_t, 256> inverse{};
    };

    // Product in GF(2^8): XORs together shifted copies of a, folding the bit that leaves the byte
    // back in as 0x1B. Mul(0x80, 2) therefore yields 0x1B.
    static std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
        std::uint8_t product = 0;
        while (b) {
            if (b & 1) product ^= a;
            a = static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
            b >>= 1;
        }
        return product;
    }

    static const SboxTables& Tables() {
        static const SboxTables kTables = [] {
            SboxTables t;
            for (int x = 0; x < 256; ++x) {
                // Multiplicative inverse as x^254, then the affine map.
                std::uint8_t inv = 1;
                std::uint8_t power = static_cast<std::uint8_t>(x);
                for (int e = 254; e; e >>= 1) {
                    if (e & 1) inv = Mul(inv, power);
                    power = Mul(power, power);
                }
                if (x == 0) inv = 0;
                // The affine map XORs inv with its rotations by 1 to 4 bits, then with 0x63. For x
                // = 1, inv is 1: 1 ^ 2 ^ 4 ^ 8 ^ 16 = 0x1F, and 0x1F ^ 0x63 = 0x7C.
                std::uint8_t s = inv;
                for (int shift = 1; shift <= 4; ++shift) {
                    s ^= static_cast<std::uint8_t>((inv << shift) | (inv >> (8 - shift)));
                }
                s ^= 0x63;
                t.sbox[static_cast<std::size_t>(x)] = s;
                t.inverse[s] = static_cast<std::uint8_t>(x);
            }
            return t;
        }();
        return kTables;
    }

    void ExpandKey(std::span<const std::uint8_t> key) {
        // One round key of nb_ words for the start and one for each round: 44 words for 4-word
        // blocks, 120 for 8-word ones.
        const int total = nb_ * (nr_ + 1);
        words_.assign(static_cast<std::size_t>(total), {});
        for (int i = 0; i < nk_; ++i) {
            for (int b = 0; b < 4; ++b)
                words_[static_cast<std::size_t>(i)][b] = key[static_cast<std::size_t>(4 * i + b)];
        }
        std::uint8_t rcon = 1;
        for (int i = nk_; i < total; ++i) {
            auto temp = words_[static_cast<std::size_t>(i - 1)];
            if (i % nk_ == 0) {
                std::rotate(temp.begin(), temp.begin() + 1, temp.end());
                for (auto& b : temp) b = Tables().sbox[b];
                temp[0] ^= rcon;
                // Doubles in the field, not as a plain integer: 0x80 is followed by 0x1B, where a
                // byte shift would leave 0.
                rcon = Mul(rcon, 2);
            } else if (nk_ > 6 && i % nk_ == 4) {
                // Reached with 8-word keys only, halfway through each group of eight words:
                // substitution without the rotation or the constant.
                for (auto& b : temp) b = Tables().sbox[b];
            }
            for (int b = 0; b < 4; ++b) {
                words_[static_cast<std::size_t>(i)][b] = words_[static_cast<std::size_t>(i - nk_)][b] ^ temp[b];
            }
        }
    }

    void AddRoundKey(std::uint8_t* block, int round) const {
        for (int c = 0; c < nb_; ++c) {
            const auto& word = words_[static_cast<std::size_t>(round * nb_ + c)];
            for (int r = 0; r < 4; ++r) block[4 * c + r] ^= word[r];
        }
    }

    // Row r moves left by its offset: 0, 1, 2, 3 for 4-word blocks; 0, 1, 3, 4 for 8-word ones.
    void ShiftRows(std::uint8_t* block, bool inverse) const {
        static constexpr int kOffsets4[4] = {0, 1, 2, 3};
        static constexpr int kOffsets8[4] = {0, 1, 3, 4};
        const int* offsets = nb_ == 8 ? kOffsets8 : kOffsets4;
        std::array<std::uint8_t, 8> row{};
        for (int r = 1; r < 4; ++r) {
            // Moving left by nb_ minus the offset completes the turn: row 2 of an 8-word block
            // goes 3 left, then 5 left to undo it.
            const int shift = inverse ? nb_ - offsets[r] : offsets[r];
            for (int c = 0; c < nb_; ++c) row[static_cast<std::size_t>(c)] = block[4 * ((c + shift) % nb_) + r];
            for (int c = 0; c < nb_; ++c) block[4 * c + r] = row[static_cast<std::size_t>(c)];
        }
    }

    void MixColumns(std::uint8_t* block, bool inverse) const {
        for (int c = 0; c < nb_; ++c) {
            std::uint8_t* col = block + 4 * c;
            // All four results need the old bytes, so these are copied before col is overwritten.
            const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
            if (!inverse) {
                col[0] = static_cast<std::uint8_t>(Mul(a0, 2) ^ Mul(a1, 3) ^ a2 ^ a3);
                col[1] = static_cast<std::uint8_t>(a0 ^ Mul(a1, 2) ^ Mul(a2, 3) ^ a3);
                col[2] = static_cast<std::uint8_t>(a0 ^ a1 ^ Mul(a2, 2) ^ Mul(a3, 3));
                col[3] = static_cast<std::uint8_t>(Mul(a0, 3) ^ a1 ^ a2 ^ Mul(a3, 2));
            } else {
                col[0] = static_cast<std::uint8_t>(Mul(a0, 14) ^ Mul(a1, 11) ^ Mul(a2, 13) ^ Mul(a3, 9));
                col[1] = static_cast<std::uint8_t>(Mul(a0, 9) ^ Mul(a1, 14) ^ Mul(a2, 11) ^ Mul(a3, 13));
                col[2] = static_cast<std::uint8_t>(Mul(a0, 13) ^ Mul(a1, 9) ^ Mul(a2, 14) ^ Mul(a3, 11));
                col[3] = static_cast<std::uint8_t>(Mul(a0, 11) ^ Mul(a1, 13) ^ Mul(a2, 9) ^ Mul(a3, 14));
            }
        }
    }

    int nb_;
    int nk_;
    int nr_;
    std::vector<std::array<std::uint8_t, 4>> words_;
};

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<std::vector<std::uint8_t>> Run(std::span<const std::uint8_t> bytes, std::string_view ivText,
                                             std::string_view keyText, CipherWidth width, bool encrypt) {
    const std::size_t blockBytes = width == CipherWidth::Bits256 ? 32 : 16;
    if (keyText.size() != blockBytes || ivText.size() != blockBytes) return std::nullopt;
    if (!encrypt && bytes.size() % blockBytes != 0) return std::nullopt;
    const Rijndael cipher(AsBytes(keyText), static_cast<int>(blockBytes / 4));
    // Rounds up to whole blocks: 33 bytes at 32 a block give (33 + 31) / 32 * 32 = 64, the last 31
    // staying zero. Empty input gives an empty result, not a failure.
    std::vector<std::uint8_t> out((bytes.size() + blockBytes - 1) / blockBytes * blockBytes, 0);
    std::copy(bytes.begin(), bytes.end(), out.begin());
    std::array<std::uint8_t, 32> chain{};
    std::copy_n(ivText.begin(), blockBytes, chain.begin());
    std::array<std::uint8_t, 32> saved{};
    for (std::size_t at = 0; at < out.size(); at += blockBytes) {
        std::uint8_t* block = out.data() + at;
        if (encrypt) {
            for (std::size_t i = 0; i < blockBytes; ++i) block[i] ^= chain[i];
            cipher.EncryptBlock(block);
            std::copy_n(block, blockBytes, chain.begin());
        } else {
            // Deciphering in place destroys the enciphered block, which the next block needs as
            // its chain value, so it is saved first.
            std::copy_n(block, blockBytes, saved.begin());
            cipher.DecryptBlock(block);
            for (std::size_t i = 0; i < blockBytes; ++i) block[i] ^= chain[i];
            chain = saved;
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> CacheCipher::Encrypt(std::span<const std::uint8_t> bytes,
                                                              std::string_view ivText, std::string_view keyText,
                                                              CipherWidth width) {
    return Run(bytes, ivText, keyText, width, true);
}

std::optional<std::vector<std::uint8_t>> CacheCipher::Decrypt(std::span<const std::uint8_t> bytes,
                                                              std::string_view ivText, std::string_view keyText,
                                                              CipherWidth width) {
    return Run(bytes, ivText, keyText, width, false);
}

}  // namespace Taleweave::App
