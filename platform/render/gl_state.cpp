#include "platform/render/render_device_impl.h"

namespace Taleweave::Platform {

void GlState::Invalidate() {
    program_ = kUnknown;
    vao_ = kUnknown;
    arrayBuffer_ = kUnknown;
    framebuffer_ = kUnknown;
    activeUnit_ = -1;
    textures_.fill(kUnknown);
    viewport_ = {-1, -1, -1, -1};
    blendEnabled_ = -1;
    blendSource_ = kUnknown;
    blendDestination_ = kUnknown;
    blendOp_ = kUnknown;
}

void GlState::UseProgram(GLuint program) {
    if (program_ == program) return;
    program_ = program;
    glUseProgram(program);
}

void GlState::BindVertexArray(GLuint vao) {
    if (vao_ == vao) return;
    vao_ = vao;
    glBindVertexArray(vao);
}

void GlState::BindArrayBuffer(GLuint buffer) {
    if (arrayBuffer_ == buffer) return;
    arrayBuffer_ = buffer;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void GlState::BindTexture(int unit, GLuint texture) {
    if (unit < 0 || unit >= static_cast<int>(textures_.size())) return;
    const auto slot = static_cast<size_t>(unit);
    if (textures_[slot] == texture && activeUnit_ == unit) return;
    if (activeUnit_ != unit) {
        activeUnit_ = unit;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    }
    if (textures_[slot] != texture) {
        textures_[slot] = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
    }
}

void GlState::BindFramebuffer(GLuint framebuffer) {
    if (framebuffer_ == framebuffer) return;
    framebuffer_ = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void GlState::Viewport(int x, int y, int width, int height) {
    if (viewport_[0] == x && viewport_[1] == y && viewport_[2] == width && viewport_[3] == height) return;
    viewport_ = {x, y, width, height};
    glViewport(x, y, width, height);
}

void GlState::Blend(bool enabled, GLenum source, GLenum destination, GLenum op) {
    const int on = enabled ? 1 : 0;
    if (blendEnabled_ != on) {
        blendEnabled_ = on;
        if (enabled) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
    }
    if (!enabled) return;
    if (blendSource_ != source || blendDestination_ != destination) {
        blendSource_ = source;
        blendDestination_ = destination;
        glBlendFunc(source, destination);
    }
    if (blendOp_ != op) {
        blendOp_ = op;
        glBlendEquation(op);
    }
}

void GlState::Forget(GLuint texture) {
    for (GLuint& t : textures_) {
        if (t == texture) t = kUnknown;
    }
}

}  // namespace Taleweave::Platform
