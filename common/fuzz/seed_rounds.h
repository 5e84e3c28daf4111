#pragma once
// The plain-test side of the fuzz targets: a reader's seeds, and a fixed set of random
// mutations of them, run through the reader, so that the sanitizer build checks in CI what
// the fuzzers start from without libFuzzer. With TW_FUZZ_WRITE_SEEDS set to a folder, the seeds
// are also written there (one folder per reader, "seed-N" files) for scripts/fuzz.sh.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Taleweave::Common::Fuzzing {

using Bytes = std::vector<std::uint8_t>;

// One random change: a flipped bit, an interesting byte put in or over one, a cut, or a piece
// of another seed spliced in.
inline Bytes Mutate(Bytes bytes, const std::vector<Bytes>& seeds, std::mt19937& random) {
    static constexpr std::uint8_t kInteresting[] = {0x00, 0x01, 0x7f, 0x80, 0xf8, 0xf9, 0xfa, 0xfb,
                                                    0xfc, 0xfd, 0xfe, 0xff, '\n', ' ',  '-',  '9'};
    auto pick = [&](std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(random) : 0; };
    switch (pick(6)) {
        case 0:
            if (!bytes.empty()) bytes[pick(bytes.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
            break;
        case 1:
            if (!bytes.empty()) bytes[pick(bytes.size())] = kInteresting[pick(std::size(kInteresting))];
            break;
        case 2:
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pick(bytes.size() + 1)), pick(8) + 1,
                         kInteresting[pick(std::size(kInteresting))]);
            break;
        case 3:
            if (!bytes.empty()) {
                const std::size_t at = pick(bytes.size());
                const std::size_t count = std::min(bytes.size() - at, pick(8) + 1);
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
            }
            break;
        case 4: bytes.resize(pick(bytes.size() + 1)); break;
        default: {
            const Bytes& other = seeds[pick(seeds.size())];
            const std::size_t from = pick(other.size() + 1);
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pick(bytes.size() + 1)),
                         other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
            break;
        }
    }
    return bytes;
}

// Writes the seeds of reader `name` under TW_FUZZ_WRITE_SEEDS, when it is set.
inline void WriteSeedsIfAsked(std::string_view name, const std::vector<Bytes>& seeds) {
    const char* writeTo = std::getenv("TW_FUZZ_WRITE_SEEDS");
    if (writeTo == nullptr) return;
    const std::filesystem::path folder = std::filesystem::path(writeTo) / std::string(name);
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream(folder / ("seed-" + std::to_string(i)), std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    }
}

// Runs every seed, then `rounds` mutants of them (one to four changes each, from a fixed
// seed of the generator), through `readOnce`.
inline void RunSeedRounds(const std::vector<Bytes>& seeds,
                          const std::function<void(std::span<const std::uint8_t>)>& readOnce, int rounds = 1500) {
    for (const Bytes& seed : seeds) readOnce(seed);
    if (seeds.empty()) return;
    std::mt19937 random(20261230);
    for (int round = 0; round < rounds; ++round) {
        Bytes bytes = seeds[static_cast<std::size_t>(round) % seeds.size()];
        for (int i = 0; i < 1 + round % 4; ++i) bytes = Mutate(std::move(bytes), seeds, random);
        readOnce(bytes);
    }
}

// For each reader: it has at least two seeds, none empty; they are written when asked; they
// and their mutants run through it. `seedsOf(reader)` gives the seeds, `nameOf(reader)` the
// folder name, `readOnce(reader, bytes)` runs one input.
template <class Reader, std::size_t N, class SeedsOf, class NameOf, class ReadOnce>
void CheckSeedsAndMutants(const Reader (&readers)[N], SeedsOf seedsOf, NameOf nameOf, ReadOnce readOnce,
                          int rounds = 1500) {
    for (const Reader reader : readers) {
        const std::vector<Bytes> seeds = seedsOf(reader);
        const std::string name(nameOf(reader));
        EXPECT_GE(seeds.size(), 2u) << name;
        for (const Bytes& seed : seeds) EXPECT_FALSE(seed.empty()) << name;
        WriteSeedsIfAsked(name, seeds);
        RunSeedRounds(
            seeds, [&](std::span<const std::uint8_t> input) { readOnce(reader, input); }, rounds);
    }
}

}  // namespace Taleweave::Common::Fuzzing
