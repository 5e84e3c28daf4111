#pragma once
// NativeVideoPlayer_VLC: a back end on libVLC, opened at run time ("libvlc.so.5"). libVLC
// decodes a local file on its own threads into one 24-bit RGB buffer (flipped so that its
// first row is the picture's bottom row); each Update copies a new frame into the texture.
// The front never chooses this kind (IsAvailable is false); it is built and tested directly.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/video/video_backend.h"

namespace Taleweave::Platform {

class Texture2D;

class NativeVideoPlayer_VLC final : public IVideoBackend {
public:
    static constexpr const char* kLibraryName = "libvlc.so.5";
    // Largest picture side taken from libVLC.
    static constexpr unsigned kMaxSide = 8192;

    static bool IsAvailable() { return false; }

    NativeVideoPlayer_VLC();
    ~NativeVideoPlayer_VLC() override;

    std::shared_ptr<Platform::Texture> GetTexture() override;
    bool LoadLocal(const std::string& path, bool loop) override;
    bool LoadUrl(const std::string&, bool) override { return false; }
    bool LoadData(const std::vector<std::uint8_t>&, bool) override { return false; }
    bool IsPrepared() override { return texture_ != nullptr; }
    void SetVolume(float volume) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Update() override;
    void Release() override;
    const char* KindName() const override { return "NativeVideoPlayer_VLC"; }

    // The options handed to libVLC and how many of them it reads (tests).
    static std::vector<const char*> Options();
    static int OptionCount(bool loop) { return loop ? 4 : 3; }
    // libVLC's volume for a player volume: clamped to 0..2 (NaN: 0), x 100, cut toward zero.
    static int LibVlcVolume(float volume);

    // The last frame copied into the texture: RGBA rows, the top row first.
    const std::vector<std::uint8_t>& LastFrame() const { return rgba_; }

    // libVLC's callbacks; public so that the C trampolines reach them.
    unsigned OnFormat(char* chroma, unsigned* width, unsigned* height, unsigned* pitches, unsigned* lines);
    void* OnLock(void** planes);
    void OnUnlock();

private:
    struct Api;
    std::shared_ptr<Api> api_;
    void* instance_ = nullptr;
    void* mediaPlayer_ = nullptr;
    std::shared_ptr<Platform::Texture2D> texture_;
    float volume_ = 1.0f;

    std::mutex frameLock_;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    std::atomic<bool> frameReady_{false};  // changed under the lock; read once without it as a quick test
    std::vector<std::uint8_t> frameBuffer_;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace Taleweave::Platform
