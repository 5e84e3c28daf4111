#pragma once
// NativeVideoPlayer_Android: the back end on the app's Java video player, on devices whose
// graphics API is OpenGL ES. The Java player draws into a GLES texture; the native plug-in
// "nativevideoplayerblit" copies it on the render thread into an RGBA texture, which this
// back end wraps and hands to the front. Registered objects are found by the render thread
// through a process-wide registry under one lock; the registry keeps an object's state alive
// until its last render event has run, so a back end dropped right after Release is never
// touched from the render thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/video/video_backend.h"

namespace Taleweave::Platform::Android {
class JavaObject;
}

namespace Taleweave::Platform {

class NativeVideoPlayer_Android final : public IVideoBackend {
public:
    static constexpr const char* kJavaClass = "com.vantor.nativevideoplayer.NativeVideoPlayer";
    static constexpr const char* kPluginName = "nativevideoplayerblit";

    static bool IsAvailable();

    NativeVideoPlayer_Android() = default;
    ~NativeVideoPlayer_Android() override;

    std::shared_ptr<Platform::Texture> GetTexture() override { return texture_; }
    bool LoadLocal(const std::string& path, bool loop) override;
    bool LoadUrl(const std::string&, bool) override { return false; }
    bool LoadData(const std::vector<std::uint8_t>& data, bool loop) override;
    bool IsPrepared() override { return texture_ != nullptr; }
    void SetVolume(float) override {}
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Update() override;
    void Release() override;
    const char* KindName() const override { return "NativeVideoPlayer_Android"; }

    // The render-thread entry points, by event id.
    static void OnRenderCreate(std::int32_t id);
    static void OnRenderUpdate(std::int32_t id);
    static void OnRenderDestroy(std::int32_t id);

    std::int32_t InstanceId() const;
    // Tests: forget the availability answer, the registry and the id counter.
    static void ResetForTesting();
    static std::size_t RegisteredCount();

    struct State;

private:
    bool Load(const std::function<bool(Platform::Android::JavaObject&)>& call);
    void Register();
    void Unregister();
    // Calls `method` on the Java player, if any; a failure is logged as "unable to <verb> ...".
    void CallPlayer(const char* method, const char* verb);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::shared_ptr<Platform::Texture> texture_;
    bool isReady_ = true;
    bool destroyPending_ = false;
};

// The part of a back end the render thread reads.
struct NativeVideoPlayer_Android::State {
    std::atomic<std::int32_t> instanceId{-1};
    std::mutex playerMutex;  // guards player and releasedPlayer
    std::shared_ptr<Platform::Android::JavaObject> player;
    std::shared_ptr<Platform::Android::JavaObject> releasedPlayer;
    std::atomic<std::intptr_t> blit{0};
    std::atomic<std::int32_t> outputTextureId{-1};
    std::atomic<std::int32_t> videoWidth{-1};
    std::atomic<std::int32_t> videoHeight{-1};
};

}  // namespace Taleweave::Platform
