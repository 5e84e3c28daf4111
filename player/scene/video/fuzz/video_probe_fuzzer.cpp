// libFuzzer entry point for the video probe.
#include <cstddef>
#include <cstdint>

#include "player/scene/video/fuzz/video_probe_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Taleweave::Player::VideoFuzzing::ProbeOnce({data, size});
    return 0;
}
