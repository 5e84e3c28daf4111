// libFuzzer entry of one reader, chosen at build time by TW_FUZZ_READER (a Fuzz::Reader name).
#include <cstddef>
#include <cstdint>

#include "assets/fuzz/picture_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Taleweave::App::Fuzz::RunReader(Taleweave::App::Fuzz::Reader::TW_FUZZ_READER, data, size);
    return 0;
}
