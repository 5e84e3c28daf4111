#include "platform/host/screen_framebuffer.h"

namespace Taleweave::Platform {

namespace {
unsigned g_screenFramebuffer = 0;
}  // namespace

unsigned ScreenFramebuffer() { return g_screenFramebuffer; }
void SetScreenFramebuffer(unsigned framebuffer) { g_screenFramebuffer = framebuffer; }

}  // namespace Taleweave::Platform
