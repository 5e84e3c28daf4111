// libFuzzer entry point for one skeletal file reader, chosen when built (TW_FUZZ_READER).
#include <cstddef>
#include <cstdint>

#include "player/skeletal/fuzz/skeletal_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Taleweave::Player::SkeletalFuzzing::Reader;
    Taleweave::Player::SkeletalFuzzing::ReadOnce(Reader::TW_FUZZ_READER, {data, size});
    return 0;
}
