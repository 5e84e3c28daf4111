// libFuzzer entry point for one reader, chosen when built (TW_FUZZ_READER). Build with
// -DTW_FUZZ=ON and clang; scripts/fuzz.sh writes the seeds and runs every target.
#include <cstddef>
#include <cstdint>

#include "common/fuzz/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Taleweave::Common::Fuzzing::Reader;
    Taleweave::Common::Fuzzing::ReadOnce(Reader::TW_FUZZ_READER, {data, size});
    return 0;
}
