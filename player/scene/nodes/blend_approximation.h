#pragma once
// How the image shader draws the blend modes whose two passes have fixed blend factors that
// no single colour per pass can turn into the mode exactly on an 8-bit colour target:
//   overlay, soft light: pass 1 gives d' = x1 d + d d, pass 2 gives x2 d' (both clamped);
//   vivid light:         pass 1 gives d' = x1 d, pass 2 the screen x2 + d' (1 - x2).
// For each source channel value s the shader picks the pass colours (x1, x2) in 0 to 1 that
// come nearest the mode over every backdrop d (least squares over d in 0 to 1). For overlay
// and soft light these are tabulated at s = 0, 1/16, ..., 1 and interpolated linearly; for
// vivid light a curve follows the best values closely. Hard light and linear light split
// exactly into their passes and need no table.

#include <array>

namespace Taleweave::Player::Scene2DNodes {

struct PassColours {
    float first;
    float second;
};

inline constexpr int kPassTableSteps = 16;
using PassTable = std::array<PassColours, kPassTableSteps + 1>;

// Overlay: d < 0.5 ? 2 s d : 1 - 2 (1 - s) (1 - d).
inline constexpr PassTable kOverlayPasses{{
    {0.0000f, 0.8865f},
    {0.0000f, 0.9315f},
    {0.0000f, 0.9770f},
    {0.0160f, 1.0000f},
    {0.1180f, 0.9440f},
    {0.2185f, 0.9120f},
    {0.3280f, 0.8905f},
    {0.4540f, 0.8745f},
    {0.6000f, 0.8635f},
    {0.7635f, 0.8585f},
    {0.9410f, 0.8600f},
    {1.0000f, 0.8885f},
    {1.0000f, 0.9280f},
    {1.0000f, 0.9680f},
    {1.0000f, 1.0000f},
    {1.0000f, 1.0000f},
    {1.0000f, 1.0000f},
}};

// Soft light (the W3C form): s <= 0.5 ? d - (1 - 2 s) d (1 - d) : d + (2 s - 1) (g(d) - d).
inline constexpr PassTable kSoftLightPasses{{
    {0.0000f, 1.0000f},
    {0.0760f, 0.9480f},
    {0.1415f, 0.9215f},
    {0.2080f, 0.9025f},
    {0.2755f, 0.8895f},
    {0.3490f, 0.8790f},
    {0.4310f, 0.8700f},
    {0.5135f, 0.8655f},
    {0.6000f, 0.8635f},
    {0.6990f, 0.8555f},
    {0.8005f, 0.8510f},
    {0.9175f, 0.8470f},
    {1.0000f, 0.8525f},
    {1.0000f, 0.8730f},
    {1.0000f, 0.8935f},
    {1.0000f, 0.9145f},
    {1.0000f, 0.9350f},
}};

// The pass colours for s (clamped to 0 to 1), between the table's steps linearly.
PassColours InterpolatePasses(const PassTable& table, float s);

// Vivid light: below s = 0.5 pass 1 multiplies by VividLightCurve(2 s) (pass 2 adds nothing);
// above it pass 2 screens with 1 - VividLightCurve(2 (1 - s)) (pass 1 keeps the backdrop).
float VividLightCurve(float u);

}  // namespace Taleweave::Player::Scene2DNodes
