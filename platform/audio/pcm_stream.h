#pragma once
// PcmStream: the reader behind a streamed audio clip. It hands out interleaved 32-bit float
// frames on demand, so a long track never sits decoded in memory.

#include <cstddef>
#include <cstdint>
#include <span>

namespace Taleweave::Platform {

class PcmStream {
public:
    virtual ~PcmStream() = default;

    // Fills `out` (a whole number of frames, interleaved by channel) from the current position and
    // returns the number of frames written. Fewer frames than fit (also 0) mean the end of the
    // data or a read error; an exception counts as a read error. Called on the main thread.
    virtual std::size_t Read(std::span<float> out) = 0;

    // Moves the read position to `frame`. Returns false when the stream cannot go there.
    virtual bool Seek(std::uint64_t frame) = 0;
};

}  // namespace Taleweave::Platform
