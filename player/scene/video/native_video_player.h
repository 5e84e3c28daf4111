#pragma once
// NativeVideoPlayer: plays one video (a local file, an http(s) URL, or a whole file held in
// memory) and hands its picture to the scene as a texture. The decoding is done by a back end
// of the one kind its VideoPlayback chooses (the Apple placeholder, the Android player,
// libVLC, or the engine's own player, asked in that order). A successful load makes a root
// object "VideoPlayer" in the player's world whose NativeVideoPlayerUpdater steps the player
// each frame; the load callback comes at most once, from the Update in which the back end is
// first found prepared or from Release, and may come without a texture. Main thread only.
//
// VideoPlayback: what the players a video node type makes share, held by that type and handed
// to each player at construction: the kind of back end, the players loaded now and their
// volume, and how the engine player's back end fetches videos given by web address.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/video/video_backend.h"
#include "player/scene/video/native_video_player_corvane.h"

namespace Taleweave::Platform {
class Object;
class Texture;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::Player::Scene2DNodes {

// The back-end interface the front drives (platform/video).
using Platform::IVideoBackend;

class NativeVideoPlayer;

class VideoPlayback {
public:
    // Makes a back end that plays in the world it is given.
    using BackendFactory = std::function<std::unique_ptr<IVideoBackend>(Platform::World&)>;
    using UrlFetcher = NativeVideoPlayer_Corvane::UrlFetcher;

    // `urlFetcher`: how the engine player's back end fetches videos given by web address
    // (none: it refuses them); `sound`: where its sound track plays (none: silently).
    explicit VideoPlayback(UrlFetcher urlFetcher = nullptr, std::shared_ptr<Platform::AudioDevice> sound = nullptr)
        : urlFetcher_(std::move(urlFetcher)), sound_(std::move(sound)) {}
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    // The kind every player loads: `backend` when set, else, at the first call, the first of
    // the kinds that is available (logged); whether there is one.
    bool ChooseBackend();
    // A new back end of that kind; none before ChooseBackend answered true.
    std::unique_ptr<IVideoBackend> CreateBackend(Platform::World& world) const;

    // The volume of every player (1 until set), given to each loaded player at once and to
    // each one loaded later.
    float Volume() const { return volume_; }
    void SetVolume(float volume);

    // The kind of back end the players load (tests give their own); none: chosen at the first
    // load.
    BackendFactory backend;

private:
    friend class NativeVideoPlayer;

    UrlFetcher urlFetcher_;
    std::shared_ptr<Platform::AudioDevice> sound_;
    bool chosen_ = false;
    std::vector<NativeVideoPlayer*> players_;  // loaded and not released since
    float volume_ = 1.0f;
};

class NativeVideoPlayer {
public:
    using Callback = std::function<void()>;
    using BackendFactory = VideoPlayback::BackendFactory;

    // Plays in `world` (its host object, its cache folder), which outlives the player, with
    // the back end kind and the volume of `playback` (a std::invalid_argument without one).
    NativeVideoPlayer(Platform::World& world, std::shared_ptr<VideoPlayback> playback);
    ~NativeVideoPlayer();
    NativeVideoPlayer(const NativeVideoPlayer&) = delete;
    NativeVideoPlayer& operator=(const NativeVideoPlayer&) = delete;

    // A local file, or a URL when `path` starts with "http://" or "https://".
    bool Load(const std::string& path, bool loop, Callback onLoaded);
    // A whole video file in memory; a kind that cannot play from memory gets it through a
    // cache file named by the data's MD5 digest.
    bool Load(const std::vector<std::uint8_t>& data, bool loop, Callback onLoaded);
    void Play();
    void Pause();
    void Release();

    // The texture's size in pixels; 0 while there is none.
    int Width() const;
    int Height() const;
    std::shared_ptr<Platform::Texture> CurrentTexture() const { return texture_.lock(); }

    // The per-frame step (called by the player's NativeVideoPlayerUpdater).
    void Update();

    // The volume of every player of the video node type registered in the scene (its
    // VideoPlayback's); 1 without one, and a volume set without one is dropped with a warning.
    static float GlobalVolume();
    static void SetGlobalVolume(float volume);
    // The same type's choice of back end kind (VideoPlayback::ChooseBackend; false without one)
    // and a new back end of that kind (none without one, or before a kind was chosen).
    static bool StaticInit();
    static std::unique_ptr<IVideoBackend> Create(Platform::World& world);
    // 32 lower-case hexadecimal digits of the data's MD5 digest.
    static std::string GetMd5Hex(const std::vector<std::uint8_t>& data);

    // For tests and the log: the back end of the current load (none when idle).
    IVideoBackend* Backend() const { return backend_.get(); }
    bool IsPlaying() const { return isPlaying_; }

private:
    friend class VideoPlayback;

    bool Succeed(Callback onLoaded);
    void ApplyVolume();
    void InvokeLoaded();

    Platform::World& world_;
    std::shared_ptr<VideoPlayback> playback_;
    std::unique_ptr<IVideoBackend> backend_;
    Platform::Handle<Platform::Object> hostObject_;
    std::weak_ptr<Platform::Texture> texture_;
    bool isPlaying_ = false;
    bool isReady_ = true;
    Callback onLoaded_;
};

// The per-frame component that drives one player.
class NativeVideoPlayerUpdater final : public Platform::Component {
public:
    NativeVideoPlayer* player = nullptr;

protected:
    void Update() override {
        if (player != nullptr) player->Update();
    }
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<NativeVideoPlayerUpdater>(); }
};

}  // namespace Taleweave::Player::Scene2DNodes
