#pragma once
// The OpenGL ES 3.0 API as the app uses it. The host makes the context current on the main
// thread; code that draws includes this header and calls GL directly (linked from GLESv2).

#include <GLES3/gl3.h>
