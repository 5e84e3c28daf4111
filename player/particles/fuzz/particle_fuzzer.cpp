// libFuzzer entry point for one particle file reader, chosen when built (TW_FUZZ_READER).
#include <cstddef>
#include <cstdint>

#include "player/particles/fuzz/particle_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Taleweave::Player::Particles::Fuzzing::Reader;
    Taleweave::Player::Particles::Fuzzing::ReadOnce(Reader::TW_FUZZ_READER, {data, size});
    return 0;
}
