// The particle readers' seeds and random mutations of them (see common/fuzz/seed_rounds.h).
#include "player/particles/fuzz/particle_fuzz.h"

#include <gtest/gtest.h>

#include "common/fuzz/seed_rounds.h"

namespace Taleweave::Player::Particles::Fuzzing {
namespace {

TEST(ParticleFuzzSeeds, SeedsAndTheirMutationsNeverCrash) {
    Common::Fuzzing::CheckSeedsAndMutants(kReaders, Seeds, Name, ReadOnce, 300);
}

}  // namespace
}  // namespace Taleweave::Player::Particles::Fuzzing
