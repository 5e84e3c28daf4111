// The seeds of every reader, and a fixed set of random mutations of them, through the readers
// (see common/fuzz/seed_rounds.h).
#include "common/fuzz/reader_fuzz.h"

#include <gtest/gtest.h>

#include "common/fuzz/seed_rounds.h"

namespace Taleweave::Common::Fuzzing {
namespace {

TEST(ReaderFuzzSeeds, SeedsAndTheirMutationsNeverCrash) { CheckSeedsAndMutants(kReaders, Seeds, Name, ReadOnce); }

}  // namespace
}  // namespace Taleweave::Common::Fuzzing
