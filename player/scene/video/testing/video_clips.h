#pragma once
// Clips for the video tests, written with FFmpeg's own encoders: lossless FFV1 video in a
// Matroska file (whatever the file's name says: players sniff the content), each frame's top
// half in one colour and its bottom half in another (changing with the frame), optionally
// with a 440 Hz tone as a float PCM sound track, or with the right half holding an alpha
// picture (a grey ramp from left to right).

#include <array>
#include <string>

namespace Taleweave::Player::Scene2DNodes::Testing {

using ClipRgb = std::array<int, 3>;

// The colours of frame i.
ClipRgb TopColor(int frame);
ClipRgb BottomColor(int frame);

struct ClipOptions {
    int width = 72;
    int height = 40;
    int fps = 10;
    int frames = 6;
    bool tone = false;
    // The left half is the colour picture, the right half its alpha picture.
    bool alphaOnRight = false;
};

// Empty on success, else what failed.
std::string WriteClip(const std::string& path, const ClipOptions& options);

}  // namespace Taleweave::Player::Scene2DNodes::Testing
