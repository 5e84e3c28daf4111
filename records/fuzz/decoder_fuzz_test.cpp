// Runs the fuzz seeds, and a fixed set of random mutations of them, through the decoders: a
// plain test that the sanitizer build runs in CI without libFuzzer.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "records/fuzz/decoder_fuzz_body.h"

namespace Taleweave::Records {
namespace {

std::vector<std::vector<uint8_t>> Seeds() {
    std::vector<std::vector<uint8_t>> seeds;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(TW_FUZZ_SEEDS)) paths.push_back(entry.path());
    // Directory order is unspecified; sorting ties each index to the same file, on which the
    // seeded mutations depend.
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators copy raw bytes, where formatted reading would drop white space.
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// One random change: flip a bit, overwrite a byte with an interesting one, insert or delete a
// run, truncate, or splice in part of another seed.
std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes, const std::vector<std::vector<uint8_t>>& seeds,
                            std::mt19937& random) {
    static constexpr uint8_t kInteresting[] = {0x00, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xc0, 0xc1, 0xc2, 0xcc,
                                               0xce, 0xcf, 0xd3, 0xd9, 0xdb, 0xdc, 0xdd, 0xde, 0xdf, 0xff};
    // Draws from 0 to n - 1. Zero is answered without a draw, since n - 1 would wrap to the
    // largest size_t.
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(random) : 0; };
    switch (pick(6)) {
        case 0:
            if (!bytes.empty()) bytes[pick(bytes.size())] ^= static_cast<uint8_t>(1u << pick(8));
            break;
        case 1:
            if (!bytes.empty()) bytes[pick(bytes.size())] = kInteresting[pick(std::size(kInteresting))];
            break;
        case 2: {
            // The extra position allows appending, and gives empty input a valid place to insert.
            size_t at = pick(bytes.size() + 1);
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), pick(8) + 1,
                         kInteresting[pick(std::size(kInteresting))]);
            break;
        }
        case 3:
            if (!bytes.empty()) {
                size_t at = pick(bytes.size());
                // Clamped to what is left: with 10 bytes, position 8 and a drawn run of 5, min(2,
                // 5) erases 2.
                size_t count = std::min(bytes.size() - at, pick(8) + 1);
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
            }
            break;
        // The new length lies between 0 and the old size, so this never grows the input.
        case 4: bytes.resize(pick(bytes.size() + 1)); break;
        default: {
            // Needs at least one seed. The tail from `from` on is inserted, which is nothing when
            // `from` equals the other seed's size.
            const std::vector<uint8_t>& other = seeds[pick(seeds.size())];
            size_t from = pick(other.size() + 1);
            size_t at = pick(bytes.size() + 1);
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
            break;
        }
    }
    return bytes;
}

// A broken round trip shows as an abort of the whole process, not as a failed expectation, because
// DecodeOnce returns nothing.
TEST(DecoderFuzzSeeds, SeedsAndTheirMutationsNeverCrash) {
    std::vector<std::vector<uint8_t>> seeds = Seeds();
    // ASSERT leaves the test here, so the modulo by seeds.size() and the splice in Mutate never
    // meet an empty list.
    ASSERT_GE(seeds.size(), 10u);
    for (const auto& seed : seeds) Fuzzing::DecodeOnce(seed);
    std::mt19937 random(20240229);
    for (int round = 0; round < 4000; ++round) {
        // A copy, so later rounds still start from the unchanged seed. Changes stack up within a
        // round: round 6 applies 1 + 6 % 4 = 3 of them.
        std::vector<uint8_t> bytes = seeds[static_cast<size_t>(round) % seeds.size()];
        int changes = 1 + round % 4;
        for (int i = 0; i < changes; ++i) bytes = Mutate(std::move(bytes), seeds, random);
        Fuzzing::DecodeOnce(bytes);
    }
}

}  // namespace
}  // namespace Taleweave::Records
