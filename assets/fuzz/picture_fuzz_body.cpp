/*
 * Runs one chosen reader over raw bytes and drops whatever it answers, since the point is that the
 * reader returns at all. Most cases call both the size or format check and the full decode,
 * because each parses the bytes in its own way. Nothing is kept between calls, so a result depends
 * only on the reader and the input.
 */
#include "assets/fuzz/picture_fuzz_body.h"

#include <memory>
#include <span>
#include <vector>

#include "assets/audio_clip_loader.h"
#include "assets/bmp_decoder.h"
#include "assets/dds_reader.h"
#include "assets/heic_probe.h"
#include "assets/image_decoder.h"
#include "assets/ktx_reader.h"
#include "assets/texture_loader.h"
#include "assets/tga_decoder.h"
#include "assets/webp_reader.h"

namespace Taleweave::App::AssetFuzzing {

void RunReader(Reader reader, const std::uint8_t* data, std::size_t size) {
    // An empty input gives an empty span, even when data is null.
    const std::span<const std::uint8_t> bytes(data, size);
    int width = 0;
    int height = 0;
    switch (reader) {
        case Reader::Sniffing:
            TextureLoader::Detect(bytes);
            TextureLoader::GetResolution(bytes, width, height);
            break;
        case Reader::JpegPng: {
            (void)DecodeImage(bytes);
            GetResolution(bytes, width, height);
            break;
        }
        case Reader::WebP: {
            WebPReader::GetWebPSize(bytes, width, height);
            (void)WebPReader::DecodeRgba(bytes);
            break;
        }
        case Reader::Ktx: (void)KtxReader::Decode(bytes); break;
        // The same bytes go through Decode with both values of its second argument.
        case Reader::Dds:
            (void)DdsReader::Decode(bytes, 0);
            (void)DdsReader::Decode(bytes, 1);
            break;
        case Reader::Bmp: {
            BitmapDecoder decoder;
            decoder.deriveAlphaMask = true;
            (void)decoder.Decode(bytes);
            break;
        }
        case Reader::Tga: (void)TgaDecoder::DecodeRaw(bytes); break;
        case Reader::Heic:
            HeicProbe::IsHeic(bytes);
            HeicProbe::TryGetSize(bytes, width, height);
            break;
        case Reader::AudioSniffing: {
            const AudioFormat format = AudioClipLoader::DetectAudioFormat(bytes);
            auto whole =
                DecodeAudio(std::make_shared<MemoryAudioStream>(std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
                            format, "fuzz", false);
            // The second decode gets a stream of its own, so the position where the first one
            // stopped reading cannot affect it.
            auto streamed =
                DecodeAudio(std::make_shared<MemoryAudioStream>(std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
                            format, "fuzz", true);
            if (streamed && (*streamed)->Stream() != nullptr) {
                std::vector<float> out(4096 * 2);
                // At most four reads of 8,192 floats are made, fewer if Read returns 0, which
                // bounds the time spent on one input.
                for (int i = 0; i < 4 && (*streamed)->Stream()->Read(out) > 0; ++i) {
                }
            }
            break;
        }
    }
}

}  // namespace Taleweave::App::AssetFuzzing
