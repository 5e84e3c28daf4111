// libFuzzer entry point for the video probe.
#include <cstddef>
#include <cstdint>

#include "platform/video/fuzz/video_probe_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Taleweave::Platform::Fuzzing::ProbeOnce({data, size});
    return 0;
}
