/*
 * Drives one video from load to release through a back end, and keeps the state that several
 * players share. A load first releases the previous video, has VideoPlayback choose the kind of
 * back end, and on success ends in Succeed, which lists the player for volume changes and makes
 * the host object whose updater calls Update. Update waits until the back end is prepared and has
 * a texture, then starts it if Play was already called. Release undoes all this and leaves the
 * player idle. The static methods reach the shared state through the registered video node type.
 */
#include "player/scene/video/native_video_player.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/digest.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/texture.h"
#include "platform/video/native_video_player_android.h"
#include "platform/video/native_video_player_apple.h"
#include "platform/video/native_video_player_vlc.h"
#include "player/scene/scene2d.h"
#include "player/scene/video/video_cache.h"
#include "player/scene/video/video_node.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

template <class Kind>
NativeVideoPlayer::BackendFactory FactoryOf() {
    // These kinds need nothing from the world, so the argument is dropped to fit the common
    // factory signature.
    return [](Platform::World&) { return std::make_unique<Kind>(); };
}

// The players' record of the video node type registered in the scene; none without one.
VideoPlayback* RegisteredPlayback() {
    const VideoNode* type = Scene2D::RegisteredNodeType<VideoNode>();
    return type != nullptr ? type->Playback().get() : nullptr;
}

}  // namespace

// ---- VideoPlayback ----

bool VideoPlayback::ChooseBackend() {
    // A factory set from outside wins and is never replaced. chosen_ records that the search was
    // made, even when it found nothing, so the availability checks run at most once for each
    // record.
    if (backend || chosen_) return static_cast<bool>(backend);
    chosen_ = true;
    if (Platform::NativeVideoPlayer_Apple::IsAvailable()) {
        Platform::ProcessLog().Info("NativeVideoPlayer: using Apple implementation");
        backend = FactoryOf<Platform::NativeVideoPlayer_Apple>();
    } else if (Platform::NativeVideoPlayer_Android::IsAvailable()) {
        Platform::ProcessLog().Info("NativeVideoPlayer: using Android implementation");
        backend = FactoryOf<Platform::NativeVideoPlayer_Android>();
    } else if (Platform::NativeVideoPlayer_VLC::IsAvailable()) {
        Platform::ProcessLog().Info("NativeVideoPlayer: using VLC implementation");
        backend = FactoryOf<Platform::NativeVideoPlayer_VLC>();
    }
    if (!backend && NativeVideoPlayer_Corvane::IsAvailable()) {
        Platform::ProcessLog().Info("NativeVideoPlayer: using Corvane implementation");
        // The back ends are made by this record, which outlives them.
        backend = [this](Platform::World& world) {
            return std::make_unique<NativeVideoPlayer_Corvane>(world, urlFetcher_, sound_);
        };
    }
    return static_cast<bool>(backend);
}

std::unique_ptr<IVideoBackend> VideoPlayback::CreateBackend(Platform::World& world) const {
    return backend ? backend(world) : nullptr;
}

void VideoPlayback::SetVolume(float volume) {
    // Stored before the loop because ApplyVolume takes no argument and reads the value from this
    // record.
    volume_ = volume;
    // A snapshot: a back end may not change the list, but be safe against it.
    const std::vector<NativeVideoPlayer*> players = players_;
    for (NativeVideoPlayer* player : players) {
        if (std::find(players_.begin(), players_.end(), player) != players_.end()) player->ApplyVolume();
    }
}

// ---- NativeVideoPlayer ----

NativeVideoPlayer::NativeVideoPlayer(Platform::World& world, std::shared_ptr<VideoPlayback> playback)
    : world_(world), playback_(std::move(playback)) {
    if (!playback_) throw std::invalid_argument("NativeVideoPlayer: made without its video playback");
}

NativeVideoPlayer::~NativeVideoPlayer() {
    // A load callback still pending runs in here, while the player is being destroyed, so it must
    // not count on the player afterwards.
    Release();
    std::erase(playback_->players_, this);
}

std::string NativeVideoPlayer::GetMd5Hex(const std::vector<std::uint8_t>& data) { return Common::Md5Hex(data); }

float NativeVideoPlayer::GlobalVolume() {
    const VideoPlayback* playback = RegisteredPlayback();
    return playback != nullptr ? playback->Volume() : 1.0f;
}

void NativeVideoPlayer::SetGlobalVolume(float volume) {
    if (VideoPlayback* playback = RegisteredPlayback()) return playback->SetVolume(volume);
    Platform::ProcessLog().Warning(
        "NativeVideoPlayer: no video node type is registered in the scene; the video volume " + std::to_string(volume) +
        " is not kept");
}

bool NativeVideoPlayer::StaticInit() {
    VideoPlayback* playback = RegisteredPlayback();
    return playback != nullptr && playback->ChooseBackend();
}

std::unique_ptr<IVideoBackend> NativeVideoPlayer::Create(Platform::World& world) {
    const VideoPlayback* playback = RegisteredPlayback();
    return playback != nullptr ? playback->CreateBackend(world) : nullptr;
}

