// libFuzzer entry point for the record decoders. Build with -DTW_FUZZ=ON and clang, then run
//   records_msgpack_fuzzer records/fuzz/seeds
#include <cstddef>
#include <cstdint>

#include "records/fuzz/decoder_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Taleweave::Records::Fuzzing::DecodeOnce({data, size});
    return 0;
}
