#pragma once
// The picture readers and the audio sniffing over arbitrary bytes, without a render device:
// what the libFuzzer targets and the seed test run. Returns normally for every input.

#include <cstddef>
#include <cstdint>

namespace Taleweave::App::AssetFuzzing {

enum class Reader { Sniffing, JpegPng, WebP, Ktx, Dds, Bmp, Tga, Heic, AudioSniffing };

void RunReader(Reader reader, const std::uint8_t* data, std::size_t size);

}  // namespace Taleweave::App::AssetFuzzing