bool NativeVideoPlayer::Load(const std::string& path, bool loop, Callback onLoaded) {
    // Comes before any check, so even a load that fails ends the previous video and runs its
    // pending callback.
    Release();
    if (path.empty() || !playback_->ChooseBackend()) return false;
    if (StartsWith(path, "http://") || StartsWith(path, "https://")) {
        backend_ = playback_->CreateBackend(world_);
        // A refusal is final for this load: the back end is dropped and onLoaded runs before the
        // return, not in a later Update.
        if (!backend_ || !backend_->LoadUrl(path, loop)) {
            Platform::ProcessLog().Info(std::string("NativeVideoPlayer: LoadUrl is not implemented by ") +
                                        (backend_ ? backend_->KindName() : "none") + ", using fallback");
            backend_.reset();
            if (onLoaded) onLoaded();
            return false;
        }
        return Succeed(std::move(onLoaded));
    }
    std::error_code ec;
    // The error_code form does not throw; a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(path, ec)) {
        if (onLoaded) onLoaded();
        return false;
    }
    backend_ = playback_->CreateBackend(world_);
    if (!backend_ || !backend_->LoadLocal(path, loop)) {
        backend_.reset();
        if (onLoaded) onLoaded();
        return false;
    }
    return Succeed(std::move(onLoaded));
}

bool NativeVideoPlayer::Load(const std::vector<std::uint8_t>& data, bool loop, Callback onLoaded) {
    Release();
    if (!playback_->ChooseBackend()) {
        if (onLoaded) onLoaded();
        return false;
    }
    backend_ = playback_->CreateBackend(world_);
    // Memory is tried first; only when the back end refuses it are the bytes written to a cache
    // file and loaded by path.
    if (backend_ && backend_->LoadData(data, loop)) return Succeed(std::move(onLoaded));
    Platform::ProcessLog().Info(std::string("NativeVideoPlayer: LoadData is not implemented by ") +
                                (backend_ ? backend_->KindName() : "none") + ", using fallback");
    std::string error;
    const std::optional<std::string> file = EnsureVideoCacheFile(world_, data, error);
    if (!file) {
        isReady_ = true;
        if (onLoaded) onLoaded();
        return false;
    }
    // The nested Load begins with Release, which disposes of the back end that refused the data.
    // onLoaded is not run by that Release, since it is still an argument and not yet stored in
    // onLoaded_.
    Load(*file, loop, std::move(onLoaded));
    // The nested Load drops its back end on failure, so one that is still held means the file was
    // loaded.
    return backend_ != nullptr;
}

// Last step of a successful load. isReady_ goes false here, which makes Play and Pause only note
// the wish until Update finds a texture. The player enters players_ here and leaves it in Release,
// so SetVolume reaches loaded players only.
bool NativeVideoPlayer::Succeed(Callback onLoaded) {
    ApplyVolume();
    isReady_ = false;
    playback_->players_.push_back(this);
    onLoaded_ = std::move(onLoaded);
    Platform::Object& host = world_.CreateObject("VideoPlayer");
    host.AddComponent<NativeVideoPlayerUpdater>().player = this;
    hostObject_ = Platform::Handle<Platform::Object>(&host);
    return true;
}

void NativeVideoPlayer::Update() {
    if (!backend_) return;
    backend_->Update();
    // Once ready, a frame only steps the back end. Prepared without a texture does not count as
    // ready: the texture is asked for again in each frame, while the callback has already run the
    // first time.
    if (isReady_ || !backend_->IsPrepared()) return;
    std::shared_ptr<Platform::Texture> texture = backend_->GetTexture();
    texture_ = texture;
    if (texture) {
        isReady_ = true;
        // Carries out a Play that came before the texture did.
        if (isPlaying_) backend_->Play();
    }
    // Last on purpose: the callback may release or reload this player, and nothing here touches
    // its state afterwards.
    InvokeLoaded();
}

void NativeVideoPlayer::Play() {
    if (isPlaying_ || !backend_) return;
    isPlaying_ = true;
    if (isReady_) backend_->Play();
}

void NativeVideoPlayer::Pause() {
    if (!isPlaying_ || !backend_) return;
    isPlaying_ = false;
    if (isReady_) backend_->Pause();
}

void NativeVideoPlayer::Release() {
    if (!backend_) return;
    // Off the list first, so that a volume change no longer reaches a player whose back end is
    // going away.
    std::erase(playback_->players_, this);
    if (isPlaying_) backend_->Stop();
    backend_->Release();
    backend_.reset();
    isPlaying_ = false;
    isReady_ = true;
    if (Platform::Object* host = hostObject_.Get()) {
        host->SetActive(false);
        // Cuts the link in the updater, so it cannot step this player again however long the host
        // object takes to go.
        if (auto* updater = host->GetComponent<NativeVideoPlayerUpdater>()) updater->player = nullptr;
        host->GetWorld().Destroy(host);
    }
    hostObject_.Reset();
    // Runs after the state has been reset, so a callback that starts a new load finds an idle
    // player. A callback that already ran from Update does not run again.
    InvokeLoaded();
}

int NativeVideoPlayer::Width() const {
    // Only a weak reference is held, so the size falls back to 0 once the texture's owners have
    // let it go.
    const auto texture = texture_.lock();
    return texture ? texture->Width() : 0;
}

int NativeVideoPlayer::Height() const {
    const auto texture = texture_.lock();
    return texture ? texture->Height() : 0;
}

void NativeVideoPlayer::ApplyVolume() {
    if (backend_) backend_->SetVolume(playback_->volume_);
}

void NativeVideoPlayer::InvokeLoaded() {
    if (!onLoaded_) return;
    // Taken out and cleared before the call: if the callback calls Release or Load, InvokeLoaded
    // finds nothing left to run twice. The explicit null is needed because a moved-from
    // std::function has an unspecified state.
    Callback callback = std::move(onLoaded_);
    onLoaded_ = nullptr;
    callback();
}

}  // namespace Taleweave::Player::Scene2DNodes
