// libFuzzer entry point for one of the drama's server files, chosen when built (TW_FUZZ_READER).
#include <cstddef>
#include <cstdint>

#include "app/flow/server/fuzz/drama_files_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Taleweave::App::Fuzzing::Reader;
    Taleweave::App::Fuzzing::ReadOnce(Reader::TW_FUZZ_READER, {data, size});
    return 0;
}
