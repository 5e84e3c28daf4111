/*
 * Evaluates the pass colours of the two-pass blend modes from a table or a curve.
 */
#include "player/scene/nodes/blend_approximation.h"

#include <algorithm>

namespace Taleweave::Player::Scene2DNodes {

PassColours InterpolatePasses(const PassTable& table, float s) {
    const float f = std::clamp(s, 0.0f, 1.0f) * static_cast<float>(kPassTableSteps);
    // At s = 1, f is 16; capping i at 15 keeps i + 1 inside the 17 entries, and t = 1 gives the
    // last one.
    const int i = std::min(static_cast<int>(f), kPassTableSteps - 1);
    const float t = f - static_cast<float>(i);
    const PassColours a = table[static_cast<size_t>(i)];
    const PassColours b = table[static_cast<size_t>(i + 1)];
    return {a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t};
}

float VividLightCurve(float u) { return u * (1.6f - 0.6f * u); }

}  // namespace Taleweave::Player::Scene2DNodes
