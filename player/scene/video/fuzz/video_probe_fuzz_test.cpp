// The video probe's seeds and random mutations of them (see common/fuzz/seed_rounds.h).
#include "player/scene/video/fuzz/video_probe_fuzz.h"

#include <gtest/gtest.h>

#include "common/fuzz/seed_rounds.h"

namespace Taleweave::Player::VideoFuzzing {
namespace {

enum class Probe { Video };
constexpr Probe kProbes[] = {Probe::Video};

TEST(VideoProbeFuzzSeeds, SeedsAndTheirMutationsNeverCrash) {
    Common::Fuzzing::CheckSeedsAndMutants(
        kProbes, [](Probe) { return ProbeSeeds(); }, [](Probe) { return "video_probe"; },
        [](Probe, std::span<const std::uint8_t> input) { ProbeOnce(input); }, 100);
}

}  // namespace
}  // namespace Taleweave::Player::VideoFuzzing
