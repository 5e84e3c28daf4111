/*
 * Makes textures that the GL can draw into and keeps a pool of them for short-lived use. Create
 * checks the request against the current device, Build makes the GL objects, and the caller gets
 * either a texture or an error text. The pool first bends a request into something the device can
 * do, then hands out a matching idle texture or creates one. It lists that texture as in use until
 * ReleaseTemporary takes it back, and EndFrame, meant to run once a frame, drops those left idle
 * too long.
 */
#include "platform/render/render_texture.h"

#include <algorithm>

#include "platform/host/screen_framebuffer.h"
#include "platform/render/render_device_impl.h"

namespace Taleweave::Platform {

// No pixels are uploaded, yet glTexImage2D still rejects a format and type that do not fit the
// internal format, so each row must stay a valid combination.
GlFormat GlRenderTextureFormat(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::Default: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false};
        case RenderTextureFormat::Argb4444: return {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, false};
        case RenderTextureFormat::Rgb565: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false};
        case RenderTextureFormat::Half: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false};
    }
    return {};
}

RenderTexture::RenderTexture(int width, int height, RenderTextureFormat format, int depthBits)
    : Texture(width, height), format_(format), depthBits_(depthBits) {
    wrapU_ = TextureWrapMode::Clamp;
    wrapV_ = TextureWrapMode::Clamp;
}

RenderTexture::~RenderTexture() { Destroy(); }

RenderTexture::Created RenderTexture::Create(int width, int height, RenderTextureFormat format, int depthBits) {
    RenderDevice* device = RenderDevice::Current();
    if (device == nullptr) return {nullptr, "no render device"};
    const int maxSide = device->MaxTextureSize();
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        return {nullptr, "the render texture size " + std::to_string(width) + "x" + std::to_string(height) +
                             " is out of range (1 to " + std::to_string(maxSide) + ")"};
    }
    if (!device->SupportsRenderTextureFormat(format)) {
        return {nullptr, "this GL cannot render to " + std::string(RenderTextureFormatName(format))};
    }
    if (depthBits != 0 && depthBits != 16 && depthBits != 24) {
        return {nullptr, "a render texture's depth buffer has 0, 16 or 24 bits, not " + std::to_string(depthBits)};
    }
    std::shared_ptr<RenderTexture> texture(new RenderTexture(width, height, format, depthBits));
    // On failure the only pointer to the texture goes out of scope here, and the destructor clears
    // up what Build had made.
    std::string error = texture->Build();
    if (!error.empty()) return {nullptr, error};
    return {std::move(texture), {}};
}

std::string RenderTexture::Build() {
    if (!EnsureGlTexture()) return "no render device";
    RenderDevice::Impl& impl = RenderDevice::Current()->Internal();
    const GlFormat gl = GlRenderTextureFormat(format_);
    impl.state.BindTexture(0, gl_);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gl.internalFormat), width_, height_, 0, gl.format, gl.type,
                 nullptr);
    // Only level 0 has storage. With the GL's default maximum level, a mipmapping filter would
    // treat the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    ApplySampler();
    glGenFramebuffers(1, &framebuffer_);
    impl.state.BindFramebuffer(framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl_, 0);
    if (depthBits_ > 0) {
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, depthBits_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, width_,
                              height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Destroy();
        return "the GL cannot render to a " + std::to_string(width_) + "x" + std::to_string(height_) + " " +
               std::string(RenderTextureFormatName(format_)) + " texture (framebuffer status " +
               std::to_string(status) + ")";
    }
    // Start from transparent black, as a new texture should.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Storage allocated without data has undefined contents. glClear obeys the scissor box, so the
    // scissor test must be off to reach every pixel.
    glClear(GL_COLOR_BUFFER_BIT | (depthBits_ > 0 ? GL_DEPTH_BUFFER_BIT : 0));
    return {};
}

