#include "platform/host/screen_framebuffer.h"

namespace Taleweave::Platform {

namespace {
// One per process: the framebuffer of the window's GL context, which the host gives.
unsigned g_screenFramebuffer = 0;
}  // namespace

unsigned ScreenFramebuffer() { return g_screenFramebuffer; }
void SetScreenFramebuffer(unsigned framebuffer) { g_screenFramebuffer = framebuffer; }

}  // namespace Taleweave::Platform
