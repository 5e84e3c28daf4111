// The skeletal readers' seeds and random mutations of them (see common/fuzz/seed_rounds.h).
#include "player/skeletal/fuzz/skeletal_fuzz.h"

#include <gtest/gtest.h>

#include "common/fuzz/seed_rounds.h"

namespace Taleweave::Player::SkeletalFuzzing {
namespace {

TEST(SkeletalFuzzSeeds, SeedsAndTheirMutationsNeverCrash) {
    Common::Fuzzing::CheckSeedsAndMutants(kReaders, Seeds, Name, ReadOnce, 300);
}

}  // namespace
}  // namespace Taleweave::Player::SkeletalFuzzing
