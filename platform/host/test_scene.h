#pragma once
// TestScene: the host's stand-in picture until the renderer draws the world. A clear colour
// that cycles every four seconds, a white bar sweeping along the lower part of the frame and
// a square that turns between black and white each second, so a screenshot shows that time
// and frames advance.

#include "platform/host/host.h"

namespace Taleweave::Platform {

void DrawTestScene(const FrameInfo& frame);

}  // namespace Taleweave::Platform
