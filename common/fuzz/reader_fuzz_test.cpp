// The seeds of every reader, and a fixed set of random mutations of them, through the readers:
// a plain test that the sanitizer build runs in CI without libFuzzer. With TW_FUZZ_WRITE_SEEDS
// set to a folder, it also writes the seeds there (one folder per reader) for the fuzzers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "common/fuzz/reader_fuzz.h"

namespace Taleweave::Common::Fuzzing {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Mutate(Bytes bytes, const std::vector<Bytes>& seeds, std::mt19937& random) {
    static constexpr std::uint8_t kInteresting[] = {0x00, 0x01, 0x7f, 0x80, 0xf8, 0xf9, 0xfa, 0xfb,
                                                    0xfc, 0xfd, 0xfe, 0xff, '\n', ' ', '-', '9'};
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

TEST(ReaderFuzzSeeds, SeedsAndTheirMutationsNeverCrash) {
    const char* writeTo = std::getenv("TW_FUZZ_WRITE_SEEDS");
    for (const Reader reader : kReaders) {
        const std::vector<Bytes> seeds = Seeds(reader);
        ASSERT_GE(seeds.size(), 2u) << Name(reader);
        for (const Bytes& seed : seeds) ASSERT_FALSE(seed.empty()) << Name(reader);
        if (writeTo != nullptr) {
            const std::filesystem::path folder = std::filesystem::path(writeTo) / Name(reader);
            std::filesystem::create_directories(folder);
            for (std::size_t i = 0; i < seeds.size(); ++i) {
                std::ofstream(folder / ("seed-" + std::to_string(i)), std::ios::binary)
                    .write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
            }
        }
        for (const Bytes& seed : seeds) ReadOnce(reader, seed);
        std::mt19937 random(20261230);
        for (int round = 0; round < 1500; ++round) {
            Bytes bytes = seeds[static_cast<std::size_t>(round) % seeds.size()];
            for (int i = 0; i < 1 + round % 4; ++i) bytes = Mutate(std::move(bytes), seeds, random);
            ReadOnce(reader, bytes);
        }
    }
}

}  // namespace
}  // namespace Taleweave::Common::Fuzzing
