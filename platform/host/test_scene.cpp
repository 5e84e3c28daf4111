#include "platform/host/test_scene.h"

#include <algorithm>
#include <cmath>

#include "platform/host/gl.h"

namespace Taleweave::Platform {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Clears a rectangle given in pixels from the bottom left.
void ClearRect(int x, int y, int width, int height, float r, float g, float b) {
    glScissor(x, y, width, height);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

void DrawTestScene(const FrameInfo& frame) {
    const double phase = 2.0 * kPi * frame.time / 4.0;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(static_cast<float>(0.5 + 0.4 * std::sin(phase)),
                 static_cast<float>(0.5 + 0.4 * std::sin(phase + 2.0 * kPi / 3.0)),
                 static_cast<float>(0.5 + 0.4 * std::sin(phase + 4.0 * kPi / 3.0)), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glEnable(GL_SCISSOR_TEST);
    const int side = std::max(1, std::min(frame.width, frame.height) / 6);
    // The bar crosses the frame in two seconds, then starts again from the left.
    const int travel = std::max(1, frame.width - side);
    const int barX = static_cast<int>(std::fmod(frame.time / 2.0, 1.0) * travel);
    ClearRect(barX, frame.height / 5, side, side / 2, 1.0f, 1.0f, 1.0f);
    // The square in the upper left alternates once per second.
    const float shade = (static_cast<long long>(std::floor(frame.time)) % 2 == 0) ? 0.0f : 1.0f;
    ClearRect(side / 2, frame.height - side - side / 2, side, side, shade, shade, shade);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace Taleweave::Platform
