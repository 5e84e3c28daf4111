// tw_platform_floor: the least any start of the app can cost on this machine, for the start
// benchmarks to set their figures beside. It opens what the app opens headless, through the
// app's host (SDL's offscreen driver, the OpenGL ES 3.0 context with the app's attributes and
// a 540 x 960 surface), draws one frame with a texture over the whole picture in plain GL and
// reads that frame back, then prints one line and ends with 0 (1, with the reason, where any
// step fails). Nothing else of the app is linked: the process, its libraries, the GL driver's
// start and one frame.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/gl.h"
#include "platform/host/host.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kTextureSide = 256;

int Fail(const std::string& what) {
    std::fprintf(stderr, "tw_platform_floor: %s\n", what.c_str());
    return 1;
}

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok == GL_TRUE ? shader : 0;
}

constexpr const char* kVertex = R"(#version 300 es
in vec2 position;
out vec2 uv;
void main() {
    uv = position * 0.5 + 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
})";

constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D picture;
in vec2 uv;
out vec4 color;
void main() { color = texture(picture, uv); })";

}  // namespace

int main() {
    Taleweave::Platform::HostOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.headless = true;
    Taleweave::Platform::Host::Created host = Taleweave::Platform::Host::Create(options);
    if (!host.host) return Fail(host.error);

    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertex);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragment);
    if (vertex == 0 || fragment == 0) return Fail("the shaders do not compile");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return Fail("the shaders do not link");

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kTextureSide) * kTextureSide * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    const float quad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    if (glGetError() != GL_NO_ERROR) return Fail("the frame cannot be read back");
    std::printf("tw_platform_floor: one textured %dx%d frame drawn and read back (pixel 0: %u %u %u)\n", kWidth,
                kHeight, frame[0], frame[1], frame[2]);

    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return 0;
}
