/*
 * Writes each input to a file, opens it with the video decoder and then with the sound reader, and
 * reports a finding when an opened video breaks its size limits or its picture has the wrong
 * number of bytes. Input that fails to open is a normal outcome. The work for each input is
 * bounded by small loop counts. The seeds come from the demo content's video.
 */
#include "player/scene/video/fuzz/video_probe_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/fuzz/fuzz_support.h"
#include "platform/core/guid.h"
#include "platform/video/video_decoder.h"
#include "platform/video/video_sound.h"

namespace Taleweave::Player::VideoFuzzing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Common::Fuzzing::FileBytes;
using Common::Fuzzing::Finding;
using Platform::VideoDecoder;
using Platform::VideoSound;

// The probe opens files by name: each input goes to this process's own file first.
const std::string& InputFile() {
    // Static, so the name is chosen once and reused for every input; the GUID keeps processes that
    // run side by side off each other's file.
    static const std::string kFile =
        (std::filesystem::temp_directory_path() /
         ("tw_video_probe_" + Platform::SystemGuidSource().NewGuid().ToCompactString() + ".mp4"))
            .string();
    return kFile;
}

}  // namespace

void ProbeOnce(std::span<const std::uint8_t> input) {
    const std::string& file = InputFile();
    {
        // The inner scope closes the stream, so all bytes are written out before the decoder opens
        // the file; trunc drops the tail of a longer earlier input.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
        if (!out) return;
    }
    VideoDecoder video;
    // Open answers with an error message, so an empty string means success.
    if (video.Open(file).empty()) {
        if (video.Width() <= 0 || video.Height() <= 0 || video.Width() > VideoDecoder::kMaxSide ||
            video.Height() > VideoDecoder::kMaxSide) {
            Finding("an opened video's size is out of bounds");
        }
        // Four bytes a pixel, widened before multiplying so that the product is not computed in
        // int: 1920 x 1080 gives 8294400.
        const auto pixels = static_cast<std::size_t>(video.Width()) * static_cast<std::size_t>(video.Height()) * 4;
        for (int i = 0; i < 4 && video.DecodeNext(); ++i) {
            if (video.Rgba().size() != pixels) Finding("a picture that is not the video's size");
        }
        (void)video.SeekToFrame(video.FrameCount() / 2);
        (void)video.SeekToFrame(0);
        // The seeks may fail on damaged input, so their results are ignored, but the picture held
        // afterwards must still have the full size.
        if (video.Rgba().size() != pixels) Finding("a picture that is not the video's size");
    }
    VideoSound sound;
    if (sound.Open(file).empty()) {
        float samples[512];
        for (int i = 0; i < 4 && sound.Read(samples) > 0; ++i) {
        }
        (void)sound.Seek(0);
    }
    std::filesystem::remove(file);
}

std::vector<Bytes> ProbeSeeds() {
    const Bytes whole = FileBytes(std::filesystem::path(TW_FUZZ_DEMO_CONTENT) / "screen.mp4");
    std::vector<Bytes> seeds{whole};
    // Exactly 4096 bytes or fewer would only repeat the first seed.
    if (whole.size() > 4096) seeds.emplace_back(whole.begin(), whole.begin() + 4096);
    return seeds;
}

}  // namespace Taleweave::Player::VideoFuzzing
