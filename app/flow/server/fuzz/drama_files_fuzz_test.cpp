// The manifest's and the resources list's seeds and random mutations of them (see
// common/fuzz/seed_rounds.h).
#include "app/flow/server/fuzz/drama_files_fuzz.h"

#include <gtest/gtest.h>

#include "common/fuzz/seed_rounds.h"

namespace Taleweave::App::Fuzzing {
namespace {

TEST(DramaFilesFuzzSeeds, SeedsAndTheirMutationsNeverCrash) {
    Common::Fuzzing::CheckSeedsAndMutants(kReaders, Seeds, Name, ReadOnce);
}

}  // namespace
}  // namespace Taleweave::App::Fuzzing
