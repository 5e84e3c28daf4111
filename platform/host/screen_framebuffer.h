#pragma once
// The GL framebuffer that stands for the screen while a frame is drawn: the window's own (0),
// or the host's picture when the host draws the app's picture apart from the window and then
// fits it into the window (letterboxing, see host.h). Whatever draws "to the screen" binds
// this one. Main thread only.

namespace Taleweave::Platform {

unsigned ScreenFramebuffer();
// Set by the host around the frames it draws.
void SetScreenFramebuffer(unsigned framebuffer);

}  // namespace Taleweave::Platform
