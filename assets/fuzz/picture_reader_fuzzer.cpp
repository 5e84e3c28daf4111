// libFuzzer entry of one reader, chosen at build time by TW_FUZZ_READER (a AssetFuzzing::Reader name).
#include <cstddef>
#include <cstdint>

#include "assets/fuzz/picture_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Taleweave::App::AssetFuzzing::RunReader(Taleweave::App::AssetFuzzing::Reader::TW_FUZZ_READER, data, size);
    return 0;
}