bool RenderTexture::Destroy() {
    // If the device is gone, there is nothing left to delete through it, and the names are merely
    // forgotten.
    const auto token = device_.lock();
    if (token && token->device != nullptr) {
        RenderDevice::Impl& impl = token->device->Internal();
        if (framebuffer_ != 0) {
            // Deleting a bound framebuffer makes the GL fall back to framebuffer 0 without the
            // state object knowing, so the screen is bound first.
            impl.state.BindFramebuffer(ScreenFramebuffer());
            glDeleteFramebuffers(1, &framebuffer_);
        }
        if (depthBuffer_ != 0) glDeleteRenderbuffers(1, &depthBuffer_);
    }
    // Zeroed names make a second call, such as the destructor's after an explicit Destroy, delete
    // nothing twice.
    framebuffer_ = 0;
    depthBuffer_ = 0;
    return Texture::Destroy();
}

// ---- pool ----

void RenderTexturePool::ClampSize(int& width, int& height) const {
    width = std::max(1, width);
    height = std::max(1, height);
    // The wide type keeps maxSide * height from overflowing an int.
    const long long maxSide = device_.MaxTextureSize();
    if (width >= height && width > maxSide) {
        // The short side is worked out before the long one is overwritten. With a limit of 4096,
        // 8192x100 becomes 4096x50, and 16384x2 would give 0 and is raised to 1.
        height = static_cast<int>(std::max(1LL, maxSide * height / width));
        width = static_cast<int>(maxSide);
    } else if (height > width && height > maxSide) {
        width = static_cast<int>(std::max(1LL, maxSide * width / height));
        height = static_cast<int>(maxSide);
    }
}

RenderTextureFormat RenderTexturePool::ResolveFormat(RenderTextureFormat format) const {
    return device_.SupportsRenderTextureFormat(format) ? format : RenderTextureFormat::Default;
}

std::shared_ptr<RenderTexture> RenderTexturePool::GetTemporary(int width, int height, int depthBits,
                                                               RenderTextureFormat format) {
    ClampSize(width, height);
    format = ResolveFormat(format);
    // Rounds up to a depth Create accepts: 10 becomes 16, and anything above 16 becomes 24. Doing
    // this before the search lets equal needs share a texture.
    depthBits = depthBits <= 0 ? 0 : (depthBits <= 16 ? 16 : 24);
    for (size_t i = 0; i < free_.size(); ++i) {
        const auto& t = free_[i].texture;
        if (t->Width() == width && t->Height() == height && t->Format() == format && t->DepthBits() == depthBits &&
            !t->IsDestroyed()) {
            // Copied before the erase, which would leave the reference t dangling.
            std::shared_ptr<RenderTexture> texture = t;
            free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
            inUse_.push_back(texture);
            // A reused texture still holds its last picture; only a newly created one starts out
            // transparent.
            return texture;
        }
    }
    RenderTexture::Created created = RenderTexture::Create(width, height, format, depthBits);
    if (!created.texture) {
        device_.Log().Error("render texture pool: " + created.error);
        return nullptr;
    }
    inUse_.push_back(created.texture);
    return created.texture;
}

void RenderTexturePool::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    const auto found = std::find(inUse_.begin(), inUse_.end(), texture);
    // Textures the pool did not hand out, and second releases, end here, so none can enter the
    // free list twice.
    if (found == inUse_.end()) return;
    inUse_.erase(found);
    if (!texture->IsDestroyed()) free_.push_back({texture, 0});
}

void RenderTexturePool::EndFrame() {
    for (FreeEntry& entry : free_) ++entry.idleFrames;
    // Counting comes first, so an entry goes at the call that takes it past kIdleFrames. Only the
    // pool's reference is dropped; a holder elsewhere keeps the texture alive.
    std::erase_if(free_, [](const FreeEntry& e) { return e.idleFrames > kIdleFrames || e.texture->IsDestroyed(); });
}

}  // namespace Taleweave::Platform
