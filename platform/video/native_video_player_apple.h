#pragma once
// NativeVideoPlayer_Apple: the back end of the Apple kind, a placeholder that is never
// available here; the front asks it first.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/video_backend.h"

namespace Taleweave::Platform {

class NativeVideoPlayer_Apple final : public IVideoBackend {
public:
    static bool IsAvailable() { return false; }

    std::shared_ptr<Texture> GetTexture() override { return texture_; }
    bool LoadLocal(const std::string&, bool) override { return nativeHandle_ >= 0; }
    bool LoadUrl(const std::string&, bool) override { return nativeHandle_ >= 0; }
    bool LoadData(const std::vector<std::uint8_t>&, bool) override { return nativeHandle_ >= 0; }
    bool IsPrepared() override { return texture_ != nullptr; }
    void SetVolume(float) override {}
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    void Update() override {}
    void Release() override { texture_.reset(); }
    const char* KindName() const override { return "NativeVideoPlayer_Apple"; }

private:
    std::int32_t nativeHandle_ = -1;
    std::shared_ptr<Texture> texture_;
};

}  // namespace Taleweave::Platform
