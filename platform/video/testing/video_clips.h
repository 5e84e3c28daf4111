#pragma once
// Clips for the video tests, written with FFmpeg's own encoders: lossless FFV1 video in a
// Matroska file (whatever the file's name says: players sniff the content), each frame's top
// half in one colour and its bottom half in another (changing with the frame), or the two
// halves side by side, optionally with a 440 Hz tone as a float PCM sound track, or with the
// right half holding an alpha picture (a grey ramp from left to right).

#include <array>
#include <string>

namespace Taleweave::Platform::Testing {

using ClipRgb = std::array<int, 3>;

// The colours of frame i: red, green and blue in turn, the bottom one a step ahead.
ClipRgb TopColor(int frame);
ClipRgb BottomColor(int frame);

struct ClipOptions {
    int width = 72;
    int height = 40;
    int fps = 10;
    int frames = 6;
    bool tone = false;
    // The halves side by side: the left one in TopColor, the right one in BottomColor.
    bool sideBySide = false;
    // The left half is the colour picture, the right half its alpha picture.
    bool alphaOnRight = false;
};

// Empty on success, else what failed.
std::string WriteClip(const std::string& path, const ClipOptions& options);

}  // namespace Taleweave::Platform::Testing
