#pragma once
// NativeVideoPlayer_Corvane: the back end on the engine's own video player (platform/video's
// VideoPlayer, FFmpeg), which plays files only. It hands the engine player only ".mp4" files:
// a local file with another extension plays from a cache copy named by its MD5 digest. A
// ".mp4" URL that the address rule allows (platform/net/address_rule.h: https, or plain http
// on this machine) is downloaded through the app's URL fetcher into a file in the cache
// folder, no larger than VideoDownloadLimit allows (video_cache.h), which then becomes such a
// cache copy (refused when it was made without a fetcher); other URLs are refused, those
// against the rule with an error line naming the address and the rule.
// Data in memory is refused (the front then plays it from a cache file). The engine player
// decodes into its own texture, handed on unchanged.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/video/video_backend.h"

namespace Taleweave::Platform {
class AudioDevice;
class Object;
class Texture;
class VideoPlayer;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::Player::Scene2DNodes {

// Watches the engine player on its own object until it is prepared (or reports an error).
class WaitForPrepare final : public Platform::Component {
public:
    std::function<void()> onPrepared;

    // Watches `player` from now on, so that an error in its first step is not missed.
    void Attach(Platform::VideoPlayer& player);

protected:
    void Update() override;
    void OnDestroy() override;
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<WaitForPrepare>(); }

private:
    void OnEngineError(const std::string& message);

    Platform::Handle<Platform::VideoPlayer> enginePlayer_;
    int errorSubscription_ = 0;
};

class NativeVideoPlayer_Corvane final : public Platform::IVideoBackend {
public:
    static bool IsAvailable() { return true; }
    // Fetches a web address into a new file at `file` (never written through a link), stopped
    // at `maxBytes`, and answers exactly once: true when the file holds the whole body of a
    // successful answer; otherwise false with the cause, and no file is left.
    using UrlFetcher = std::function<void(const std::string& url, const std::string& file, std::uint64_t maxBytes,
                                          std::function<void(bool fetched, const std::string& failure)> onFetched)>;
    // The part of the last path segment from its last "." on (empty when there is none).
    static std::string Extension(const std::string& location);

    // Plays on an engine player in `world`, which outlives the back end; fetches videos given
    // by web address with `fetcher` (none: they are refused); plays the sound track through
    // `sound` (none: silently).
    explicit NativeVideoPlayer_Corvane(Platform::World& world, UrlFetcher fetcher = nullptr,
                                       std::shared_ptr<Platform::AudioDevice> sound = nullptr)
        : world_(world), fetcher_(std::move(fetcher)), sound_(std::move(sound)) {}
    ~NativeVideoPlayer_Corvane() override;

    std::shared_ptr<Platform::Texture> GetTexture() override { return texture_.lock(); }
    bool LoadLocal(const std::string& path, bool loop) override;
    bool LoadUrl(const std::string& url, bool loop) override;
    bool LoadData(const std::vector<std::uint8_t>&, bool) override { return false; }
    bool IsPrepared() override { return isReady_; }
    void SetVolume(float volume) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Update() override {}
    void Release() override;
    const char* KindName() const override { return "NativeVideoPlayer_Corvane"; }

    // For tests: the engine player of the current load.
    Platform::VideoPlayer* EnginePlayer() const { return enginePlayer_.Get(); }

private:
    void Load(const std::string& location, bool loop);

    Platform::World& world_;
    UrlFetcher fetcher_;
    std::shared_ptr<Platform::AudioDevice> sound_;
    bool isReady_ = true;
    Platform::Handle<Platform::Object> hostObject_;
    Platform::Handle<Platform::VideoPlayer> enginePlayer_;
    std::weak_ptr<Platform::Texture> texture_;
    // Read by the prepared action, which may outlive this object on a destroyed host.
    std::shared_ptr<NativeVideoPlayer_Corvane*> self_ = std::make_shared<NativeVideoPlayer_Corvane*>(this);
};

}  // namespace Taleweave::Player::Scene2DNodes
