/*
 * Plays videos with the engine's own VideoPlayer component, placed on a host object of its own.
 * Local files and web addresses both end in the private Load, the first at once or through a cache
 * file, the second after a download. WaitForPrepare sits on the same host and, when the player is
 * prepared or reports an error, runs the callback that fetches the texture and sets isReady_.
 * Callbacks that may come late hold only a weak reference to self_, and do not touch the back end
 * once that is gone.
 */
#include "player/scene/video/native_video_player_corvane.h"

#include <filesystem>
#include <system_error>

#include "assets/delivery/disk_space.h"
#include "common/file_io.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/net/address_rule.h"
#include "platform/net/http_request.h"
#include "platform/render/texture.h"
#include "platform/video/video_player.h"
#include "player/scene/video/video_cache.h"

namespace Taleweave::Player::Scene2DNodes {

// ---- WaitForPrepare ----

void WaitForPrepare::Attach(Platform::VideoPlayer& player) {
    // A second call changes nothing, so the error handler is not subscribed twice.
    if (enginePlayer_) return;
    enginePlayer_ = &player;
    errorSubscription_ = player.errorReceived.Subscribe(
        [this](Platform::VideoPlayer&, const std::string& message) { OnEngineError(message); });
}

void WaitForPrepare::Update() {
    // Covers a component that was not attached by hand: it looks for the player on its own object
    // in each frame until there is one.
    if (!enginePlayer_) {
        auto* player = GetObject().GetComponent<Platform::VideoPlayer>();
        if (player == nullptr) return;
        Attach(*player);
    }
    if (enginePlayer_->IsPrepared()) {
        // Moved out, cleared and disabled before the call, so the action runs once from here and
        // may set a new onPrepared without having it wiped.
        std::function<void()> action = std::move(onPrepared);
        onPrepared = nullptr;
        SetEnabled(false);
        if (action) action();
    }
}

void WaitForPrepare::OnEngineError(const std::string& message) {
    Platform::ProcessLog().Error("WaitForPrepare " + message);
    // Unsubscribes at the first error, so later errors of this player are not logged and do not
    // run the action again.
    if (Platform::VideoPlayer* player = enginePlayer_.Get()) player->errorReceived.Unsubscribe(errorSubscription_);
    errorSubscription_ = 0;
    // Kept: should the player become prepared later, the texture still reaches the front.
    if (onPrepared) {
        // Runs a copy, since the action could replace onPrepared while it is being executed.
        std::function<void()> action = onPrepared;
        action();
    }
}

void WaitForPrepare::OnDestroy() {
    // The handler captures this component, so it must be taken off a player that is still there; 0
    // means that nothing is subscribed.
    if (Platform::VideoPlayer* player = enginePlayer_.Get(); player != nullptr && errorSubscription_ != 0) {
        player->errorReceived.Unsubscribe(errorSubscription_);
    }
    onPrepared = nullptr;
}

// ---- the back end ----

std::string NativeVideoPlayer_Corvane::Extension(const std::string& location) {
    const size_t slash = location.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = location.find_last_of('.');
    if (dot == std::string::npos || dot < start) return {};
    return location.substr(dot);
}

NativeVideoPlayer_Corvane::~NativeVideoPlayer_Corvane() { Release(); }

void NativeVideoPlayer_Corvane::Load(const std::string& location, bool loop) {
    isReady_ = false;
    // The front's host object bears the same name, so a lookup by name does not tell the two
    // apart.
    Platform::Object& host = world_.CreateObject("VideoPlayer");
    hostObject_ = &host;
    auto& player = host.AddComponent<Platform::VideoPlayer>();
    enginePlayer_ = &player;
    auto& wait = host.AddComponent<WaitForPrepare>();
    // Attached, and given its action, before Prepare below, so an error raised while preparing is
    // already heard.
    wait.Attach(player);
    std::weak_ptr<NativeVideoPlayer_Corvane*> self = self_;
    wait.onPrepared = [self]() {
        const auto alive = self.lock();
        if (!alive) return;
        NativeVideoPlayer_Corvane& backend = **alive;
        // After an error the texture may be null; isReady_ is set all the same, so that the front
        // stops waiting and runs its load callback.
        if (Platform::VideoPlayer* engine = backend.enginePlayer_.Get()) backend.texture_ = engine->GetTexture();
        backend.isReady_ = true;
    };
    player.SetPlayOnAwake(false);
    player.SetSoundOutput(sound_);
    player.SetUrl(location);
    player.SetLooping(loop);
    player.Prepare();
}

bool NativeVideoPlayer_Corvane::LoadLocal(const std::string& path, bool loop) {
    // The comparison is exact, so "clip.MP4" takes the longer way through the cache. A ".mp4" path
    // goes straight to the engine player, whose errors arrive later through WaitForPrepare.
    if (Extension(path) == ".mp4") {
        Load(path, loop);
        return true;
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    const auto bytes = Common::ReadWholeFile(path, kMaxVideoBytes);
    if (!bytes || bytes->empty()) return false;
    std::string error;
    const std::optional<std::string> cache = EnsureVideoCacheFile(world_, *bytes, error);
    if (!cache) {
        Platform::ProcessLog().Error("NativeVideoPlayer_Corvane unable to copy video" + error);
        return false;
    }
    Load(*cache, loop);
    return true;
}

bool NativeVideoPlayer_Corvane::LoadUrl(const std::string& url, bool loop) {
    // An address against the rule is refused out loud; others this kind cannot play quietly.
    if (!Platform::IsAllowedAddress(url)) {
        Platform::ProcessLog().Error("NativeVideoPlayer_Corvane: " +
                                     Platform::RefusedAddress("the video address", url));
        return false;
    }
    // A copy, so the function stays alive during the call below even if the back end is destroyed
    // meanwhile.
    const UrlFetcher fetch = fetcher_;
    if (Extension(url) != ".mp4" || !fetch) return false;
    isReady_ = false;
    // Built here from the redacted address and captured by the callback, so the log lines below
    // never carry the full one.
    const std::string failure = "NativeVideoPlayer_Corvane unable to download video " + Platform::RedactUrl(url);
    std::string error;
    const std::optional<std::string> download = NewVideoDownloadPath(world_, error);
    if (!download) {
        // Prepared without a picture, as after an error of the engine player.
        Platform::ProcessLog().Error(failure + error);
        isReady_ = true;
        // True although nothing will play: the front then goes on to its Update, where it runs the
        // load callback without a texture.
        return true;
    }
    // Bounded as the drama's own downloads are: by a limit of its own and by the room left.
    const std::int32_t freeMb = App::DiskSpace::AvailableSpaceMb(std::filesystem::path(*download).parent_path());
    const std::uint64_t limit = VideoDownloadLimit(freeMb);
    if (limit == 0) {
        Platform::ProcessLog().Error(failure + ": the cache's storage has " + std::to_string(freeMb) +
                                     " MB free, and downloads leave " + std::to_string(kVideoKeptFreeMb) + " MB");
        isReady_ = true;
        return true;
    }
    std::weak_ptr<NativeVideoPlayer_Corvane*> self = self_;
    // Success is reported while the download is still under way; isReady_ stays false until the
    // callback below fails or the engine player has answered.
    fetch(url, *download, limit, [self, loop, failure, download = *download](bool fetched, const std::string& why) {
        const auto alive = self.lock();
        std::string cause = ": " + (why.empty() ? std::string("the download failed") : why);
        std::optional<std::string> cache;
        // A download is kept only while the back end still exists; otherwise cache stays empty and
        // the file is removed before the early return.
        if (fetched && alive) cache = KeepVideoDownload((*alive)->world_, download, cause);
        if (!cache) {
            // Nothing of a failed download is taken for the film.
            std::error_code ignored;
            std::filesystem::remove(download, ignored);
        }
        if (!alive) return;
        NativeVideoPlayer_Corvane& backend = **alive;
        if (!cache) {
            Platform::ProcessLog().Error(failure + cause);
            backend.isReady_ = true;
            return;
        }
        // The host object and the engine player are made only now, when the whole file is in the
        // cache.
        backend.Load(*cache, loop);
    });
    return true;
}

void NativeVideoPlayer_Corvane::SetVolume(float volume) {
    if (Platform::VideoPlayer* player = enginePlayer_.Get()) player->SetDirectAudioVolume(0, volume);
}

// The front holds back its first Play until it has a texture, and the texture comes from the
// engine player, so that player has been made by then.
void NativeVideoPlayer_Corvane::Play() {
    if (Platform::VideoPlayer* player = enginePlayer_.Get()) player->Play();
}

void NativeVideoPlayer_Corvane::Pause() {
    if (Platform::VideoPlayer* player = enginePlayer_.Get()) player->Pause();
}

void NativeVideoPlayer_Corvane::Stop() {
    if (Platform::VideoPlayer* player = enginePlayer_.Get()) {
        // Pauses and rewinds, keeping the engine player prepared for another Play; its own Stop is
        // left to Release.
        player->Pause();
        player->SetTime(0.0);
    }
}

// May run twice, once from the front and once from the destructor: the handles are reset here, so
// the second run finds nothing to stop or destroy.
void NativeVideoPlayer_Corvane::Release() {
    if (Platform::VideoPlayer* player = enginePlayer_.Get()) player->Stop();
    enginePlayer_.Reset();
    if (Platform::Object* host = hostObject_.Get()) {
        host->SetActive(false);
        host->GetWorld().Destroy(host);
    }
    hostObject_.Reset();
    texture_.reset();
}

}  // namespace Taleweave::Player::Scene2DNodes
